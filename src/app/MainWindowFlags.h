#pragma once

#include <Qt>

// The main window's flags for the title-bar and stay-on-top preferences.
Qt::WindowFlags MainWindowFlags(bool stayOnTop, bool noTitleBar);
