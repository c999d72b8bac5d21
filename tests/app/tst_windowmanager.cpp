#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "RunningApp.h"
#include "WindowManager.h"
#include "app/MyApp.h"
#include "app/SettingsKeys.h"
#include "dialogs/DialogPreferences.h"
#include "mainwindow/MainDialog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

constexpr int SettleMilliseconds = 10000;

// A window of another program, raised above everything after it appears.
class OtherWindow
{
public:
    explicit OtherWindow(const QString& title)
    {
        xmessage.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-title"), title, QStringLiteral("-geometry"), QStringLiteral("+60+60"),
                        QStringLiteral("another program")});
        const QDeadlineTimer deadline(StartLimitMilliseconds);
        while (!(id = WindowNamed(title)) && !deadline.hasExpired())
            QTest::qWait(50);
    }
    ~OtherWindow()
    {
        xmessage.kill();
        xmessage.waitForFinished(StartLimitMilliseconds);
    }

    quint64 Id() const { return id; }

    bool Raise() const
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)})
            == 0;
    }

private:
    QProcess xmessage;
    quint64 id = 0;
};

bool Above(quint64 upper, quint64 lower)
{
    const QList<quint64> order = StackingOrder();
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

bool Undecorated(quint64 window)
{
    return FrameExtents(window) == QList<int>{0, 0, 0, 0};
}

bool TitleBarShown(quint64 window)
{
    const QList<int> extents = FrameExtents(window);
    return extents.size() == 4 && extents[2] > 0;
}

quint64 OwnMainWindow()
{
    return MappedWindow(QCoreApplication::applicationPid());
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
    void anyChangeRaisesTheWindow();
    void preferencesCommandRaisesThePreferences();

private:
    std::unique_ptr<WindowManager> windowManager;
};

void TestWindowManager::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    windowManager = std::make_unique<WindowManager>();
    QVERIFY2(windowManager->Start(), "needs openbox, and no other window manager on the display");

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
    // Each row changes one box from the row before.
    QTest::newRow("no title bar") << false << true;
    QTest::newRow("on top, no title bar") << true << true;
    QTest::newRow("on top") << true << false;
    QTest::newRow("plain") << false << false;
}

void TestWindowManager::flagChangesKeepThePositionAndRaise()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
    mainWindow->move(300, 240);
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(OwnMainWindow()), QPoint(300, 240), SettleMilliseconds);

    OtherWindow other(QStringLiteral("raised before the change"));
    QVERIFY(other.Raise());
    if (!mainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), OwnMainWindow()), SettleMilliseconds);

    auto* preferences = TopLevel<DialogPreferences>();
    for (const auto& [name, checked] : {std::pair{"checkBoxStayOnTop", stayOnTop}, {"checkBoxNoTitleBar", noTitleBar}}) {
        auto* box = preferences->findChild<QCheckBox*>(QLatin1String(name));
        if (box->isChecked() != checked)
            box->click();
    }
    DeliverQueuedChanges();

    QVERIFY(mainWindow->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(OwnMainWindow() != 0, SettleMilliseconds);
    const quint64 window = OwnMainWindow();
    if (noTitleBar)
        QTRY_VERIFY_WITH_TIMEOUT(Undecorated(window), SettleMilliseconds);
    else
        QTRY_VERIFY_WITH_TIMEOUT(TitleBarShown(window), SettleMilliseconds);
    QTRY_COMPARE_WITH_TIMEOUT(FramePosition(window), QPoint(300, 240), SettleMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
}

void TestWindowManager::anyChangeRaisesTheWindow()
{
    MainDialog* mainWindow = TopLevel<MainDialog>();
    QVERIFY(mainWindow);
    QVERIFY(!mainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const quint64 window = OwnMainWindow();
    const QPoint position = FramePosition(window);
    OtherWindow other(QStringLiteral("raised before the threshold changed"));
    QVERIFY(other.Raise());
    QTRY_VERIFY_WITH_TIMEOUT(Above(other.Id(), window), SettleMilliseconds);

    TopLevel<DialogPreferences>()->findChild<QAbstractSpinBox*>(QStringLiteral("doubleSpinBoxThreshold"))->stepUp();
    DeliverQueuedChanges();
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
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

    qobject_cast<MyApp*>(qApp)->OnPreferences();
    QTRY_VERIFY_WITH_TIMEOUT(Above(window, other.Id()), SettleMilliseconds);
    QVERIFY(preferences->close());
    QVERIFY(!preferences->isVisible());
    QCOMPARE(TopLevel<DialogPreferences>(), preferences);
}

int main(int argc, char** argv)
{
    TestWindowManager test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_windowmanager.moc"
