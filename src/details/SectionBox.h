// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QPixmap>

class QStyleOptionGroupBox;

// A group box of the details window, with the frame Fusion gives a group
// box drawn by the box itself, the same pixels, and everything else by the
// style. Fusion loads its frame's picture by file name alone, which has
// Qt offer it to every image plugin to learn its format and so loads them
// all, to stay loaded after the window has gone; the box reads the same
// picture as what it is, PNG.
// All of it is painted in bands of 64 rows: Fusion's frame is stretched
// over the whole box, and Qt's raster engine splits a stretch that tall
// across its pooled threads, each kept 30 s after the last paint with its
// stack and its share of the C library's memory.
class SectionBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit SectionBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect FrameRect(const QStyleOptionGroupBox& option) const;

    QPixmap framePicture;
};
