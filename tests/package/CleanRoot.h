// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The clean Debian 12 root that the package is installed in, made and
// changed as root by the clean-root script (through sudo for a user). It
// lies in the build folder, where each step of the test finds it: making it
// and installing, running the installed program on the X server, purging.
namespace CleanRoot {

inline const QString Root = QStringLiteral(KESTROVA_CLEAN_ROOT_DIR);
// The home of the root's user, who is the test's own.
inline const QString Home = QStringLiteral("/home/tester");
inline const QString LinkedProgram = QStringLiteral("/usr/bin/kestrova");
inline const QString BundleProgram = QStringLiteral("/usr/lib/kestrova/Kestrova.app/Contents/MacOS/Kestrova");
inline const QString FileList = QStringLiteral("/var/lib/dpkg/info/kestrova.list");
// Making the root and installing fetch about 110 MB from the archive.
constexpr int AptMilliseconds = 600000;

struct Finished
{
    int exitCode = -1;
    QByteArray output;
};

// A path inside the root, as the test sees it.
QString InRoot(const QString& path);

// Runs the script with these arguments, as root.
void StartAsRoot(QProcess& process, const QStringList& arguments);
Finished RunAsRoot(const QStringList& arguments, int milliseconds = AptMilliseconds);

// The files of the Debian sources that this machine's apt uses.
QStringList DebianSources();

}
