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
