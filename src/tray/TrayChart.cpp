// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayChart.h"

#include "tray/TrayIconPicture.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Of 255 in any channel of any pixel: a step no eye sees in a tray.
constexpr int UnseenStep = 8;

QImage AtSide(const QIcon& icon, int side)
{
    // Four bytes a pixel, the layout that LookTheSame walks through.
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool LookTheSame(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return false;
    for (int y = 0; y < one.height(); ++y) {
        const uchar* left = one.constScanLine(y);
        const uchar* right = other.constScanLine(y);
        for (int byte = 0; byte < one.width() * 4; ++byte) {
            // A difference of 8 still passes, 9 does not; one such byte makes the pictures differ.
            if (std::abs(left[byte] - right[byte]) > UnseenStep)
                return false;
        }
    }
    return true;
}

}

const QIcon& TrayChart::For(const QList<int>& spans, bool monoColor, int shownSide)
{
    if (!icon.isNull() && spans == drawnSpans && monoColor == bDrawnMonoColor)
        return icon;
    // Must be worked out before bDrawnMonoColor is overwritten below.
    const bool sameColours = !icon.isNull() && monoColor == bDrawnMonoColor;
    drawnSpans = spans;
    bDrawnMonoColor = monoColor;
    QIcon next = TrayChartIcon(spans, monoColor);
    if (shownSide <= 0) {
        icon = next;
        shown = QImage();
        return icon;
    }
    // The tray's size changed or was unknown before, so the icon it holds is scaled anew for the
    // comparison.
    if (shown.width() != shownSide && !icon.isNull())
        shown = AtSide(icon, shownSide);
    QImage nextShown = AtSide(next, shownSide);
    // shown stays the picture last handed over, not the one just drawn, so small steps add up
    // until their sum is seen.
    if (sameColours && LookTheSame(nextShown, shown))
        return icon;
    icon = next;
    shown = nextShown;
    return icon;
}
