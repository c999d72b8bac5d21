#pragma once

#include <QString>

#include <optional>

class QObject;
class QPixmap;

namespace Global {

// The program's version, as the build's project declares it.
inline const QString VersionString = QStringLiteral(KESTROVA_VERSION);

// How long a waiting call gives the interpreter unless told otherwise.
constexpr int ScriptWaitLimit = 2000;
// How much a waiting call takes of what the interpreter prints unless told
// otherwise: far more than any script of ours answers.
constexpr qsizetype ScriptOutputLimit = 1 << 20;

// Why a script did not end well.
struct ScriptFailure
{
    enum class Kind { NotStarted, TimedOut, Refused };
    Kind kind = Kind::Refused;
    // For a refusal, the interpreter's one line about it, when it gave one.
    QString reason;
};

// The bundle's Resources folder, beside the folder of the executable. It is
// not checked for existence: a missing folder shows up as missing files.
QString ResourcesFolder();

// One of the program's own PNG pictures, read as PNG: a picture of unnamed
// format is offered to every image plugin in turn, which loads them all.
QPixmap ReadPng(const QString& path);

// The same for a screen's density: past one pixel a point, the picture's
// @2x file, which whoever draws it scales to the density.
QPixmap ReadPng(const QString& path, qreal devicePixelRatio);

// Runs AppleScript text through the platform's interpreter and returns what
// it first prints, trimmed. With wait false it returns an empty text at once
// and the running process stays a child of parent. A waiting call gives up
// on output that runs past outputLimit bytes or has not ended (paused, or
// the interpreter ended) within limitMilliseconds: it returns an empty text
// and kills the interpreter with everything it started.
QString RunAppleScript(const QString& script, QObject* parent, bool wait, int limitMilliseconds = ScriptWaitLimit,
                       qsizetype outputLimit = ScriptOutputLimit);

// Runs AppleScript text to the interpreter's end, within limitMilliseconds;
// nothing when it ended with status 0.
std::optional<ScriptFailure> RunAppleScriptToEnd(const QString& script, QObject* parent,
                                                 int limitMilliseconds = ScriptWaitLimit);

// Adds the program's bundle to the user's login items, or removes the item
// of the program's name, through the script interpreter, and says why that
// failed, if it did.
std::optional<ScriptFailure> SetAutoLaunch(bool on);

// The X selection a compositing manager owns for as long as it runs, before
// the screen's number.
inline constexpr char CompositorSelection[] = "_NET_WM_CM_S";

// Whether the desktop blends windows with what lies under them, so that a
// window's alpha channel shows through; on X11 only while a compositing
// manager runs.
bool CompositorRunning();

}
