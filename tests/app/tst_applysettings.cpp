// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "RunningApp.h"
#include "VmStatReport.h"
#include "app/MainWindowFlags.h"
#include "app/MyApp.h"
#include "dialogs/DialogPreferences.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"
#include "tray/TrayIconPicture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {

// Checks that a choice made in the preferences window takes effect in the running program: window
// flags, style sheet, sampling timer, tray picture and login item. The helpers work a control by
// its object name and then deliver the queued calls, so the effects can be compared right after.
// What the program asks of osascript is read back from the recorded scripts, usually as those
// added since a count taken before. The tests share one application and its preferences, so each
// starts from what the one before left behind.
const QString Sample = QStringLiteral("do shell script \"vm_stat\"");

// A missing resource is a text no style sheet equals: empty, it would
// equal the empty sheet of a program that installed none.
QString ResourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll())
                                          : QStringLiteral("<no resource %1>").arg(path);
}

template <typename T> T* Control(const char* name)
{
    // Null when the name or the type does not fit. The window itself must exist, which
    // initTestCase() makes sure of.
    return TopLevel<DialogPreferences>()->findChild<T*>(QLatin1String(name));
}

// Ticks or unticks a box of the preferences window as the user would, and
// lets the program apply it; false when the window has no such box, for
// the test to fail at its own line.
bool SetBox(const char* name, bool checked)
{
    auto* box = Control<QAbstractButton>(name);
    if (!box)
        return false;
    // A click sends the signals a user's click would. A box that already has the wanted state is
    // left alone, so no change is made and no script follows from it.
    if (box->isChecked() != checked)
        box->click();
    // The queued calls would otherwise wait for an event loop that is not running between the
    // steps of a test.
    DeliverQueuedChanges();
    return true;
}

bool ToggleBox(const char* name)
{
    auto* box = Control<QAbstractButton>(name);
    return box && SetBox(name, !box->isChecked());
}

bool ChooseFrequency(int index)
{
    auto* frequency = Control<QComboBox>("comboBoxFrequency");
    // An index past the end would leave the box with nothing chosen instead of failing.
    if (!frequency || index >= frequency->count())
        return false;
    frequency->setCurrentIndex(index);
    DeliverQueuedChanges();
    return true;
}

// Found by its name, not its interval: a wrong interval is then a failed
// comparison of the interval, not a timer that cannot be found.
QTimer* StatsTimer()
{
    return TopLevel<MainDialog>()->findChild<QTimer*>(QStringLiteral("timerUpdate"), Qt::FindDirectChildrenOnly);
}

// A null picture without a tray icon, and an invalid colour without the
// label: values that no comparison takes for the expected one.
QImage TrayPicture()
{
    const auto* icon = qApp->findChild<QSystemTrayIcon*>();
    return icon ? icon->icon().pixmap(64, 64).toImage() : QImage();
}

QColor TextColour(const char* label)
{
    auto* widget = TopLevel<MainDialog>()->findChild<QLabel*>(QLatin1String(label));
    if (!widget)
        return QColor();
    // Colours from a style sheet enter the palette when the widget is polished; without this the
    // palette could still hold the colours from before.
    widget->ensurePolished();
    return widget->palette().color(QPalette::WindowText);
}

QColor Background()
{
    MainDialog* window = TopLevel<MainDialog>();
    window->ensurePolished();
    return window->palette().color(QPalette::Window);
}

}

// One application object, wired up once from a first run's preferences; each
// test changes preferences through the preferences window, as a user does.
class TestApplySettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the tests, and init() before each test and each data row.
    void initTestCase();
    void init();

    // The tests run in the order declared here. This one comes first because it compares the
    // values set in initTestCase(), which later tests change.
    void storedChoicesHoldFromTheStart();
    void flagsTable_data();
    void flagsTable();
    void flagsFollowTheBoxes_data();
    void flagsFollowTheBoxes();
    void hiddenWindowStaysHidden();
    void styleSwitchReplacesEverySheet();
    void intervalRestartsOnlyWhenChanged();
    void everyChangeEndsWithASample();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // for each row.
    void everyChangeSetsTheLoginItem_data();
    void everyChangeSetsTheLoginItem();
    void refusedLoginItemIsUntickedWithItsReason();
    void autoHideChoiceReachesTheWindow_data();
    void autoHideChoiceReachesTheWindow();
    void glyphBackAtOnceChartAtTheNextSample();
    void menuCommandShowsThePreferences();
};

