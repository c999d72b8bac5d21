// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/PendingCountUp.h"

#include "freeing/CountUp.h"
#include "platform/AfterFirstPicture.h"

#include <QSettings>
#include <QWidget>

// Reads the stored count at construction and writes its successor once, at the first picture
// callback or in the destructor, whichever comes first.
PendingCountUp::PendingCountUp(const QString& counterKey, QWidget* window)
    : QObject(window)
    , key(counterKey)
    , before(QSettings().value(counterKey, 0).toLongLong())
{
    new AfterFirstPicture(
        window, [this] { Write(); }, this);
}

PendingCountUp::~PendingCountUp()
{
    Write();
}

void PendingCountUp::Write()
{
    // The destructor gets here even after the callback has written.
    if (bWritten)
        return;
    bWritten = true;
    QSettings().setValue(key, NextCount(before));
}
