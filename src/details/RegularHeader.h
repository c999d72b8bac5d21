// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>

// The process table's column header, measured and painted in its own
// font. Qt's header measures every section's text in bold, to leave room
// for the bold it paints the sections of selected rows in, and so loads
// the bold face of the font for the one window that has a table, to stay
// mapped after the window has gone. This one leaves its sections in the
// regular face, selected or not, and measures them in it.
// Its sections carry text alone: the model gives them no picture, size
// or font of their own.
class RegularHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RegularHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
