// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/StyleSheetBackground.h"

#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

void PaintStyleSheetBackground(QWidget* window, const QRegion& region)
{
    constexpr int BandRows = 64;
    QStyleOption option;
    option.initFrom(window);
    QPainter background(window);
    for (const QRect& changed : region) {
        for (int top = changed.top(); top <= changed.bottom(); top += BandRows) {
            option.rect = QRect(changed.left(), top, changed.width(), std::min(BandRows, changed.bottom() + 1 - top));
            window->style()->drawPrimitive(QStyle::PE_Widget, &option, &background, window);
        }
    }
}
