// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// What an X tool prints, waiting a while for it to finish.
QByteArray ToolOutput(const QString& tool, const QStringList& arguments, bool* succeeded = nullptr);

// True when DISPLAY names an X server that the X tools can talk to.
bool DisplayReachable();

// The viewable "Kestrova" windows of the copy with this process id among
// those that xwininfo lists with these arguments. Several copies may share
// the display, so windows are told apart by the process id that Qt records
// on them.
QStringList MappedWindows(qint64 processId, const QStringList& listing);

// The name of the tests' tray's panel, which holds the icons it embedded.
inline const QString TrayPanelName = QStringLiteral("panel");

// The copy's "Kestrova" windows on screen; an icon that the tray has
// embedded is not one.
QStringList OnScreenWindows(qint64 processId);
// Whether the copy has such a window.
bool HasMappedWindow(qint64 processId);
// That window's id, or 0 when it has none on screen.
quint64 MappedWindow(qint64 processId);
// The id of the window with this title, or 0.
quint64 WindowNamed(const QString& title);

// What a window manager says about a window: its frame's left, right, top
// and bottom widths (empty before it has framed the window), and the
// top-level windows from bottom to top.
QList<int> FrameExtents(quint64 window);
QList<quint64> StackingOrder();
// The window's frame, or the window itself when it has none, on the screen.
QRect FrameGeometry(quint64 window);
QPoint FramePosition(quint64 window);
// The root window's size.
QRect ScreenGeometry();
// The window that the window manager calls active, and the one that has the
// X input focus (0 when none has).
quint64 ActiveWindow();
quint64 InputFocus();

inline const QString WindowMapped = QStringLiteral("mapped");

// Waits for the copy's window: WindowMapped, or how the copy ended, or "no
// window" when it still runs without one after the start limit.
QString AwaitWindow(QProcess* copy);

// Absence has no moment to wait for: this watches for the whole period. A
// copy that ended meanwhile maps nothing either, and does not count.
bool StaysUnmapped(qint64 processId, int milliseconds);

// Records every window that gets mapped on the display while it lives, even
// one that a short-lived process maps and destroys between two looks.
class MapWatch
{
public:
    ~MapWatch();

    // True once the watch is known to listen.
    bool Start();
    // Brings the record up to everything the server did before this call.
    bool Sync();
    bool SawMap() const;

private:
    bool Probe(int milliseconds);

    QProcess monitor;
    QByteArray events;
    int probes = 0;
};
