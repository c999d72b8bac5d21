// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "RunningApp.h"
#include "VmStatReport.h"
#include "app/MyApp.h"
#include "app/Reminder.h"
#include "dialogs/DialogPreferences.h"
#include "dialogs/DialogReminder.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The type is qint64 so that products such as 64 * GiB, which is 2^36, do not overflow int.
// Thresholds are given in the same unit: 1.0 stands for 1073741824 bytes.
constexpr qint64 GiB = 1024LL * 1024 * 1024;

// The program's own samples find nothing inactive, so only the samples that
// a test hands over can ask.
const QString Report = QStringLiteral("no-inactive");

SettingsMap Reminding(const QVariant& threshold)
{
    return {{SettingsKey::Remind, true}, {SettingsKey::RemindThreshold, threshold}};
}

// The two figures are independent: the byte count decides whether the reminder is due, while the
// text is only quoted in the message. Tests that look at visibility alone leave the text out.
StatsMap Inactive(qint64 bytes, const QString& shown = QString())
{
    return {{StatsKey::Inactive, bytes}, {StatsKey::FormattedInactive, shown}};
}

// The cast gives null unless the application object really is a MyApp, which is why this program
// has its own main.
MyApp* App()
{
    return qobject_cast<MyApp*>(qApp);
}

// Hands the figures over as the main window hands over each sample.
void Sample(const StatsMap& stats)
{
    // The tests look at the reminder directly after this call, without waiting, so the decision to
    // ask has to be taken inside UpdateMenu.
    App()->UpdateMenu(stats);
}

DialogReminder* Reminder()
{
    return TopLevel<DialogReminder>();
}

// Gives null when no child of the preferences window has both this object name and the type T. The
// window itself has to exist already, so this works only after InitializeWidgets.
template <typename T> T* Preference(const char* name)
{
    return TopLevel<DialogPreferences>()->findChild<T*>(QLatin1String(name));
}

// Each of these says whether the window had the control, for the test to
// fail at its own line rather than crash.
bool SetThreshold(double gigabytes)
{
    auto* threshold = Preference<QDoubleSpinBox>("doubleSpinBoxThreshold");
    if (!threshold)
        return false;
    threshold->setValue(gigabytes);
    // Without this step a sample handed over next could still be judged by the previous threshold.
    DeliverQueuedChanges();
    return true;
}

bool Answer(const char* button)
{
    auto* answer = Reminder()->findChild<QPushButton*>(QLatin1String(button));
    if (answer)
        answer->click();
    // The pointer turns into true when the button was found, which says nothing about what the
    // click brought about. Callers check that themselves.
    return answer;
}

// Empty when the reminder has no message label.
QString Message()
{
    const auto* message = Reminder()->findChild<QLabel*>(QStringLiteral("labelMessage"));
    return message ? message->text() : QString();
}

// Found by its name, not by the interval under test.
QTimer* SnoozeTimer()
{
    // Only a timer whose parent is the application object itself is found, not one of the same
    // name deeper down.
    return qApp->findChild<QTimer*>(QStringLiteral("timerSnooze"), Qt::FindDirectChildrenOnly);
}

// Counts Show events of the object it is installed on, which tells a dialog that stayed open from
// one that was hidden and shown again. isVisible() is true in both cases.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // The base class returns false, so the watched dialog still receives the event.
        return QObject::eventFilter(watched, event);
    }
};

}

// The pure test and question, then the reminder in one wired-up application
// object whose windows are all hidden, with the reminder on at 1.00 GB.
class TestReminder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void due_data();
    void due();
    void messageCarriesTheFigureAsShown();

    void asksPastTheThreshold_data();
    void asksPastTheThreshold();
    void silentWhileAWindowIsVisible_data();
    void silentWhileAWindowIsVisible();
    void openDialogFollowsEachSample();
    void noSnoozesForFiveMinutes_data();
    void noSnoozesForFiveMinutes();
    void doNotRemindUnchecksTheBoxAtOnce();
    void yesShowsTheWindowAndFrees();
};

// The fake programs and the settings have to be in place before InitializeWidgets, so that nothing
// the application does from then on meets the real tools or leftover settings.
void TestReminder::initTestCase()
{
    QVERIFY(InstallRecordingInterpreter(VmStatReport(Report)));
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "echo done"));
    QSettings().clear();
    QSettings().setValue(MainWindowKey::NoWarning, true);
    App()->InitializeWidgets();
    QVERIFY(Reminder());
    QVERIFY(!Reminder()->isVisible());
}

