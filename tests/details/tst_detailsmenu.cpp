// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "PrivateXServer.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "WindowManager.h"
#include "mainwindow/MainWindowKeys.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

constexpr int SettleMilliseconds = 10000;

const QString DetailsTitle = QStringLiteral("Memory Details");

// The copy's "Memory Details" windows on screen.
QList<quint64> DetailsWindows(qint64 processId)
{
    static const QRegularExpression titled(QStringLiteral("^\\s*(0x[0-9a-f]+) \"Memory Details\":"),
                                           QRegularExpression::MultilineOption);
    const QString tree = QString::fromLocal8Bit(
        ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    QList<quint64> windows;
    for (const QRegularExpressionMatch& window : titled.globalMatch(tree)) {
        const QString id = window.captured(1);
        const QByteArray pid =
            ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")});
        if (!pid.trimmed().endsWith(" " + QByteArray::number(processId)))
            continue;
        if (ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains("Map State: IsViewable"))
            windows << id.toULongLong(nullptr, 16);
    }
    return windows;
}

bool Focus(quint64 window)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)})
        == 0;
}

// How the user opens the main window's context menu.
enum class Opening {
    RightClick,
    MenuKey,
    ShiftF10,
};

// Opens the main window's context menu and chooses its first entry, with the
// mouse or the keyboard as it was opened.
bool ChooseFirstEntry(qint64 processId, quint64 mainWindow, Opening opening)
{
    if (!Focus(mainWindow))
        return false;
    if (opening == Opening::RightClick) {
        if (!ClickInto(QString::number(mainWindow), 3))
            return false;
    } else if (!TypeKeys({opening == Opening::MenuKey ? QStringLiteral("Menu") : QStringLiteral("shift+F10")})) {
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!HasMenuOpen(processId)) {
        if (waited.elapsed() > SettleMilliseconds)
            return false;
        QTest::qWait(50);
    }
    if (opening != Opening::RightClick)
        return TypeKeys({QStringLiteral("Down"), QStringLiteral("Return")});
    // The menu opens at the pointer, its first entry just below it.
    bool clicked = false;
    ToolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove_relative"), QStringLiteral("30"), QStringLiteral("10"),
                QStringLiteral("click"), QStringLiteral("1")},
               &clicked);
    return clicked;
}

void StorePosition(const ProgramSandbox& sandbox, const QPoint& position)
{
    QSettings(sandbox.SettingsPath(), QSettings::IniFormat).setValue(MainWindowKey::Position, position);
}

// The part of the screen the window manager leaves to windows, or an empty
// rectangle when it says none.
QRect AvailableArea()
{
    static const QRegularExpression firstArea(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch area = firstArea.match(QString::fromLatin1(
        ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})));
    return area.hasMatch()
        ? QRect(area.captured(1).toInt(), area.captured(2).toInt(), area.captured(3).toInt(), area.captured(4).toInt())
        : QRect();
}

QString Where(const QRect& frame)
{
    return QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

}

Q_DECLARE_METATYPE(Opening)

// The real program under a real window manager and without a tray: the
// details window reached from the main window's context menu, where it
// comes out, that there is one, and how it goes.
class TestDetailsMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void contextMenuOpensTheWindow_data();
    void contextMenuOpensTheWindow();
    void windowComesOutBesideTheMainWindow_data();
    void windowComesOutBesideTheMainWindow();
    void openingAgainRaisesTheOneWindow();
    void closes_data();
    void closes();
    void trayEntriesFollowBelowWithoutATray();
    void fitsASmallScreen_data();
    void fitsASmallScreen();

private:
    // Starts the copy with its main window at position (in the program's
    // own pixels, scale of the screen's) and waits until the window manager
    // has framed it.
    bool StartWithWindowAt(const QPoint& position, int scale = 1);

    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<ProgramSandbox> sandbox;
    QProcess* copy = nullptr;
    quint64 mainWindow = 0;
    QByteArray sharedDisplay;
};

void TestDetailsMenu::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "needs xdotool");
    windowManager = std::make_unique<WindowManager>();
    QVERIFY2(windowManager->Start(), "needs openbox, and no other window manager on the display");
    sharedDisplay = qgetenv("DISPLAY");
}

