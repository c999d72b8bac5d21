// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "PrivateXServer.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "WaylandCompositor.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

const QPoint MovedTo(300, 200);

QString WindowId(quint64 window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

// A freeing tool that gives nothing back at once: the run only brings up
// the warning before it.
bool InstallIdleTool(const ProgramSandbox& sandbox)
{
    QFile tool(sandbox.ResourcesFolder() + QStringLiteral("/tarnwell"));
    if (!tool.remove() || !tool.open(QIODevice::WriteOnly))
        return false;
    tool.write("#!/bin/sh\necho 'freed=0 cache_released=0 method=memory-pressure result=nothing-to-do "
               "reason=already-free'\n");
    tool.close();
    return tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool RunXdotool(const QStringList& arguments)
{
    bool succeeded = false;
    ToolOutput(QStringLiteral("xdotool"), arguments, &succeeded);
    return succeeded;
}

bool Focus(quint64 window)
{
    return RunXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

bool Move(quint64 window, const QPoint& to)
{
    return RunXdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window),
                       QString::number(to.x()), QString::number(to.y())});
}

// A window of the copy on screen besides those it had: a new dialog.
quint64 NewWindow(qint64 processId, const QList<quint64>& known)
{
    for (const QString& id : MappedWindows(processId, {QStringLiteral("-root"), QStringLiteral("-tree")})) {
        if (!known.contains(id.toULongLong(nullptr, 16)))
            return id.toULongLong(nullptr, 16);
    }
    return 0;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QVariant StoredValue(const ProgramSandbox& sandbox, const QString& key)
{
    return QSettings(sandbox.SettingsPath(), QSettings::IniFormat).value(key);
}

}

// When the display goes away before the program is asked to quit (the X
// server at a logout, a Wayland compositor that ends), what quit would have
// stored is stored all the same.
class TestDisplayLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lostXServerKeepsTheRunsChoices_data();
    void lostXServerKeepsTheRunsChoices();
    void lostXServerTreatsTheFileAsQuitDoes_data();
    void lostXServerTreatsTheFileAsQuitDoes();
    void lostCompositorKeepsThePreferences();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
    QByteArray sharedDisplay;
};

void TestDisplayLoss::initTestCase()
{
    for (const QString& tool :
         {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("weston")})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(QStringLiteral("needs ") + tool));
    sharedDisplay = qgetenv("DISPLAY");
}

void TestDisplayLoss::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestDisplayLoss::cleanup()
{
    sandbox.reset();
    qputenv("DISPLAY", sharedDisplay);
}

void TestDisplayLoss::lostXServerKeepsTheRunsChoices_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("server ended") << false;
    QTest::newRow("server killed") << true;
}

