// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/SectionBox.h"

#include "platform/ReadPng.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fusion's picture of a group box's frame, and how it stretches it: its
// corners of 6 pixels kept, the rest of its edges and middle stretched.
const QString FramePicturePath = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
constexpr QMargins FramePictureCorners(6, 6, 6, 6);
// Fusion's room between the top of the title and the top of the frame.
constexpr int FrameTopMargin = 3;

}

SectionBox::SectionBox(QWidget* parent)
    : QGroupBox(parent)
    , framePicture(Global::ReadPng(FramePicturePath))
{}

QRect SectionBox::FrameRect(const QStyleOptionGroupBox& option) const
{
    // The frame begins below the title, as tall as the text or a check
    // box's indicator, as Fusion has it; without a title just below the top.
    const int titleHeight = isCheckable() || !title().isEmpty()
        ? std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), option.fontMetrics.height())
        : 0;
    return style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this)
        .adjusted(0, titleHeight + FrameTopMargin, 0, 0);
}

void SectionBox::paintEvent(QPaintEvent* event)
{
    constexpr int BandRows = 64;
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame = FrameRect(option);
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    // Each band draws the whole box clipped to itself, so the pixels are
    // those of one drawing.
    for (const QRect& changed : event->region()) {
        for (int top = changed.top(); top <= changed.bottom(); top += BandRows) {
            painter.save();
            painter.setClipRect(
                QRect(changed.left(), top, changed.width(), std::min(BandRows, changed.bottom() + 1 - top)));
            qDrawBorderPixmap(&painter, frame, FramePictureCorners, framePicture);
            painter.drawComplexControl(QStyle::CC_GroupBox, option);
            painter.restore();
        }
    }
}