void TestApplySettings::initTestCase()
{
    QVERIFY(InstallRecordingInterpreter(VmStatReport(QStringLiteral("worked-example"))));
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "echo done"));
    QSettings().clear();
    // The runs here are about what follows them, not the warning before.
    QSettings().setValue(MainWindowKey::NoWarning, true);
    // Written after the clear and before the widgets are made, as these are the choices the first
    // test expects: index 1 for 5 seconds, no title bar, not on top.
    QSettings().setValue(SettingsKey::Stored,
                         QVariantMap{{SettingsKey::UpdateFrequency, 1},
                                     {SettingsKey::NoTitleBar, true},
                                     {SettingsKey::StayOnTop, false}});
    qobject_cast<MyApp*>(qApp)->InitializeWidgets();
    QVERIFY(TopLevel<MainDialog>());
    QVERIFY(TopLevel<DialogPreferences>());
}

void TestApplySettings::init()
{
    // Some tests leave the window hidden, and others check that it stays visible.
    TopLevel<MainDialog>()->setVisible(true);
}

void TestApplySettings::storedChoicesHoldFromTheStart()
{
    // Filling the preferences window at start-up is no change of the user's.
    const qsizetype scripts = RecordedScripts().size();
    DeliverQueuedChanges();
    // A queued change left over from start-up would have been delivered just now and added
    // scripts.
    QCOMPARE(RecordedScripts().size(), scripts);

    const Qt::WindowFlags flags = TopLevel<MainDialog>()->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QTimer* timer = StatsTimer();
    QVERIFY(timer);
    // Index 1 of the frequency list stands for 5000 milliseconds, index 0 for 2000.
    QCOMPARE(timer->interval(), 5000);
}

void TestApplySettings::flagsTable_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("noTitleBar");
    QTest::addColumn<Qt::WindowFlags>("expected");

    QTest::newRow("plain") << false << false << Qt::WindowFlags(Qt::WindowSystemMenuHint);
    QTest::newRow("no title bar") << false << true << (Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    QTest::newRow("on top") << true << false << (Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    QTest::newRow("on top, no title bar")
        << true << true << (Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
}

void TestApplySettings::flagsTable()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    QFETCH(Qt::WindowFlags, expected);
    QCOMPARE(MainWindowFlags(stayOnTop, noTitleBar), expected);
}

void TestApplySettings::flagsFollowTheBoxes_data()
{
    // The same four combinations serve here; the expected column is not read, as the boxes decide
    // only two of the flags.
    flagsTable_data();
}

void TestApplySettings::flagsFollowTheBoxes()
{
    QFETCH(bool, stayOnTop);
    QFETCH(bool, noTitleBar);
    MainDialog* window = TopLevel<MainDialog>();
    window->move(140, 90);
    // Read back after the move and compared at the end: changing window flags makes Qt hide a
    // widget, so the program has to show it again, and in the same place.
    const QPoint position = window->pos();

    QVERIFY(SetBox("checkBoxStayOnTop", stayOnTop));
    QVERIFY(SetBox("checkBoxNoTitleBar", noTitleBar));
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), stayOnTop);
    QCOMPARE(window->windowFlags().testFlag(Qt::FramelessWindowHint), noTitleBar);
    QVERIFY(window->isVisible());
    QCOMPARE(window->pos(), position);
}

void TestApplySettings::hiddenWindowStaysHidden()
{
    MainDialog* window = TopLevel<MainDialog>();
    window->setVisible(false);
    // One box that changes the window flags and one that does not: neither may bring the hidden
    // window back.
    QVERIFY(ToggleBox("checkBoxNoTitleBar"));
    QVERIFY(ToggleBox("checkBoxAutoHide"));
    QVERIFY(!window->isVisible());
}

void TestApplySettings::styleSwitchReplacesEverySheet()
{
    const QColor classicInactive(0, 0, 255);
    const QColor darkInactive(102, 102, 255);
    // Relies on the classic style being in force, as no earlier test touches the style.
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac.qss")));
    QCOMPARE(TextColour("labelInactive"), classicInactive);

    QVERIFY(SetBox("radioButtonStyleDark", true));
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac_dark.qss")));
    // Qt wraps the style of a widget under a style sheet in this internal class, which can only be
    // recognised by its name.
    for (QWidget* window : QApplication::topLevelWidgets())
        QCOMPARE(window->style()->metaObject()->className(), "QStyleSheetStyle");
    QCOMPARE(TextColour("labelInactive"), darkInactive);
    QCOMPARE(TextColour("labelFree"), QColor(0, 255, 0));
    // The dark window is half transparent, 127 of 255; the classic one below is opaque again.
    QCOMPARE(Background().alpha(), 127);
    {
        const QMovie* movie = TopLevel<MainDialog>()->findChild<QMovie*>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), QStringLiteral(":/wait_indicator_dark.gif"));
    }

    // Going back checks that nothing of the dark style stays behind, in colours, transparency or
    // the waiting picture.
    QVERIFY(SetBox("radioButtonStyleClassic", true));
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac.qss")));
    QCOMPARE(TextColour("labelInactive"), classicInactive);
    QCOMPARE(TextColour("labelFree"), QColor(0, 128, 0));
    QCOMPARE(Background().alpha(), 255);
    {
        const QMovie* movie = TopLevel<MainDialog>()->findChild<QMovie*>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), QStringLiteral(":/wait_indicator.gif"));
    }
}

