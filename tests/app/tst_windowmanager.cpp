// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "RunningApp.h"
#include "WindowManager.h"
#include "app/MyApp.h"
#include "dialogs/DialogPreferences.h"
#include "mainwindow/MainDialog.h"
#include "platform/CompositorRunning.h"
#include "settings/SettingsKeys.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// Changes the program's window choices under openbox on a real X server and reads the outcome back
// with X tools, not only from Qt. Two tests start a separate copy of the program with the choices
// stored beforehand; the others work the preferences of the MyApp object in this process. Those
// others share its windows and settings from initTestCase on, so each has to leave the flags and
// style the next one counts on, and their order matters. The window manager answers in its own
// time, so most outcomes are waited for, up to this limit.
constexpr int SettleMilliseconds = 10000;

// Only a list of four zeros will do. An empty or short list counts neither as undecorated here nor
// as a title bar in TitleBarShown, so a wait on either goes on.
bool Undecorated(quint64 window)
{
    return FrameExtents(window) == QList<int>{0, 0, 0, 0};
}

// The extents come as left, right, top, bottom, so index 2 is the top edge: {1, 1, 20, 4} has a
// title bar, {1, 1, 0, 4} has borders alone. The size is checked first because a shorter list has
// no index 2.
bool TitleBarShown(quint64 window)
{
    const QList<int> extents = FrameExtents(window);
    return extents.size() == 4 && extents[2] > 0;
}

// Asks for the state kept on the X window, not for Qt's flag, which would say only what the
// program wished for.
bool KeptOnTop(quint64 window)
{
    return ToolOutput(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")})
        .contains("_NET_WM_STATE_ABOVE");
}

// Looked up afresh at each call, since a window made anew has another id. The tests take 0 to mean
// that none is mapped yet.
quint64 OwnMainWindow()
{
    return MappedWindow(QCoreApplication::applicationPid());
}

// Its id once the window has the focus, or 0.
quint64 FocusedInTime(quint64 id)
{
    const QDeadlineTimer deadline(SettleMilliseconds);
    // Both readings must name the window; one of them may change before the other.
    while (InputFocus() != id || ActiveWindow() != id) {
        if (deadline.hasExpired())
            return 0;
        // qWait keeps this process's events running, which its own windows need in order to take
        // the focus at all.
        QTest::qWait(50);
    }
    return id;
}

// Opens the window from the menu and activates it, as a user does before
// typing into it.
quint64 ShownAndActive(QWidget* window)
{
    // This opens the preferences whichever window is passed in, so the preferences dialog is the
    // one to pass.
    qobject_cast<MyApp*>(qApp)->OnPreferences();
    if (!QTest::qWaitForWindowExposed(window))
        return 0;
    const quint64 id = window->winId();
    // The tool's exit code is not looked at, because FocusedInTime decides whether the activation
    // worked.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    return FocusedInTime(id);
}

// Clicks the window near its bottom left corner, clear of what it shows.
quint64 Clicked(QWidget* window)
{
    const quint64 id = window->winId();
    // The position counts from the window's own top left corner: in a window 200 high the click
    // lands at 5, 195.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                       QString::number(id), QStringLiteral("5"), QString::number(window->height() - 5),
                       QStringLiteral("click"), QStringLiteral("1")});
    return FocusedInTime(id);
}

// No window is named, so the keys go to whichever has the focus, and the caller must have settled
// that first. A tool that cannot start gives a negative code and so counts as a failure too.
bool PressKeys(const QString& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

}

// The title-bar and stay-on-top choices under a real window manager: the
// real program started with them stored, and this process's own program
// object changing them while its window is on screen.
class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void storedTitleBarChoiceHoldsAtStart_data();
    void storedTitleBarChoiceHoldsAtStart();
    void stayOnTopStaysAboveALaterWindow_data();
    void stayOnTopStaysAboveALaterWindow();
    void flagChangesKeepThePositionAndRaise_data();
    void flagChangesKeepThePositionAndRaise();
    void styleChangesKeepThePositionAndTheFocus_data();
    void styleChangesKeepThePositionAndTheFocus();
    void compositorChangesKeepTheFocus_data();
    void compositorChangesKeepTheFocus();
    void anyChangeRaisesTheWindow();
    void preferencesCommandRaisesThePreferences();
    void preferencesCloseByKeyAndReopenWhereTheyWere_data();
    void preferencesCloseByKeyAndReopenWhereTheyWere();

private:
    std::unique_ptr<WindowManager> windowManager;
};

