#pragma once

#include <QString>

class QObject;

namespace Global {

// The program's version, as the build's project declares it.
inline const QString VersionString = QStringLiteral(KESTROVA_VERSION);

// The bundle's Resources folder, beside the folder of the executable. It is
// not checked for existence: a missing folder shows up as missing files.
QString ResourcesFolder();

// Runs AppleScript text through the platform's interpreter and returns what
// it first prints, trimmed. With wait false it returns an empty text at once
// and the running process stays a child of parent.
QString RunAppleScript(const QString& script, QObject* parent, bool wait);

// Adds the program's bundle to the user's login items, or removes the item
// of the program's name, through the script interpreter; waits for it and
// reports nothing.
void SetAutoLaunch(bool on);

// Whether the desktop blends windows with what lies under them, so that a
// window's alpha channel shows through; on X11 only while a compositing
// manager runs.
bool CompositorRunning();

}
