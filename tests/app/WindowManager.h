// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>

// A real window manager (openbox) on the test's display for as long as the
// object lives; it dies with the test, so no later test meets it.
class WindowManager
{
public:
    ~WindowManager();

    // True once openbox manages the display.
    bool Start();

private:
    QProcess openbox;
};

// A window of another program, placed at the top left and managed by the
// window manager once made, and activated as a user would by clicking it; it
// goes when the object does.
class OtherWindow
{
public:
    explicit OtherWindow(const QString& title);
    ~OtherWindow();

    quint64 Id() const { return id; }
    // Raises the window and gives it the focus, as a click on it does.
    bool Raise() const;

private:
    QProcess xmessage;
    quint64 id = 0;
};

// Whether the window manager stacks upper above lower.
bool Above(quint64 upper, quint64 lower);