void TestWindowManager::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    windowManager = std::make_unique<WindowManager>();
    // Started before the widgets, so that the main window is managed from its first appearance.
    QVERIFY2(windowManager->Start(), "needs openbox, and no other window manager on the display");

    // Drops what an earlier run stored, so that the first row of
    // flagChangesKeepThePositionAndRaise has a real change to make.
    QSettings().clear();
    QSettings().setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::StayOnTop, false}});
    qobject_cast<MyApp*>(qApp)->InitializeWidgets();
}

void TestWindowManager::cleanupTestCase()
{
    windowManager.reset();
}

void TestWindowManager::storedTitleBarChoiceHoldsAtStart_data()
{
    QTest::addColumn<bool>("noTitleBar");
    QTest::newRow("title bar") << false;
    QTest::newRow("no title bar") << true;
}

void TestWindowManager::storedTitleBarChoiceHoldsAtStart()
{
    QFETCH(bool, noTitleBar);
    ProgramSandbox sandbox;
    sandbox.StorePreferences({{SettingsKey::NoTitleBar, noTitleBar}});
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 window = MappedWindow(copy->processId());
    // The frame's extents may be set only after the window is mapped, hence the wait in both
    // branches.
    if (noTitleBar)
        QTRY_VERIFY_WITH_TIMEOUT(Undecorated(window), SettleMilliseconds);
    else
        QTRY_VERIFY_WITH_TIMEOUT(TitleBarShown(window), SettleMilliseconds);
}

void TestWindowManager::stayOnTopStaysAboveALaterWindow_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("noTitleBar");
    QTest::newRow("on top") << true << false;
    QTest::newRow("on top, no title bar") << true << true;
    // The counterpart to the rows above: it shows that raising the other window does cover a plain
    // one, without which they would prove nothing.
    QTest::newRow("not on top") << false << false;
}

void TestWindowManager::stayOnTopStaysAboveALaterWindow()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    ProgramSandbox sandbox;
    sandbox.StorePreferences({{SettingsKey::StayOnTop, stayOnTop}, {SettingsKey::NoTitleBar, noTitleBar}});
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 window = MappedWindow(copy->processId());

    OtherWindow other(QStringLiteral("raised later"));
    QVERIFY(other.Id());
    // Raised only after the program's window is mapped; a window raised earlier could lie below it
    // without any stay-on-top.
    QVERIFY(other.Raise());
    if (stayOnTop)
        QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
    else
        QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), window), SettleMilliseconds);
}

void TestWindowManager::flagChangesKeepThePositionAndRaise_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("noTitleBar");
    // Only a new frame makes the window anew; staying on top does not blink.
    QTest::addColumn<bool>("staysMapped");
    // Each row changes one box from the row before.
    QTest::newRow("no title bar") << false << true << false;
    QTest::newRow("on top, no title bar") << true << true << true;
    QTest::newRow("on top") << true << false << false;
    // Ends with both boxes clear, which anyChangeRaisesTheWindow insists on. The rows therefore
    // have to keep their order.
    QTest::newRow("plain") << false << false << true;
}

void TestWindowManager::flagChangesKeepThePositionAndRaise()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    QFETCH(bool, staysMapped);
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
    // move places the corner of the frame, not of the contents, so the same 300, 240 is expected
    // with and without a title bar.
    mainWindow->move(300, 240);
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(OwnMainWindow()), QPoint(300, 240), SettleMilliseconds);

    OtherWindow other(QStringLiteral("raised before the change"));
    QVERIFY(other.Raise());
    // The flag is still that of the row before. A window already kept on top is not covered by the
    // other one, and waiting for that would only run out.
    if (!mainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), OwnMainWindow()), SettleMilliseconds);

    // The user ticks the box in the preferences, which have the keyboard.
    auto* preferences = TopLevel<DialogPreferences>();
    const quint64 typedInto = ShownAndActive(preferences);
    QVERIFY(typedInto);
    // Begun with the preferences already shown but no box clicked yet, so that the map it sees
    // belongs to the change.
    MapWatch watch;
    QVERIFY(watch.Start());
    for (const auto& [name, checked] :
         {std::pair{"checkBoxStayOnTop", stayOnTop}, {"checkBoxNoTitleBar", noTitleBar}}) {
        auto* box = preferences->findChild<QCheckBox*>(QLatin1String(name));
        // A click toggles, so a box already as wanted is left alone: going from "no title bar" to
        // "on top, no title bar" clicks only the first.
        if (box->isChecked() != checked)
            box->click();
    }
    DeliverQueuedChanges();

    QVERIFY(mainWindow->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
    // Read after the change, as a new frame may have brought a new id.
    const quint64 window = OwnMainWindow();
    if (noTitleBar)
        QTRY_VERIFY_WITH_TIMEOUT(Undecorated(window), SettleMilliseconds);
    else
        QTRY_VERIFY_WITH_TIMEOUT(TitleBarShown(window), SettleMilliseconds);
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(window), QPoint(300, 240), SettleMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
    QTRY_COMPARE_WITH_TIMEOUT(KeptOnTop(window), stayOnTop, SettleMilliseconds);
    // The window manager decides about the focus a moment after the map.
    QTest::qWait(300);
    // Compared once, after the pause. A retried check would pass at its first look, before a
    // stolen focus had shown.
    QCOMPARE(ActiveWindow(), typedInto);
    QCOMPARE(InputFocus(), typedInto);
    QVERIFY(preferences->isActiveWindow());
    QVERIFY(watch.Sync());
    // The row "on top, no title bar" stays mapped and must show no map; "on top" brings the frame
    // back and must show one.
    QCOMPARE(watch.SawMap(), !staysMapped);
    preferences->hide();
}