void TestApplySettings::intervalRestartsOnlyWhenChanged()
{
    QTimer* timer = StatsTimer();
    QVERIFY(timer);
    // Starts from 2 seconds, so that the choice of 5 seconds below is a real change whatever was
    // set before.
    QVERIFY(ChooseFrequency(0));
    QCOMPARE(timer->interval(), 2000);

    QVERIFY(ChooseFrequency(1));
    QCOMPARE(timer->interval(), 5000);
    QVERIFY(timer->isActive());
    // Beyond what a running 2-second timer could have left.
    QVERIFY(timer->remainingTime() > 2000);

    // Lets the 5-second timer run down to about 4700 milliseconds. A restart by either change
    // below would put it back near 5000, above the value kept here.
    QTest::qWait(300);
    const int remaining = timer->remainingTime();
    QVERIFY(ToggleBox("checkBoxAutoHide"));
    QVERIFY(ChooseFrequency(1));
    QVERIFY(timer->remainingTime() <= remaining);

    QVERIFY(ChooseFrequency(0));
    QCOMPARE(timer->interval(), 2000);
}

void TestApplySettings::everyChangeEndsWithASample()
{
    // Only scripts past this count belong to the change made below.
    const qsizetype before = RecordedScripts().size();
    auto* threshold = Control<QAbstractSpinBox>("doubleSpinBoxThreshold");
    QVERIFY(threshold);
    threshold->stepUp();
    DeliverQueuedChanges();
    const QStringList scripts = RecordedScripts().mid(before);
    QVERIFY(!scripts.isEmpty());
    // Only the last script is compared, since a change also sends one for the login item before
    // the sample.
    QCOMPARE(scripts.last(), Sample);
}

void TestApplySettings::everyChangeSetsTheLoginItem_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("autoLaunch");

    // The order of the rows matters. The first finds the box unticked and ticks it, the second
    // leaves it ticked, and so the toggle in the third unticks it.
    QTest::newRow("login item ticked") << "checkBoxAutoLaunch" << true;
    QTest::newRow("another box, login item on") << "checkBoxHideAtStartUp" << true;
    QTest::newRow("login item unticked") << "checkBoxAutoLaunch" << false;
    QTest::newRow("another box, login item off") << "checkBoxHideAtStartUp" << false;
}

void TestApplySettings::everyChangeSetsTheLoginItem()
{
    QFETCH(QString, box);
    QFETCH(bool, autoLaunch);
    // Set before the scripts are counted, so that a change made here does not add to the two
    // expected below.
    if (box != QLatin1String("checkBoxAutoLaunch"))
        QVERIFY(SetBox("checkBoxAutoLaunch", autoLaunch));
    const qsizetype before = RecordedScripts().size();
    // For the rows about the login item itself, the toggle has to end at the expected state, which
    // the next line checks.
    QVERIFY(ToggleBox(qPrintable(box)));
    QCOMPARE(Control<QCheckBox>("checkBoxAutoLaunch")->isChecked(), autoLaunch);

    const QStringList scripts = RecordedScripts().mid(before);
    // One script sets the login item and one takes the sample, in this order, even when the box
    // changed has nothing to do with the login item.
    QCOMPARE(scripts.size(), 2);
    QVERIFY2(
        scripts.first().contains(autoLaunch ? QLatin1String("make login item") : QLatin1String("delete login item")),
        qPrintable(scripts.first()));
    QCOMPARE(scripts.last(), Sample);
}

