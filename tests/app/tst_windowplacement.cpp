// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "WindowManager.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"

#include <QSettings>
#include <QTest>

#include <memory>

namespace {

constexpr int SettleMilliseconds = 10000;
// Longer than the program's first timer tick, so a sample after start-up
// has been taken.
constexpr int WatchMilliseconds = 3000;

// To be called before the copy starts. The temporary QSettings writes the file when it is
// destroyed at the end of the statement, so the copy finds the position there.
void StorePosition(const ProgramSandbox& sandbox, const QPoint& position)
{
    QSettings(sandbox.SettingsPath(), QSettings::IniFormat).setValue(MainWindowKey::Position, position);
}

// A missing entry comes back as 0,0 and not as an error, so a test needs an expected position
// other than that to notice one.
QPoint StoredPosition(const ProgramSandbox& sandbox)
{
    return QSettings(sandbox.SettingsPath(), QSettings::IniFormat).value(MainWindowKey::Position).toPoint();
}

// Asks the copy to quit as the session does, so it writes what it keeps.
QString Quit(QProcess* copy)
{
    // On Unix this sends SIGTERM, which the program can act on; kill() would end it before it
    // could write anything.
    copy->terminate();
    return EndOf(copy);
}

QStringList KestrovaWindows(QProcess* copy)
{
    return OnScreenWindows(copy->processId());
}

// The reminder is a dialog; the main window is not.
bool IsDialog(quint64 window)
{
    return ToolOutput(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_WINDOW_TYPE")})
        .contains("_NET_WM_WINDOW_TYPE_DIALOG");
}

}

// The real program under a real window manager, as a new user meets it:
// where its main window comes out, which of its windows comes out above
// which, and that none of them takes the keyboard from another program.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void reminderLeavesTheFocusWhereItIs();
    void noReminderAtAStartThatShowsTheWindow();
    void restartsKeepTheFrameToThePixel_data();
    void restartsKeepTheFrameToThePixel();
    void offScreenPositionPutsTheWholeFrameOnScreen_data();
    void offScreenPositionPutsTheWholeFrameOnScreen();
    void feedbackRequestComesOutAboveTheWindowOnTop_data();
    void feedbackRequestComesOutAboveTheWindowOnTop();
    void mainWindowCarriesTheProgramIcon();

private:
    std::unique_ptr<WindowManager> windowManager;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    windowManager = std::make_unique<WindowManager>();
    QVERIFY2(windowManager->Start(), "needs openbox, and no other window manager on the display");
}

void TestWindowPlacement::cleanupTestCase()
{
    windowManager.reset();
}

void TestWindowPlacement::reminderLeavesTheFocusWhereItIs()
{
    // Hidden at start-up without a tray, the program would show its main
    // window by itself after a while, which is not what this is about.
    TrayHost tray;
    QVERIFY2(tray.Start(), "needs trayer");
    OtherWindow other(QStringLiteral("typed into"));
    QVERIFY(other.Id());
    QVERIFY(other.Raise());
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), other.Id(), SettleMilliseconds);
    QTRY_COMPARE_WITH_TIMEOUT(InputFocus(), other.Id(), SettleMilliseconds);

    // Any inactive memory at all is past a threshold of 0, so the reminder
    // comes with the first samples, the main window staying hidden.
    ProgramSandbox sandbox;
    sandbox.StorePreferences(
        {{SettingsKey::HideAtStartUp, true}, {SettingsKey::Remind, true}, {SettingsKey::RemindThreshold, 0.0}});
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 reminder = MappedWindow(copy->processId());
    const QString icon = AwaitEmbeddedIcon(tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QTRY_VERIFY_WITH_TIMEOUT(Above(reminder, other.Id()), SettleMilliseconds);

    // The window manager decides about the focus a moment after the map.
    QTest::qWait(500);
    QCOMPARE(ActiveWindow(), other.Id());
    QCOMPARE(InputFocus(), other.Id());
    QCOMPARE(KestrovaWindows(copy).size(), 1);
    QVERIFY(IsDialog(reminder));
}

void TestWindowPlacement::noReminderAtAStartThatShowsTheWindow()
{
    ProgramSandbox sandbox;
    // The same reminder settings as in the test before, but with the main window shown. The
    // threshold of 0 is passed here too, so only the visible window can hold the reminder back.
    sandbox.StorePreferences({{SettingsKey::Remind, true}, {SettingsKey::RemindThreshold, 0.0}});
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    // That something does not appear cannot be polled for, so the whole time has to pass.
    QTest::qWait(WatchMilliseconds);
    QCOMPARE(KestrovaWindows(copy).size(), 1);
    QVERIFY(!IsDialog(MappedWindow(copy->processId())));
}

void TestWindowPlacement::restartsKeepTheFrameToThePixel_data()
{
    QTest::addColumn<bool>("noTitleBar");
    QTest::newRow("title bar") << false;
    QTest::newRow("no title bar") << true;
}

