// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The details window's sections, inside the scroll area that lets a short
// screen show them. A scroll area gives a page whose text wraps the height
// its layout prefers, and scrolls below it; this page asks for no more
// than its sections' smallest height at that width, so that they shrink to
// it before the page scrolls, as the window's layout did without one.
class SectionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SectionsPage(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
};