void TestWindowManager::styleChangesKeepThePositionAndTheFocus_data()
{
    QTest::addColumn<bool>("composited");
    // With a compositor the dark style makes the window anew, see-through.
    QTest::newRow("with a compositor") << true;
    QTest::newRow("without one") << false;
}

void TestWindowManager::styleChangesKeepThePositionAndTheFocus()
{
    QFETCH(bool, composited);
    // If a check fails and the test returns early, the destructor kills the process, so the
    // compositor does not live on into the next row.
    QProcess compositor;
    if (composited) {
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY2(compositor.waitForStarted(), "xcompmgr is missing");
        // A started process has not necessarily taken over as compositor yet, and the dark style
        // depends on its being seen.
        QTRY_VERIFY(Global::CompositorRunning());
    }
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    mainWindow->move(320, 260);
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(OwnMainWindow()), QPoint(320, 260), SettleMilliseconds);
    auto* preferences = TopLevel<DialogPreferences>();
    const quint64 typedInto = ShownAndActive(preferences);
    QVERIFY(typedInto);

    // Dark first and classic second, so both directions are tried and the window is left classic.
    for (const char* style : {"radioButtonStyleDark", "radioButtonStyleClassic"}) {
        auto* found = preferences->findChild<QRadioButton*>(QLatin1String(style));
        QVERIFY2(found, style);
        found->click();
        DeliverQueuedChanges();
        QVERIFY(mainWindow->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(FramePosition(OwnMainWindow()), QPoint(320, 260), SettleMilliseconds);
        QTest::qWait(300);
        QCOMPARE(ActiveWindow(), typedInto);
        QCOMPARE(InputFocus(), typedInto);
    }
    preferences->hide();
    compositor.kill();
    compositor.waitForFinished();
    // Waits until the program, too, sees no compositor, so that the next row or test starts
    // without one.
    QTRY_VERIFY(!Global::CompositorRunning());
}

void TestWindowManager::compositorChangesKeepTheFocus_data()
{
    QTest::addColumn<bool>("mainWindowTypedInto");
    QTest::newRow("the main window has the keyboard") << true;
    QTest::newRow("the preferences have it") << false;
}

// A compositor that comes and goes makes the dark window anew, see-through
// and solid again, without taking the keyboard.
void TestWindowManager::compositorChangesKeepTheFocus()
{
    QFETCH(bool, mainWindowTypedInto);
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    auto* preferences = TopLevel<DialogPreferences>();
    const quint64 preferencesWindow = ShownAndActive(preferences);
    QVERIFY(preferencesWindow);
    auto* styleDark = preferences->findChild<QRadioButton*>(QStringLiteral("radioButtonStyleDark"));
    QVERIFY(styleDark);
    styleDark->click();
    DeliverQueuedChanges();
    // Clicked after the style change, so that the focus it gives is the one in force when the
    // compositor starts.
    if (mainWindowTypedInto)
        QVERIFY(Clicked(mainWindow));
    // The program, too, has to know before the compositor comes.
    QTRY_VERIFY(mainWindowTypedInto ? mainWindow->isActiveWindow() : preferences->isActiveWindow());

    QProcess compositor;
    for (const bool composited : {true, false}) {
        if (composited) {
            compositor.start(QStringLiteral("xcompmgr"), {});
            QVERIFY2(compositor.waitForStarted(), "xcompmgr is missing");
        } else {
            compositor.kill();
            compositor.waitForFinished();
        }
        // Alpha in the window's format tells that it was made anew. Each try asks for the handle
        // again, so a handle replaced meanwhile does no harm.
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow->windowHandle()->format().hasAlpha(), composited, SettleMilliseconds);
        QVERIFY(mainWindow->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
        QTest::qWait(300);
        // The main window has been made anew and its id is looked up again, whereas the
        // preferences must still have the id they had before.
        const quint64 typedInto = mainWindowTypedInto ? OwnMainWindow() : preferencesWindow;
        QCOMPARE(ActiveWindow(), typedInto);
        QCOMPARE(InputFocus(), typedInto);
    }

    auto* styleClassic = preferences->findChild<QRadioButton*>(QStringLiteral("radioButtonStyleClassic"));
    QVERIFY(styleClassic);
    styleClassic->click();
    DeliverQueuedChanges();
    preferences->hide();
}