void TestDetailsMenu::cleanupTestCase()
{
    windowManager.reset();
}

void TestDetailsMenu::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestDetailsMenu::cleanup()
{
    sandbox.reset();
    copy = nullptr;
    mainWindow = 0;
    qputenv("DISPLAY", sharedDisplay);
}

bool TestDetailsMenu::StartWithWindowAt(const QPoint& position, int scale)
{
    StorePosition(*sandbox, position);
    QProcessEnvironment environment = sandbox->Environment();
    if (scale != 1)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    copy = sandbox->Start({}, environment);
    if (AwaitWindow(copy) != WindowMapped)
        return false;
    mainWindow = MappedWindow(copy->processId());
    QElapsedTimer waited;
    waited.start();
    while (FrameExtents(mainWindow).size() != 4 || FramePosition(mainWindow) != position * scale) {
        if (waited.elapsed() > SettleMilliseconds)
            return false;
        QTest::qWait(50);
    }
    return true;
}

void TestDetailsMenu::contextMenuOpensTheWindow_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::newRow("right click") << Opening::RightClick;
    QTest::newRow("menu key") << Opening::MenuKey;
    QTest::newRow("Shift+F10") << Opening::ShiftF10;
}

void TestDetailsMenu::contextMenuOpensTheWindow()
{
    QFETCH(Opening, opening);
    QVERIFY(StartWithWindowAt(QPoint(60, 80)));
    QVERIFY(DetailsWindows(copy->processId()).isEmpty());
    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, opening));
    QTRY_COMPARE_WITH_TIMEOUT(DetailsWindows(copy->processId()).size(), 1, SettleMilliseconds);
    // An ordinary window, with the window manager's frame and the keyboard.
    const quint64 details = DetailsWindows(copy->processId()).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(details).size(), 4, SettleMilliseconds);
    QVERIFY(FrameExtents(details).value(2) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), details, SettleMilliseconds);
}

void TestDetailsMenu::windowComesOutBesideTheMainWindow_data()
{
    QTest::addColumn<QPoint>("mainPosition");
    QTest::addColumn<bool>("onTheRight");
    QTest::newRow("room on the right") << QPoint(60, 80) << true;
    QTest::newRow("room on the left alone") << QPoint(880, 500) << false;
}

void TestDetailsMenu::windowComesOutBesideTheMainWindow()
{
    QFETCH(QPoint, mainPosition);
    QFETCH(bool, onTheRight);
    QVERIFY(StartWithWindowAt(mainPosition));
    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, Opening::ShiftF10));
    QTRY_COMPARE_WITH_TIMEOUT(DetailsWindows(copy->processId()).size(), 1, SettleMilliseconds);
    const quint64 details = DetailsWindows(copy->processId()).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(details).size(), 4, SettleMilliseconds);
    const QRect screen = ScreenGeometry();
    QVERIFY(screen.isValid());
    const QRect main = FrameGeometry(mainWindow);
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(FrameGeometry(details)), qPrintable(Where(FrameGeometry(details))),
                              SettleMilliseconds);
    const QRect frame = FrameGeometry(details);
    QVERIFY2(!frame.intersects(main), qPrintable(Where(frame)));
    if (onTheRight)
        QVERIFY2(frame.left() > main.right(), qPrintable(Where(frame)));
    else
        QVERIFY2(frame.right() < main.left(), qPrintable(Where(frame)));
}

void TestDetailsMenu::openingAgainRaisesTheOneWindow()
{
    QVERIFY(StartWithWindowAt(QPoint(60, 80)));
    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, Opening::MenuKey));
    QTRY_COMPARE_WITH_TIMEOUT(DetailsWindows(copy->processId()).size(), 1, SettleMilliseconds);
    const quint64 details = DetailsWindows(copy->processId()).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), details, SettleMilliseconds);
    QVERIFY(Focus(mainWindow));
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), mainWindow, SettleMilliseconds);

    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, Opening::RightClick));
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), details, SettleMilliseconds);
    QCOMPARE(DetailsWindows(copy->processId()), QList<quint64>{details});
}

