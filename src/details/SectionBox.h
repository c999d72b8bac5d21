// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

// A group box of the details window, painted by its style in bands of 64
// rows. Fusion stretches the picture of its frame over the whole box, and
// Qt's raster engine splits a stretch that tall across its pooled threads,
// each kept 30 s after the last paint with its stack and its share of the C
// library's memory. Bands start fewer of them: none more than the program
// had under X11, though offscreen a band still starts some.
class SectionBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit SectionBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
