// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/SectionBox.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

SectionBox::SectionBox(QWidget* parent)
    : QGroupBox(parent)
{}

void SectionBox::paintEvent(QPaintEvent* event)
{
    constexpr int BandRows = 64;
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Each band draws the whole box clipped to itself, so the pixels are
    // those of one drawing.
    for (const QRect& changed : event->region()) {
        for (int top = changed.top(); top <= changed.bottom(); top += BandRows) {
            painter.save();
            painter.setClipRect(
                QRect(changed.left(), top, changed.width(), std::min(BandRows, changed.bottom() + 1 - top)));
            painter.drawComplexControl(QStyle::CC_GroupBox, option);
            painter.restore();
        }
    }
}