void TestDetailsMenu::closes_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    // openbox closes a window with Alt+F4, as its close button does.
    QTest::newRow("the window manager's close") << QStringLiteral("alt+F4");
}

void TestDetailsMenu::closes()
{
    QFETCH(QString, key);
    QVERIFY(StartWithWindowAt(QPoint(60, 80)));
    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, Opening::MenuKey));
    QTRY_COMPARE_WITH_TIMEOUT(DetailsWindows(copy->processId()).size(), 1, SettleMilliseconds);
    const quint64 details = DetailsWindows(copy->processId()).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), details, SettleMilliseconds);
    QVERIFY(TypeKeys({key}));
    QTRY_VERIFY_WITH_TIMEOUT(DetailsWindows(copy->processId()).isEmpty(), SettleMilliseconds);
    // The program runs on, its main window with it.
    QCOMPARE(copy->state(), QProcess::Running);
    QVERIFY(HasMappedWindow(copy->processId()));
}

// Without a tray the menu is the only way to the commands: its last entry
// is the tray menu's last, "Quit".
void TestDetailsMenu::trayEntriesFollowBelowWithoutATray()
{
    QVERIFY(StartWithWindowAt(QPoint(60, 80)));
    QVERIFY(Focus(mainWindow));
    QVERIFY(TypeKeys({QStringLiteral("Menu")}));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), SettleMilliseconds);
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
}

// On a screen too small for the window as the form makes it, it comes out
// whole inside the area the window manager leaves to windows: shorter, and
// narrower or below the main window where that keeps it clear of the main
// window, which stays on top.
void TestDetailsMenu::fitsASmallScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("mainPosition");
    QTest::addColumn<bool>("clearOfTheMainWindow");
    QTest::newRow("800x480, narrowed beside") << QSize(800, 480) << 1 << QPoint(60, 80) << true;
    QTest::newRow("1024x600, shortened beside") << QSize(1024, 600) << 1 << QPoint(60, 80) << true;
    QTest::newRow("640x480, below") << QSize(640, 480) << 1 << QPoint(60, 20) << true;
    QTest::newRow("1280x1024 at a scale of 2, below") << QSize(1280, 1024) << 2 << QPoint(60, 80) << true;
    // No room beside, below or above: inside the screen all the same.
    QTest::newRow("800x480, the main window in the middle") << QSize(800, 480) << 1 << QPoint(235, 140) << false;
}

void TestDetailsMenu::fitsASmallScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    QFETCH(QPoint, mainPosition);
    QFETCH(bool, clearOfTheMainWindow);
    PrivateXServer server;
    QVERIFY2(server.Start(screen), "needs Xvfb");
    // The program, its window manager and the X tools all on this server.
    qputenv("DISPLAY", server.Name().toLatin1());
    WindowManager smallScreenManager;
    QVERIFY(smallScreenManager.Start());
    QVERIFY(StartWithWindowAt(mainPosition, scale));
    QVERIFY(ChooseFirstEntry(copy->processId(), mainWindow, Opening::ShiftF10));
    QTRY_COMPARE_WITH_TIMEOUT(DetailsWindows(copy->processId()).size(), 1, SettleMilliseconds);
    const quint64 details = DetailsWindows(copy->processId()).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(details).size(), 4, SettleMilliseconds);
    const QRect area = AvailableArea();
    QVERIFY(area.isValid());
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(FrameGeometry(details)), qPrintable(Where(FrameGeometry(details))),
                              SettleMilliseconds);
    // Where it settles, once the program has put it right for its frame.
    QTest::qWait(1000);
    const QRect frame = FrameGeometry(details);
    QVERIFY2(area.contains(frame), qPrintable(Where(frame)));
    if (clearOfTheMainWindow)
        QVERIFY2(!frame.intersects(FrameGeometry(mainWindow)), qPrintable(Where(frame)));
}

QTEST_GUILESS_MAIN(TestDetailsMenu)
#include "tst_detailsmenu.moc"
