// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QObject;

// What a screen reader is told of the widgets of a window, found through
// Qt's accessibility interfaces as an AT-SPI client finds them.
QString AccessibleName(QObject* object);
QString AccessibleDescription(QObject* object);
// The names of the labels that the object's interface says label it.
QStringList LabelledBy(QObject* object);

// Every shown control and figure below the window whose name a screen
// reader would read badly: none, a bare "TextLabel", or one with blanks at
// either end; and every field without a label. Each as "objectName: name";
// a window that is not there or not shown is one such entry itself.
QStringList BadlyNamed(QObject* window);