// Runs before each test function and each data row, undoing what the last one left: a visible
// window would silence the reminder, a snooze would hold it back, and "do not remind" leaves the
// box unchecked. The box is clicked only when it is off, as a click on a checked box would turn
// the reminder off.
void TestReminder::init()
{
    TopLevel<MainDialog>()->setVisible(false);
    TopLevel<DialogPreferences>()->setVisible(false);
    Reminder()->setVisible(false);
    App()->ResetReminder();
    auto* remind = Preference<QCheckBox>("checkBoxRemind");
    if (!remind->isChecked())
        remind->click();
    QVERIFY(SetThreshold(1.0));
}

void TestReminder::due_data()
{
    QTest::addColumn<SettingsMap>("settings");
    QTest::addColumn<StatsMap>("stats");
    QTest::addColumn<bool>("expected");

    // The comparison is strict: 1073741824 bytes against 1.0 is not due, 1073741825 is.
    QTest::newRow("exactly the threshold") << Reminding(1.0) << Inactive(GiB) << false;
    QTest::newRow("one byte over") << Reminding(1.0) << Inactive(GiB + 1) << true;
    // 5 * GiB / 2 is exactly 2.5 GiB, 2684354560 bytes, with nothing lost in the integer division.
    // A threshold cut down to whole gigabytes would make this row due.
    QTest::newRow("fractional threshold, just under") << Reminding(2.5) << Inactive(5 * GiB / 2) << false;
    QTest::newRow("fractional threshold, just over") << Reminding(2.5) << Inactive(5 * GiB / 2 + 1) << true;
    QTest::newRow("threshold 0, one byte") << Reminding(0.0) << Inactive(1) << true;
    QTest::newRow("threshold 0, nothing inactive") << Reminding(0.0) << Inactive(0) << false;
    // A missing figure has to count as not due even at threshold 0, where a single byte would be
    // enough.
    QTest::newRow("no figure read yet") << Reminding(0.0) << StatsMap() << false;
    QTest::newRow("reminder off") << SettingsMap{{SettingsKey::Remind, false}, {SettingsKey::RemindThreshold, 0.0}}
                                  << Inactive(64 * GiB) << false;
    QTest::newRow("no preferences") << SettingsMap() << Inactive(64 * GiB) << false;
    QTest::newRow("past the largest threshold") << Reminding(99.99) << Inactive(100 * GiB) << true;
}

void TestReminder::due()
{
    QFETCH(SettingsMap, settings);
    QFETCH(StatsMap, stats);
    QFETCH(bool, expected);
    QCOMPARE(ReminderDue(settings, stats), expected);
}

void TestReminder::messageCarriesTheFigureAsShown()
{
    // The byte count is 0 on purpose: the message must quote the formatted text and not work out a
    // figure of its own.
    QCOMPARE(ReminderMessage(Inactive(0, QStringLiteral("1.14 GB"))),
             QStringLiteral("Your inactive memory has reached 1.14 GB. Do you want to free memory now?"));
    // A figure that itself looks like a placeholder is not expanded again.
    QCOMPARE(ReminderMessage(Inactive(0, QStringLiteral("%1"))),
             QStringLiteral("Your inactive memory has reached %1. Do you want to free memory now?"));
}

void TestReminder::asksPastTheThreshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<qint64>("inactive");
    QTest::addColumn<bool>("asks");

    QTest::newRow("exactly 1 GiB") << 1.0 << GiB << false;
    QTest::newRow("one byte more") << 1.0 << GiB + 1 << true;
    // The column holds qint64 and Qt Test insists on the exact type, so a plain int literal would
    // not do.
    QTest::newRow("threshold 0.00, one page") << 0.0 << qint64(4096) << true;
    QTest::newRow("threshold 0.00, nothing") << 0.0 << qint64(0) << false;
}

void TestReminder::asksPastTheThreshold()
{
    QFETCH(double, threshold);
    QFETCH(qint64, inactive);
    QFETCH(bool, asks);
    // Replaces the 1.00 GB that init() has set.
    QVERIFY(SetThreshold(threshold));
    Sample(Inactive(inactive, QStringLiteral("some")));
    QCOMPARE(Reminder()->isVisible(), asks);
}

void TestReminder::silentWhileAWindowIsVisible_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("main window") << "MainDialog";
    QTest::newRow("preferences window") << "DialogPreferences";
}

void TestReminder::silentWhileAWindowIsVisible()
{
    QFETCH(QString, windowClass);
    // The two dialog pointers have no common type for the conditional operator, so one branch is
    // cast to QWidget* and the other converts to it.
    QWidget* window = windowClass == QLatin1String("MainDialog") ? static_cast<QWidget*>(TopLevel<MainDialog>())
                                                                 : TopLevel<DialogPreferences>();
    window->setVisible(true);
    Sample(Inactive(8 * GiB));
    QVERIFY(!Reminder()->isVisible());
    window->setVisible(false);
    // The same figure asks now, so the sample passed over while the window was visible has not
    // started a snooze.
    Sample(Inactive(8 * GiB));
    QVERIFY(Reminder()->isVisible());
}