void TestApplySettings::refusedLoginItemIsUntickedWithItsReason()
{
    // Unticked first, so that ticking it below is a change and asks for the login item.
    QVERIFY(SetBox("checkBoxAutoLaunch", false));
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"),
                               "case \"$(cat)\" in *'make login item'*)\n"
                               "  echo \"0:115: execution error: The login item cannot be made: the path holds '='. "
                               "(-10000)\" >&2; exit 1;;\n"
                               "*vm_stat*) "
                                   + PrintVmStatReport(QStringLiteral("worked-example")) + ";;\nesac"));
    QVERIFY(SetBox("checkBoxAutoLaunch", true));
    // The recording one comes back before the checks, so a failed check cannot leave the refusing
    // one to later tests. Its record starts empty.
    QVERIFY(InstallRecordingInterpreter(VmStatReport(QStringLiteral("worked-example"))));

    // The box was ticked by the click, so the program itself must have taken the tick back.
    QVERIFY(!Control<QCheckBox>("checkBoxAutoLaunch")->isChecked());
    const QList<QMessageBox*> boxes = TopLevel<DialogPreferences>()->findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    QVERIFY(box->isVisible());
    // A modal box would keep the user from the other windows until it is closed.
    QVERIFY(!box->isModal());
    QCOMPARE(box->text(), QStringLiteral("Kestrova could not be added to your login items."));
    // Only the reason is shown: the leading "0:115: execution error: " and the closing "(-10000)"
    // are gone.
    QCOMPARE(box->informativeText(), QStringLiteral("The login item cannot be made: the path holds '='."));
    box->close();
    // Deferred deletions are not among the calls DeliverQueuedChanges() sends, so they are
    // delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Unticked, the next change asks for no login item again.
    const qsizetype before = RecordedScripts().size();
    QVERIFY(ToggleBox("checkBoxHideAtStartUp"));
    const QStringList scripts = RecordedScripts().mid(before);
    // Exactly two again: a second try at making the login item would show up as a further script
    // or as the wrong first one.
    QCOMPARE(scripts.size(), 2);
    QVERIFY2(scripts.first().contains(QLatin1String("delete login item")), qPrintable(scripts.first()));
}

void TestApplySettings::autoHideChoiceReachesTheWindow_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestApplySettings::autoHideChoiceReachesTheWindow()
{
    QFETCH(bool, autoHide);
    QVERIFY(SetBox("checkBoxAutoHide", autoHide));
    // Handed over again with any other change.
    auto* threshold = Control<QAbstractSpinBox>("doubleSpinBoxThreshold");
    QVERIFY(threshold);
    threshold->stepUp();
    DeliverQueuedChanges();

    MainDialog* window = TopLevel<MainDialog>();
    // Earlier runs may have been counted already, so the test waits for one more than this, not
    // for a fixed number.
    const int runs = QSettings().value(RunCounterKey::ExecCount, 0).toInt();
    window->OnFreeMem();
    // The run goes on after the call returns. The wait keeps the event loop going, and the time
    // allowed for hiding starts only once the run is counted.
    QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(RunCounterKey::ExecCount, 0).toInt(), runs + 1, 10000);
    if (autoHide) {
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    } else {
        // Absence has no moment to wait for: well past the hiding time.
        QTest::qWait(1500);
        QVERIFY(window->isVisible());
    }
}

void TestApplySettings::glyphBackAtOnceChartAtTheNextSample()
{
    // Taken at the size TrayPicture() uses, so the two images can be compared directly.
    const QImage glyph = GlyphIcon().pixmap(64, 64).toImage();
    // Colour comes first, because the chart's size depends on it: 64 pixels in colour, 32 in one
    // colour.
    QVERIFY(SetBox("checkBoxMonoColor", false));
    QVERIFY(SetBox("checkBoxPieChartIcon", true));
    QCOMPARE(TrayPicture().size(), QSize(64, 64));

    QVERIFY(SetBox("checkBoxPieChartIcon", false));
    QCOMPARE(TrayPicture(), glyph);
    // One more sample with the chart switched off must not draw it over the glyph.
    TopLevel<MainDialog>()->UpdateStats(false);
    QCOMPARE(TrayPicture(), glyph);

    QVERIFY(SetBox("checkBoxPieChartIcon", true));
    QCOMPARE(TrayPicture().size(), QSize(64, 64));
    QVERIFY(SetBox("checkBoxMonoColor", true));
    // An icon never gives a picture larger than it holds, so asking for 64 and getting 32 shows
    // that the smaller chart is in place.
    QCOMPARE(TrayPicture().size(), QSize(32, 32));
    QVERIFY(SetBox("checkBoxPieChartIcon", false));
    QCOMPARE(TrayPicture(), glyph);
}

void TestApplySettings::menuCommandShowsThePreferences()
{
    auto* preferences = TopLevel<DialogPreferences>();
    // Hidden first, so that only the command can be what shows it.
    preferences->setVisible(false);
    QAction* command = nullptr;
    // The command is looked for by its text among the actions that belong directly to the
    // application.
    for (QAction* action : qApp->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->text() == QLatin1String("Kestrova Preferences..."))
            command = action;
    }
    QVERIFY(command);
    command->trigger();
    QVERIFY(preferences->isVisible());
    QVERIFY(preferences->close());
    QVERIFY(!preferences->isVisible());
    // Closing must only hide the window: the helpers look it up again each time and need it to
    // exist.
    QCOMPARE(TopLevel<DialogPreferences>(), preferences);
}

int main(int argc, char** argv)
{
    // A plain QObject may exist before the application object, but widgets may not; they are made
    // in initTestCase(), once RunInsideMyApp() has set up the application.
    TestApplySettings test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_applysettings.moc"