void TestWindowPlacement::restartsKeepTheFrameToThePixel()
{
    QFETCH(bool, noTitleBar);
    const QPoint position(375, 302);
    ProgramSandbox sandbox;
    sandbox.StorePreferences({{SettingsKey::NoTitleBar, noTitleBar}});
    StorePosition(sandbox, position);
    // The position is stored once, before the loop; from the second start on, each copy begins
    // with what the one before it wrote. With a frame 1 pixel wide on the left and 22 high at the
    // top, storing the inner corner in place of the frame's would give 376,324 and fail after the
    // first start.
    for (int start = 1; start <= 10; ++start) {
        QProcess* copy = sandbox.Start();
        QCOMPARE(AwaitWindow(copy), WindowMapped);
        const quint64 window = MappedWindow(copy->processId());
        // The frame's position means something only once the window manager has announced the
        // frame, even one with no width.
        QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(window).size(), 4, SettleMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(FramePosition(window), position, SettleMilliseconds);
        QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
        QVERIFY2(StoredPosition(sandbox) == position, qPrintable(QStringLiteral("after start %1").arg(start)));
    }
}

void TestWindowPlacement::offScreenPositionPutsTheWholeFrameOnScreen_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("noTitleBar");
    QTest::newRow("just above the top left") << QPoint(-1, -20) << false;
    QTest::newRow("far above the top left") << QPoint(-900, -700) << false;
    // Needs a screen whose right or bottom edge cuts through a window placed at 1200,990. On a
    // larger one the window fits where it is and the row has nothing to correct.
    QTest::newRow("over the bottom right") << QPoint(1200, 990) << false;
    QTest::newRow("a monitor that is gone") << QPoint(4000, 300) << false;
    QTest::newRow("over the bottom right, no title bar") << QPoint(1200, 990) << true;
    QTest::newRow("above the top, no title bar") << QPoint(300, -50) << true;
}

void TestWindowPlacement::offScreenPositionPutsTheWholeFrameOnScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(bool, noTitleBar);
    ProgramSandbox sandbox;
    sandbox.StorePreferences({{SettingsKey::NoTitleBar, noTitleBar}});
    StorePosition(sandbox, stored);
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 window = MappedWindow(copy->processId());
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(window).size(), 4, SettleMilliseconds);
    const QRect screen = ScreenGeometry();
    QVERIFY(screen.isValid());
    QTRY_VERIFY2_WITH_TIMEOUT(
        screen.contains(FrameGeometry(window)),
        qPrintable(QStringLiteral("frame at %1,%2").arg(FrameGeometry(window).x()).arg(FrameGeometry(window).y())),
        SettleMilliseconds);
    // What is then stored is where the frame is.
    const QPoint shown = FramePosition(window);
    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    QCOMPARE(StoredPosition(sandbox), shown);
}

void TestWindowPlacement::feedbackRequestComesOutAboveTheWindowOnTop_data()
{
    QTest::addColumn<bool>("noTitleBar");
    QTest::newRow("on top") << false;
    QTest::newRow("on top, no title bar") << true;
}

void TestWindowPlacement::feedbackRequestComesOutAboveTheWindowOnTop()
{
    QFETCH(bool, noTitleBar);
    ProgramSandbox sandbox;
    sandbox.StorePreferences({{SettingsKey::StayOnTop, true}, {SettingsKey::NoTitleBar, noTitleBar}});
    // From the seventeenth start on, the request comes two seconds after it.
    QSettings(sandbox.SettingsPath(), QSettings::IniFormat).setValue(RunCounterKey::StartCount, 16);
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 window = MappedWindow(copy->processId());

    quint64 request = 0;
    // The assignment inside the condition keeps the id from the try that found the window, so it
    // need not be looked up again.
    QTRY_VERIFY_WITH_TIMEOUT((request = WindowNamed(QStringLiteral("Feedback"))) != 0, SettleMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(Above(request, window), SettleMilliseconds);
    QTest::qWait(500);
    // Checked again after the pause, because a main window that stays on top could still come back
    // above the request.
    QVERIFY(Above(request, window));
}

// Told to the window system once the window is on screen, the icon still
// reaches the window manager, at every size.
void TestWindowPlacement::mainWindowCarriesTheProgramIcon()
{
    ProgramSandbox sandbox;
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const QString window = QString::number(MappedWindow(copy->processId()));
    const auto icons = [&window] {
        return ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    };
    QTRY_VERIFY_WITH_TIMEOUT(icons().contains("Icon (96 x 96)"), StartLimitMilliseconds);
    const QByteArray listed = icons();
    for (const int side : {16, 22, 24, 32, 48, 64, 96})
        QVERIFY2(listed.contains(QStringLiteral("Icon (%1 x %1)").arg(side).toLatin1()),
                 qPrintable(QString::number(side)));
}

// No QApplication is needed: the program's windows belong to the copies, and this process only
// runs tools and waits on an event loop.
QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
