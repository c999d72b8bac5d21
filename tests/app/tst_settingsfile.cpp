// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// Empty when the stored preferences hold every default with its type;
// otherwise what differs.
QString DefaultsMismatch(const QString& settingsPath)
{
    static const std::pair<QString, QVariant> defaults[] = {
        {SettingsKey::AutoLaunch, false},    {SettingsKey::StayOnTop, true},      {SettingsKey::AutoHide, false},
        {SettingsKey::HideAtStartUp, false}, {SettingsKey::WindowStyle, 0},       {SettingsKey::PieChartIcon, true},
        {SettingsKey::Remind, false},        {SettingsKey::RemindThreshold, 1.0}, {SettingsKey::NoTitleBar, false},
        {SettingsKey::UpdateFrequency, 0},
    };
    const QVariantMap stored = QSettings(settingsPath, QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QString mismatch;
    for (const auto& [key, expected] : defaults) {
        const QVariant actual = stored.value(key);
        if (actual != expected || actual.metaType() != expected.metaType())
            QDebug(&mismatch) << key << "stored as" << actual << "instead of" << expected << "\n";
    }
    return mismatch;
}

// A device for the settings file to link to, or empty when none could be had.
// Root makes a node like /dev/null in the sandbox, which a faulty program
// could replace without harm; anyone else may not make one, but cannot
// replace the machine's own null device either.
QString LinkableDevice(const ProgramSandbox& sandbox)
{
    if (::geteuid() != 0)
        return QStringLiteral("/dev/null");
    const QString node = sandbox.Path(QStringLiteral("device"));
    return ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? node : QString();
}

}

// What the real program leaves in its settings file when it is told to quit,
// and how it starts from a settings file that it cannot use.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quitSignalStoresDefaultsAndPosition_data();
    void quitSignalStoresDefaultsAndPosition();
    void unusableFileStartsWithDefaults_data();
    void unusableFileStartsWithDefaults();
    void notAPlainFileIsLeftAlone_data();
    void notAPlainFileIsLeftAlone();
    void linkToAPlainFileIsFollowed();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestSettingsFile::initTestCase()
{
    // When initTestCase fails, QtTest runs none of the test functions, so a missing display costs
    // one message and not a time-out per row.
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestSettingsFile::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestSettingsFile::cleanup()
{
    sandbox.reset();
}

void TestSettingsFile::quitSignalStoresDefaultsAndPosition_data()
{
    QTest::addColumn<int>("signalNumber");
    // Each of these signals kills a process by default, so "exit 0" can come only from a program
    // that handles it.
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestSettingsFile::quitSignalStoresDefaultsAndPosition()
{
    QFETCH(int, signalNumber);
    QProcess* copy = sandbox->Start();
    // A signal sent during start-up could arrive before the program is ready to handle it, so the
    // window has to be there first.
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), signalNumber);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    const QString mismatch = DefaultsMismatch(sandbox->SettingsPath());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const QSettings stored(sandbox->SettingsPath(), QSettings::IniFormat);
    // Only the type is checked, because where the window lands depends on the display.
    QCOMPARE(stored.value(MainWindowKey::Position).typeName(), "QPoint");
}

void TestSettingsFile::unusableFileStartsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("garbage text") << QByteArrayLiteral("\0\xff\xfe not settings ]]]\n[[\n==\n=@Variant(\x01\n") << false
                                  << false;
    // A map that claims ten entries and breaks off inside the first key.
    QTest::newRow("damaged variant") << QByteArrayLiteral(
        "[Application]\nSettings=@Variant(\\0\\0\\0\\b\\0\\0\\0\\n\\0\\0\\0\\x10\\0\\x41)\n")
                                     << false << false;
    QTest::newRow("directory in its place") << QByteArray() << true << false;
    QTest::newRow("read-only file") << QByteArrayLiteral("[Application]\nStartCount=41\n") << false << true;
}