void TestWindowManager::anyChangeRaisesTheWindow()
{
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(mainWindow);
    // A window kept on top would never go below the other one, and the wait for that would fail.
    QVERIFY(!mainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const quint64 window = OwnMainWindow();
    const QPoint position = FramePosition(window);
    OtherWindow other(QStringLiteral("raised before the threshold changed"));
    QVERIFY(other.Raise());
    QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), window), SettleMilliseconds);

    auto* threshold =
        TopLevel<DialogPreferences>()->findChild<QAbstractSpinBox*>(QStringLiteral("doubleSpinBoxThreshold"));
    QVERIFY(threshold);
    // Works on the hidden dialog as well. The threshold must be below its maximum, where a step up
    // changes nothing and would raise nothing.
    threshold->stepUp();
    DeliverQueuedChanges();
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
    // The same id and position show that the window was raised as it stood, not closed and made
    // anew.
    QCOMPARE(OwnMainWindow(), window);
    QCOMPARE(FramePosition(window), position);
}

void TestWindowManager::preferencesCommandRaisesThePreferences()
{
    auto* preferences = TopLevel<DialogPreferences>();
    qobject_cast<MyApp*>(qApp)->OnPreferences();
    QVERIFY(QTest::qWaitForWindowExposed(preferences));
    const quint64 window = WindowNamed(preferences->windowTitle());
    QVERIFY(window);
    OtherWindow other(QStringLiteral("raised over the preferences"));
    QVERIFY(other.Raise());
    QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), window), SettleMilliseconds);

    // The dialog is visible but covered this time, so the command has to raise it, not just show
    // it.
    qobject_cast<MyApp*>(qApp)->OnPreferences();
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
    QVERIFY(preferences->close());
    QVERIFY(!preferences->isVisible());
    // Closing must only hide the dialog: the next test opens this same object again.
    QCOMPARE(TopLevel<DialogPreferences>(), preferences);
}

void TestWindowManager::preferencesCloseByKeyAndReopenWhereTheyWere_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    // As xdotool names keys: "ctrl+w" where the platform closes with Ctrl+W.
    const QList<QKeySequence> close = QKeySequence::keyBindings(QKeySequence::Close);
    // Guards first() below, which must not be called on an empty list.
    QVERIFY(!close.isEmpty());
    QTest::newRow("close shortcut") << close.first().toString(QKeySequence::PortableText).toLower();
}

void TestWindowManager::preferencesCloseByKeyAndReopenWhereTheyWere()
{
    QFETCH(QString, keys);
    auto* preferences = TopLevel<DialogPreferences>();
    const quint64 window = ShownAndActive(preferences);
    QVERIFY(window);
    // Moved by the user, so the program has no position of its own for it.
    const QPoint placed = FramePosition(window);
    const QPoint target = placed + QPoint(40, 30);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowmove"), QString::number(window), QString::number(target.x()),
                                QString::number(target.y())}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(FramePosition(window) != placed, SettleMilliseconds);
    // What counts is where the window landed, not the target, since the window manager may allow
    // for the frame in its own way.
    const QPoint before = FramePosition(window);

    QVERIFY(PressKeys(keys));
    QTRY_VERIFY_WITH_TIMEOUT(!preferences->isVisible(), SettleMilliseconds);
    // isVisible is Qt's view alone; this waits for the X server's. A window that no longer exists
    // passes too, having no map state to print.
    QTRY_VERIFY_WITH_TIMEOUT(!ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
                                  .contains("IsViewable"),
                             SettleMilliseconds);

    // Closing may end the window system's window: the one shown again may be new.
    qobject_cast<MyApp*>(qApp)->OnPreferences();
    QVERIFY(QTest::qWaitForWindowExposed(preferences));
    const quint64 reopened = preferences->winId();
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(reopened), before, SettleMilliseconds);
    QTest::qWait(300);
    // Looked at again after the pause, in case the window is first put in place and then moved.
    QCOMPARE(FramePosition(reopened), before);
    preferences->hide();
}

// The tests cast qApp to MyApp, which a plain QApplication from QTEST_MAIN would turn into null,
// so they run through RunInsideMyApp. The test object comes first and holds only an empty pointer
// until initTestCase.
int main(int argc, char** argv)
{
    TestWindowManager test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_windowmanager.moc"