void TestDisplayLoss::lostXServerKeepsTheRunsChoices()
{
    QFETCH(bool, kill);
    PrivateXServer server;
    QVERIFY(server.Start());
    // The program, the X tools and the probes all talk to this server alone.
    qputenv("DISPLAY", server.Name().toLatin1());
    QVERIFY(InstallIdleTool(*sandbox));
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 window = MappedWindow(copy->processId());
    // Moved first: the program has seen the move by the time it answers the
    // clicks and keys below.
    QVERIFY(Move(window, MovedTo));
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(window), MovedTo, StartLimitMilliseconds);

    // Without a tray the window offers the menu; its third entry from the
    // bottom opens the preferences, where the arrow picks the dark style.
    QVERIFY(ClickInto(WindowId(window), 3));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
    quint64 preferences = 0;
    QTRY_VERIFY_WITH_TIMEOUT((preferences = WindowNamed(QStringLiteral("Kestrova Preferences"))) != 0,
                             StartLimitMilliseconds);
    QVERIFY(Focus(preferences));
    QVERIFY(TypeKeys({QStringLiteral("Right")}));

    // "Free Memory", the window's one control, brings up the warning, whose
    // box is ticked before it is accepted.
    QVERIFY(Focus(window));
    QVERIFY(TypeKeys({QStringLiteral("space")}));
    quint64 warning = 0;
    QTRY_VERIFY_WITH_TIMEOUT((warning = NewWindow(copy->processId(), {window, preferences})) != 0,
                             StartLimitMilliseconds);
    QVERIFY(Focus(warning));
    QVERIFY(TypeKeys({QStringLiteral("space"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(NewWindow(copy->processId(), {window, preferences}), quint64(0), StartLimitMilliseconds);

    // Nothing is written while the program runs.
    QCOMPARE(StoredValue(*sandbox, SettingsKey::Stored), QVariant());
    QCOMPARE(StoredValue(*sandbox, MainWindowKey::Position), QVariant());

    QVERIFY(server.Stop(kill));
    // Qt ends the program with status 1 once its display is gone.
    QCOMPARE(EndOf(copy), QStringLiteral("exit 1"));
    const QVariantMap stored = StoredValue(*sandbox, SettingsKey::Stored).toMap();
    QCOMPARE(stored.size(), 11);
    QCOMPARE(stored.value(SettingsKey::WindowStyle), QVariant(1));
    QCOMPARE(StoredValue(*sandbox, MainWindowKey::Position).toPoint(), MovedTo);
    QCOMPARE(StoredValue(*sandbox, MainWindowKey::NoWarning), QVariant(true));
}

void TestDisplayLoss::lostXServerTreatsTheFileAsQuitDoes_data()
{
    QTest::addColumn<bool>("lockHeld");
    QTest::newRow("link to a plain file elsewhere") << false;
    QTest::newRow("link to a plain file, lock held by a running process") << true;
}

// Dotfile managers keep the file elsewhere and link it in; a lock that a live
// process holds leaves the run's settings nowhere.
void TestDisplayLoss::lostXServerTreatsTheFileAsQuitDoes()
{
    QFETCH(bool, lockHeld);
    PrivateXServer server;
    QVERIFY(server.Start());
    qputenv("DISPLAY", server.Name().toLatin1());
    const QString path = sandbox->SettingsPath();
    const QString kept = sandbox->Path(QStringLiteral("dotfiles/Kestrova.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QSettings(kept, QSettings::IniFormat).setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::WindowStyle, 2}});
    QVERIFY(QFile::link(kept, path));
    QLockFile lock(path + QStringLiteral(".lock"));
    if (lockHeld)
        QVERIFY(lock.tryLock(0));
    const QByteArray before = Contents(kept);

    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    QVERIFY(server.Stop(true));
    QCOMPARE(EndOf(copy), QStringLiteral("exit 1"));

    QVERIFY(QFileInfo(path).isSymLink());
    if (lockHeld) {
        QCOMPARE(Contents(kept), before);
        return;
    }
    const QVariantMap stored = QSettings(kept, QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.size(), 11);
    QCOMPARE(stored.value(SettingsKey::WindowStyle), QVariant(1));
}

void TestDisplayLoss::lostCompositorKeepsThePreferences()
{
    WaylandCompositor compositor;
    QVERIFY(compositor.Start(sandbox->RuntimeDir()));
    QProcessEnvironment environment = sandbox->Environment();
    // Nothing of X is left to fall back on.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor.SocketName());
    // Stored back as the preferences window shows it.
    sandbox->StorePreferences({{SettingsKey::WindowStyle, 2}});
    QProcess* copy = sandbox->Start({}, environment);
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    // A later start is answered from the running copy's event loop, so by
    // then the copy has finished starting.
    QCOMPARE(EndOf(sandbox->Start({}, environment)), QStringLiteral("exit 0"));
    QCOMPARE(StoredValue(*sandbox, SettingsKey::Stored).toMap().size(), 1);

    QVERIFY(compositor.Stop());
    QCOMPARE(EndOf(copy), QStringLiteral("exit 1"));
    const QVariantMap stored = StoredValue(*sandbox, SettingsKey::Stored).toMap();
    QCOMPARE(stored.size(), 11);
    QCOMPARE(stored.value(SettingsKey::WindowStyle), QVariant(1));
    QCOMPARE(StoredValue(*sandbox, MainWindowKey::NoWarning), QVariant(false));
    // Wayland tells no client where its window is.
    QCOMPARE(StoredValue(*sandbox, MainWindowKey::Position), QVariant());
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"