void TestReminder::openDialogFollowsEachSample()
{
    Sample(Inactive(2 * GiB, QStringLiteral("2.00 GB")));
    QVERIFY(Reminder()->isVisible());
    QCOMPARE(Message(), QStringLiteral("Your inactive memory has reached 2.00 GB. Do you want to free memory now?"));

    ShowCounter counter;
    // Installed only after the first sample has opened the dialog, so that opening is not counted
    // and the expected number of shows is 0.
    Reminder()->installEventFilter(&counter);
    Sample(Inactive(3 * GiB, QStringLiteral("3.00 GB")));
    QVERIFY(Message().contains(QLatin1String("3.00 GB")));
    Sample(Inactive(GiB / 2, QStringLiteral("512.0 MB")));
    QVERIFY2(Message().contains(QLatin1String("3.00 GB")), "a figure below the threshold asks nothing");
    QVERIFY(Reminder()->isVisible());
    QCOMPARE(counter.shows, 0);
}

void TestReminder::noSnoozesForFiveMinutes_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("No") << false;
    QTest::newRow("Escape") << true;
}

void TestReminder::noSnoozesForFiveMinutes()
{
    QFETCH(bool, byEscape);
    Sample(Inactive(2 * GiB));
    QVERIFY(Reminder()->isVisible());
    if (byEscape)
        QTest::keyClick(Reminder(), Qt::Key_Escape);
    else
        QVERIFY(Answer("pushButtonNo"));
    QVERIFY(!Reminder()->isVisible());

    QTimer* snooze = SnoozeTimer();
    QVERIFY(snooze);
    // That is 300000 milliseconds.
    QCOMPARE(snooze->interval(), 5 * 60 * 1000);
    QVERIFY(snooze->isActive());
    QVERIFY(snooze->isSingleShot());
    Sample(Inactive(4 * GiB));
    QVERIFY(!Reminder()->isVisible());

    // The five minutes are up.
    QVERIFY(QMetaObject::invokeMethod(snooze, "timeout"));
    // Invoking the signal runs what is connected to it but does not stop the timer, so this sample
    // gets through only if the snooze ends in response to the signal.
    Sample(Inactive(4 * GiB));
    QVERIFY(Reminder()->isVisible());
}

void TestReminder::doNotRemindUnchecksTheBoxAtOnce()
{
    // Created after init(), whose own changes to the box and the threshold are therefore not
    // counted.
    QSignalSpy changes(TopLevel<DialogPreferences>(), &DialogPreferences::SettingChanged);
    Sample(Inactive(2 * GiB));
    QVERIFY(Reminder()->isVisible());
    QVERIFY(Answer("pushButtonNoRemind"));
    QVERIFY(!Reminder()->isVisible());
    const auto* remind = Preference<QCheckBox>("checkBoxRemind");
    const auto* threshold = Preference<QDoubleSpinBox>("doubleSpinBoxThreshold");
    QVERIFY(remind);
    QVERIFY(threshold);
    QVERIFY(!remind->isChecked());
    QVERIFY(!threshold->isEnabled());
    // The box was unchecked without SettingChanged being emitted, so code that listens to that
    // signal alone does not hear of this answer.
    QCOMPARE(changes.count(), 0);
    QVERIFY(!TopLevel<MainDialog>()->isVisible());

    Sample(Inactive(64 * GiB));
    QVERIFY(!Reminder()->isVisible());
}

void TestReminder::yesShowsTheWindowAndFrees()
{
    Sample(Inactive(2 * GiB));
    QVERIFY(Reminder()->isVisible());
    // Read before the click, since the answer starts the run that raises the count.
    const int runs = QSettings().value(RunCounterKey::ExecCount, 0).toInt();
    QVERIFY(Answer("pushButtonYes"));
    QVERIFY(!Reminder()->isVisible());
    QVERIFY(TopLevel<MainDialog>()->isVisible());
    // The run goes on after the click has returned, so the count is polled for up to ten seconds.
    // It has to rise by exactly one.
    QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(RunCounterKey::ExecCount, 0).toInt(), runs + 1, 10000);

    // While the window shows the run, the reminder keeps quiet.
    Sample(Inactive(8 * GiB));
    QVERIFY(!Reminder()->isVisible());
}

int main(int argc, char** argv)
{
    TestReminder test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_reminder.moc"
