// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramSandbox.h"
#include "MountNamespaceProbe.h"
#include "freeing/RunCounterKeys.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace {

// Builds a private folder tree with a copy of the program's bundle, starts processes from it and
// tells how they ended. The constructor lays out the folders, the X cookie and the bundle, and
// Environment points a child's variables at them. Start puts an optional launcher, such as the one
// from InPrivateWorld, in front of the program and keeps the process in copies, so the pointer it
// returns is valid as long as the sandbox. The destructor ends what still runs before the folders
// are removed.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

const QStringList PrivateWorldNamespace{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                        QStringLiteral("private")};

void MakeSharedFolder(const QString& path)
{
    // The umask limits the mode mkpath gives, so it is set separately. With 01777 every user may
    // write, and the sticky bit keeps users from removing each other's files.
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 01777);
}

}

ProgramSandbox::ProgramSandbox()
{
    // The home folder comes first because mkdir creates no missing parents and the configuration
    // folder lies inside it.
    QDir().mkdir(Path(QStringLiteral("home")), OwnerOnly);
    QDir().mkdir(ConfigHome(), OwnerOnly);
    QDir().mkdir(RuntimeDir(), OwnerOnly);
    QDir().mkdir(Path(QStringLiteral("tmp")), OwnerOnly);
    MakeSharedFolder(WorldTmp() + QStringLiteral("/.X11-unix"));
    // The call before created this folder only as a parent, without the shared mode, so it needs a
    // call of its own.
    MakeSharedFolder(WorldTmp());
    MakeSharedFolder(WorldRunUser());
    const QString authority = qEnvironmentVariable("XAUTHORITY");
    if (!authority.isEmpty() && QFile::copy(authority, Path(QStringLiteral("Xauthority"))))
        QFile::setPermissions(Path(QStringLiteral("Xauthority")), QFile::ReadOwner | QFile::WriteOwner);

    const QString bundle =
        QFileInfo(QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE)).absolutePath() + QStringLiteral("/../..");
    // The absolute path has its ".." parts resolved, so cp sees the bundle's own name and creates
    // a folder of that name in the sandbox.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QDir(bundle).absolutePath(), Path()});
    program = Path(QStringLiteral("Kestrova.app/Contents/MacOS/Kestrova"));
}

ProgramSandbox::~ProgramSandbox()
{
    for (const auto& copy : copies) {
        if (copy->state() == QProcess::NotRunning)
            continue;
        // SIGKILL also ends a copy that a test left stopped.
        copy->kill();
        // Waiting makes sure the copy is gone before its folders are deleted.
        copy->waitForFinished(StartLimitMilliseconds);
    }
}

QString ProgramSandbox::Path(const QString& relative) const
{
    return relative.isEmpty() ? root.path() : root.filePath(relative);
}

QString ProgramSandbox::ConfigHome() const
{
    return Path(QStringLiteral("home/.config"));
}

QString ProgramSandbox::RuntimeDir() const
{
    return Path(QStringLiteral("runtime"));
}

QString ProgramSandbox::SettingsPath() const
{
    return ConfigHome() + QStringLiteral("/Brindlecove/Kestrova.conf");
}

QProcessEnvironment ProgramSandbox::Environment() const
{
    // A default-constructed environment is empty, so a child gets just what is inserted here.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
    environment.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("tmp")));
    if (const QString authority = AuthorityFile(); !authority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), authority);
    return environment;
}

QString ProgramSandbox::AuthorityFile() const
{
    const QString copy = Path(QStringLiteral("Xauthority"));
    return QFileInfo::exists(copy) ? copy : QString();
}

QString ProgramSandbox::ResourcesFolder() const
{
    return Path(QStringLiteral("Kestrova.app/Contents/Resources"));
}

QStringList ProgramSandbox::InPrivateWorld() const
{
    // The X server's folder is bound in before /tmp is covered.
    const QString script = QStringLiteral("mount --rbind /tmp/.X11-unix \"$0/.X11-unix\" && mount --rbind \"$0\" /tmp"
                                          " && mount --rbind \"$1\" /run/user && shift && exec \"$@\"");
    // After -c and the script, sh takes WorldTmp() as $0 and WorldRunUser() as $1. The script's
    // shift drops $1, so "$@" is exactly the program and arguments that Start appends.
    return QStringList{QStringLiteral("unshare")} + PrivateWorldNamespace
        + QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                      WorldTmp(),           WorldRunUser()};
}

QString ProgramSandbox::PrivateWorldUnavailable()
{
    return MountNamespaceUnavailable(PrivateWorldNamespace);
}

QString ProgramSandbox::WorldTmp() const
{
    return Path(QStringLiteral("world/tmp"));
}

QString ProgramSandbox::WorldRunUser() const
{
    return Path(QStringLiteral("world/run-user"));
}

void ProgramSandbox::StorePreferences(const QVariantMap& preferences) const
{
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so a program started next finds the preferences.
    QSettings(SettingsPath(), QSettings::IniFormat).setValue(SettingsKey::Stored, preferences);
}

int ProgramSandbox::StoredStartCount() const
{
    return QSettings(SettingsPath(), QSettings::IniFormat).value(RunCounterKey::StartCount).toInt();
}

QProcess* ProgramSandbox::Start(const QStringList& arguments)
{
    return Start(arguments, Environment());
}

QProcess* ProgramSandbox::Start(const QStringList& arguments, const QProcessEnvironment& environment,
                                const QStringList& launcher)
{
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(environment);
    copy->setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    // A test that dies before its cleanup must not leave copies behind.
    copy->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList command = launcher;
    command << program << arguments;
    // With a launcher of "unshare --mount" this takes unshare and leaves --mount, the program and
    // its arguments; without a launcher it takes the program itself.
    const QString executable = command.takeFirst();
    copy->start(executable, command);
    // A copy that fails to start is still kept and returned; EndOf then reports the error.
    copy->waitForStarted(StartLimitMilliseconds);
    copies.push_back(std::move(copy));
    return copies.back().get();
}

QString EndOf(QProcess* copy)
{
    // waitForFinished also returns false for a process that has already ended, so the state
    // decides whether it really still runs.
    if (!copy->waitForFinished(StartLimitMilliseconds) && copy->state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (copy->error() == QProcess::FailedToStart)
        return QStringLiteral("failed to start: ") + copy->errorString();
    // After a crash Qt reports the signal as the exit code.
    QString outcome =
        (copy->exitStatus() == QProcess::CrashExit ? QStringLiteral("killed by signal %1") : QStringLiteral("exit %1"))
            .arg(copy->exitCode());
    const QByteArray output = copy->readAllStandardOutput() + copy->readAllStandardError();
    if (!output.isEmpty())
        outcome += QStringLiteral(", wrote: ") + QString::fromLocal8Bit(output);
    return outcome;
}
