// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/SectionsPage.h"

#include <QLayout>

// Reports its layout's minimum height at a given width, or falls back on QWidget's answer while it
// has no layout.
SectionsPage::SectionsPage(QWidget* parent)
    : QWidget(parent)
{}

int SectionsPage::heightForWidth(int width) const
{
    return layout() ? layout()->totalMinimumHeightForWidth(width) : QWidget::heightForWidth(width);
}
