// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// A stored counter counted up at once but written out only once the window
// is on the screen: writing the settings store flushes the file to the disk,
// and at login, when the disk is busiest, that flush held the window back.
// The count goes out after the window's first painting, or as soon as the
// event loop runs when the window is not shown then, and at the latest when
// this object goes; a crash before that loses this one count.
class PendingCountUp : public QObject
{
public:
    // A child of window, which it watches.
    PendingCountUp(const QString& key, QWidget* window);
    ~PendingCountUp() override;

    // The count stored before this start.
    qlonglong Before() const { return before; }

private:
    void Write();

    QString key;
    qlonglong before = 0;
    bool bWritten = false;
};
