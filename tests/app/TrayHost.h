// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// A real XEmbed tray, Debian's trayer, on the test's display for as long as
// it lives or until it is stopped.
class TrayHost
{
public:
    ~TrayHost();

    // True once the tray's panel is on the screen, painted in tint (as
    // 0xRRGGBB) when one is given, or in the desktop theme's colour, and
    // height pixels tall when given (its icons get 2 pixels less).
    bool Start(const QString& tint = QString(), int height = 0);
    void Stop();

    // The window of the copy with this process id that the tray holds, or an
    // empty id.
    QString EmbeddedIcon(qint64 processId) const;

private:
    QProcess trayer;
};

// Waits for the copy's icon in the tray: its window id, or how the copy
// ended, or "no icon" when it still runs without one after the start limit.
QString AwaitEmbeddedIcon(const TrayHost& tray, QProcess* copy);

// Whether the copy has a pop-up, such as a menu, open.
bool HasMenuOpen(qint64 processId);

// Clicks with a button, the left one unless told, into the middle of a window.
bool ClickInto(const QString& window, int button = 1);

// Types keys, in xdotool's names, into whatever has the keyboard.
bool TypeKeys(const QStringList& keys);
