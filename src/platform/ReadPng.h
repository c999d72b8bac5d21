// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QPixmap;
class QString;

namespace Global {

// One of the program's own PNG pictures, read as PNG: a picture of unnamed
// format is offered to every image plugin in turn, which loads them all.
QPixmap ReadPng(const QString& path);

// The same for a screen's density: past one pixel a point, the picture's
// @2x file, which whoever draws it scales to the density.
QPixmap ReadPng(const QString& path, qreal devicePixelRatio);

}