void TestSettingsFile::unusableFileStartsWithDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QFETCH(bool, readOnly);
    const QString path = sandbox->SettingsPath();
    // Creates missing parents and also succeeds when the folder exists; neither mkdir nor
    // QFile::open below would create them.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (directory) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        if (readOnly)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // root writes to read-only files too, so the file system decides what
    // the program could store.
    const bool storable = !directory && ::access(QFile::encodeName(path).constData(), W_OK) == 0;

    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    // A writable file must end up with the defaults, a directory must still be one, and a file
    // that refuses writing must be unchanged. The read-only row takes the first branch under root
    // and the last one otherwise.
    if (storable) {
        const QString mismatch = DefaultsMismatch(path);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    } else if (directory) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestSettingsFile::notAPlainFileIsLeftAlone_data()
{
    // What lies at the settings file's path, and at its lock's: "pipe",
    // "file", a link ("->") to one of them in the sandbox or to "device" (see
    // LinkableDevice), or "held" for a lock that a live process holds.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("lock");
    QTest::newRow("pipe") << "pipe"
                          << "";
    QTest::newRow("link to a device") << "->device"
                                      << "";
    QTest::newRow("link to a pipe") << "->pipe"
                                    << "";
    QTest::newRow("dangling link") << "->nothing"
                                   << "";
    QTest::newRow("folder as the lock") << "file"
                                        << "folder";
    QTest::newRow("held lock") << "file"
                               << "held";
    // The organisation's file beside the folder is read as well.
    QTest::newRow("pipe as the organisation's file") << "organisation pipe"
                                                     << "";
}

// Each starts at once with the defaults, says nothing, and writes nothing.
void TestSettingsFile::notAPlainFileIsLeftAlone()
{
    QFETCH(QString, settings);
    QFETCH(QString, lock);
    const QString path = sandbox->SettingsPath();
    const QString folder = QFileInfo(path).path();
    QVERIFY(QDir().mkpath(folder));
    const QString target = settings == QLatin1String("->device") ? LinkableDevice(*sandbox)
        : settings.startsWith(QLatin1String("->"))               ? sandbox->Path(settings.mid(2))
        : settings.startsWith(QLatin1String("organisation"))
        ? sandbox->ConfigHome() + QStringLiteral("/Brindlecove.conf")
        : path;
    QVERIFY(!target.isEmpty());
    const QByteArray targetName = QFile::encodeName(target);
    if (settings.endsWith(QLatin1String("pipe")))
        QCOMPARE(::mkfifo(targetName.constData(), 0600), 0);
    if (settings.startsWith(QLatin1String("->")))
        QVERIFY(QFile::link(target, path));
    // Stored preferences that would hide the window, were they read.
    if (settings == QLatin1String("file"))
        sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QLockFile held(path + QStringLiteral(".lock"));
    if (lock == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path + QStringLiteral(".lock")));
    else if (lock == QLatin1String("held"))
        QVERIFY(held.tryLock(0));
    const auto listing = [&] {
        QStringList entries;
        for (const QString& place : {folder, sandbox->ConfigHome(), sandbox->Path()})
            entries += QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return entries;
    };
    const QStringList before = listing();
    const QFileInfo targetBefore(target);

    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    QCOMPARE(listing(), before);
    const QFileInfo targetAfter(target);
    QCOMPARE(targetAfter.exists(), targetBefore.exists());
    QCOMPARE(targetAfter.isFile(), targetBefore.isFile());
    QCOMPARE(targetAfter.lastModified(), targetBefore.lastModified());
    if (settings.startsWith(QLatin1String("->")))
        QVERIFY(QFileInfo(path).isSymLink());
    if (settings.endsWith(QLatin1String("device"))) {
        struct stat info
        {
        };
        QCOMPARE(::stat(targetName.constData(), &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
    }
}

// Dotfile managers keep the file elsewhere and link it in.
void TestSettingsFile::linkToAPlainFileIsFollowed()
{
    const QString path = sandbox->SettingsPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QString kept = sandbox->Path(QStringLiteral("dotfiles/Kestrova.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QSettings(kept, QSettings::IniFormat)
        .setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::HideAtStartUp, true}});
    QVERIFY(QFile::link(kept, path));

    QProcess* copy = sandbox->Start();
    QVERIFY(StaysUnmapped(copy->processId(), 2000));
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    QVERIFY(QFileInfo(path).isSymLink());
    const QVariantMap stored = QSettings(kept, QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.value(SettingsKey::HideAtStartUp), QVariant(true));
    QCOMPARE(stored.size(), 11);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
