#include "app/MainWindowFlags.h"

Qt::WindowFlags MainWindowFlags(bool stayOnTop, bool noTitleBar)
{
    Qt::WindowFlags flags = Qt::WindowSystemMenuHint;
    flags.setFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    flags.setFlag(Qt::FramelessWindowHint, noTitleBar);
    return flags;
}
