// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The tray's picture of the latest figures. A tray repaints, or fetches over
// the bus, every picture it is handed, and most samples move no slice by a
// sixteenth of a degree, so the chart is drawn again only when a slice's
// span or the choice of colours changed; and a new chart is handed over
// only when, at the size the tray shows it, it would not look the same as
// the one the tray has: a slice that moves a sixteenth of a degree moves its
// edge a hundredth of a pixel in a 22 pixel tray.
class TrayChart
{
public:
    // The chart of a sample's spans that monoColor picks, or the glyph while
    // there are no figures; the very icon of the last call when its spans are the same,
    // or when the new picture, scaled to shownSide pixels, is within a few
    // levels of the last one handed over in every pixel. A shownSide of 0
    // (a tray of unknown size) hands over every new chart.
    const QIcon& For(const QList<int>& spans, bool monoColor, int shownSide);

private:
    QIcon icon;
    QList<int> drawnSpans;
    bool bDrawnMonoColor = false;
    QImage shown;
};
