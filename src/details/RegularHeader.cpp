// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/RegularHeader.h"

#include <QStyleOptionHeader>

RegularHeader::RegularHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setHighlightSections(false);
}

QSize RegularHeader::sectionSizeFromContents(int logicalIndex) const
{
    // The font and the style's margins are the style sheet's once polished.
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // Room for the sort arrow on every section, as Qt leaves it, so that
    // no section grows when it becomes the one sorted by.
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}
