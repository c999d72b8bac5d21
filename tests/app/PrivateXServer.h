// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// An X server of the test's own (Xvfb on a display number it picks itself),
// for as long as it lives or until it is stopped: a test can take it away
// from the program, as a logout does, without touching the other tests'.
class PrivateXServer
{
public:
    ~PrivateXServer();

    // True once clients can connect to Name(); its one screen is of this
    // size.
    bool Start(const QSize& screen = QSize(1280, 1024));
    // What DISPLAY names for its clients, such as ":7".
    QString Name() const { return name; }
    // Ends the server: with SIGTERM, as a session's end does, or with
    // SIGKILL, as a crash does.
    bool Stop(bool kill);

private:
    QProcess xvfb;
    QString name;
};
