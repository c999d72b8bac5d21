// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The save that quit makes, kept ready for a run that ends without
// returning from main. When the display goes away (the X server at logout,
// a Wayland compositor that stops), Qt ends the process from inside its
// event processing: on X11 with exit(1), which runs the exit hooks, on
// Wayland with _exit(1), which runs none, right after its warning that the
// connection broke. Either way the store would keep nothing of the run.
namespace DisplayLossSave {

// From now on an exit() on the GUI thread, or Qt's last warning about its
// Wayland connection, runs save once before the process ends.
void Arm(std::function<void()> save);

// The end through main saves for itself.
void Disarm();

// Shown every message that Qt and the program give; it is where Qt's
// Wayland plugin says its last words.
void NoteMessage(QtMsgType type, const QString& message);

}
