// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

class QFont;
class QLabel;

// Keeps a figure label at the size of the widest text a byte count can take
// in its font, language and locale, so that a new figure repaints that label
// alone and moves nothing around it. Takes effect when the label is
// polished, and follows later changes of font, style sheet, language and
// locale; lives as the label's child.
class SteadyFigureWidth : public QObject
{
public:
    explicit SteadyFigureWidth(QLabel* label);

    // The size of the widest size text in this font, in pixels.
    static QSize WidestFigure(const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QLabel* label;
};
