// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Global.h"
#include "platform/RunAppleScriptToEnd.h"

#include <QCoreApplication>

namespace {

// Adds or removes this program as a login item by filling in an AppleScript and running it through
// System Events. Adding goes by the bundle's path, removal by the item's name.
const QString AddScript = QStringLiteral("tell application \"System Events\"\n"
                                         "    make login item at end with properties {path:\"%1\", kind:application}\n"
                                         "end tell\n");

const QString RemoveScript = QStringLiteral("tell application \"System Events\"\n"
                                            "    get the name of every login item\n"
                                            "    if login item \"%1\" exists then\n"
                                            "        delete login item \"%1\"\n"
                                            "    end if\n"
                                            "end tell\n");

QString AsStringContent(QString text)
{
    // Backslashes go first, because escaping quotes adds new ones: a"b becomes a\"b, while the
    // reverse order would give a\\"b and end the string early.
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
}

QString BundlePath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    // "/Applications/Foo.app/Contents/MacOS" is cut to "/Applications/Foo.app"; a program outside
    // a bundle gives its own folder.
    const qsizetype cut = folder.lastIndexOf(QStringLiteral("/Contents/MacOS"));
    return cut > 0 ? folder.left(cut) : folder;
}

QString LoginItemName()
{
    return QCoreApplication::applicationName().replace(QLatin1Char('-'), QLatin1Char(' '));
}

}

std::optional<Global::ScriptFailure> Global::SetAutoLaunch(bool on)
{
    const QString script =
        on ? AddScript.arg(AsStringContent(BundlePath())) : RemoveScript.arg(AsStringContent(LoginItemName()));
    return RunAppleScriptToEnd(script, QCoreApplication::instance());
}
