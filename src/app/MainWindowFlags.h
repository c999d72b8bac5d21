// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QWidget;

// The main window's flags for the title-bar and stay-on-top preferences.
Qt::WindowFlags MainWindowFlags(bool stayOnTop, bool noTitleBar);

// Gives the window these flags. Staying on top or not is a state that the
// window manager changes while the window stays on screen; only a new frame
// needs the window made anew, which hides it.
void ApplyWindowFlags(QWidget* window, Qt::WindowFlags flags);
