// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "ModalWatcher.h"
#include "ToolProbe.h"
#include "VmStatReport.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// The watcher lists the windows it saw by title, so this is what a shown request looks like in
// watcher->shown.
const QString FeedbackTitle = QStringLiteral("Feedback");
// A counter at this value has no room for one more: it must stay where it is, as an overflow would
// make it negative and fall below the threshold.
constexpr qlonglong Largest = std::numeric_limits<qlonglong>::max();

// Reads through a new QSettings object on each call, so polling sees what the window has stored
// since. A missing key counts as 0.
qlonglong Stored(const QString& key)
{
    return QSettings().value(key, 0).toLongLong();
}

}

// The run counters and the one-time request for feedback, on the real
// display, where the store page is opened through xdg-open.
class TestFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startCount_data();
    void startCount();
    void runCount_data();
    void runCount();
    void requestIsMadeOnce_data();
    void requestIsMadeOnce();
    void requestShowingAlreadyCounts();
    void okOpensTheStorePage();

private:
    QTemporaryDir scratch;
    // The file that the fake xdg-open writes. It exists only if an address was opened since init()
    // removed it.
    QString opened;
    // What the box showed when it came, and the stored flag at that moment.
    QString text;
    // Tells whether the request was recorded before the user answered, and not just afterwards.
    bool flagWhenShown = false;
    // Read when a box comes, so a test may set it at any time before that.
    int answer = QMessageBox::Cancel;
    // Held by pointer so that init() makes a fresh one for each test and a test can put its own in
    // place.
    std::unique_ptr<ModalWatcher> watcher;
};

void TestFeedback::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Both names are set before the first QSettings object, because its default constructor takes
    // the store from them.
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("worked-example"))));
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "echo done"));

    // The platform hands web addresses to xdg-open, found on the PATH.
    opened = scratch.filePath(QStringLiteral("opened"));
    QFile opener(scratch.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script writes its arguments without a newline at the end, so the file can be compared
    // with the address as it stands.
    opener.write("#!/bin/sh\nprintf '%s' \"$*\" > '" + opened.toUtf8() + "'\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Placed first on the PATH, so the fake is found before a real xdg-open.
    qputenv("PATH", QFile::encodeName(scratch.path()) + ':' + qgetenv("PATH"));
}

void TestFeedback::init()
{
    QSettings().clear();
    // Set after the clearing, which would wipe it. With it, a freeing run starts without the
    // warning, so the watcher has just the feedback box to answer.
    QSettings().setValue(MainWindowKey::NoWarning, true);
    QFile::remove(opened);
    text.clear();
    flagWhenShown = false;
    answer = QMessageBox::Cancel;
    watcher = std::make_unique<ModalWatcher>([this](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            text = box->text();
            // Taken while the box is open. requestIsMadeOnce() checks it to prove that the flag
            // does not wait for the answer.
            flagWhenShown = QSettings().value(RunCounterKey::Feedback).toBool();
        }
        return PressButton(window, answer);
    });
}

// The request is due from the 17th start: a stored 16 becomes 17 and asks, a stored 15 becomes 16
// and does not. The 32-bit row goes one past 2147483647, and a negative count simply goes up by
// one.
void TestFeedback::startCount_data()
{
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<qlonglong>("after");
    QTest::addColumn<bool>("asked");

    QTest::newRow("16th start") << 15LL << 16LL << false;
    QTest::newRow("17th start") << 16LL << 17LL << true;
    QTest::newRow("past 32 bits") << 2147483647LL << 2147483648LL << true;
    QTest::newRow("at the largest count") << Largest << Largest << true;
    QTest::newRow("damaged count") << -3LL << -2LL << false;
}

void TestFeedback::startCount()
{
    QFETCH(qlonglong, stored);
    QFETCH(qlonglong, after);
    QFETCH(bool, asked);
    QSettings().setValue(RunCounterKey::StartCount, stored);

    // Making the window is what counts a start; the new value is polled for, as it need not be
    // there at once.
    MainDialog window;
    QTRY_COMPARE(Stored(RunCounterKey::StartCount), after);
    if (asked) {
        QTRY_COMPARE_WITH_TIMEOUT(watcher->shown, QStringList{FeedbackTitle}, 10000);
        QCOMPARE(watcher->unanswered, QStringList());
    } else {
        // That no box comes can be seen only by waiting for a while and finding the list still
        // empty.
        QTest::qWait(2500);
        QCOMPARE(watcher->shown, QStringList());
    }
    // The flag must be stored exactly when the request was made, or a later start could not ask
    // any more.
    QCOMPARE(QSettings().value(RunCounterKey::Feedback, false).toBool(), asked);
}

// For runs the request is due from the 22nd: a stored 21 becomes 22 and asks, a stored 20 becomes
// 21 and does not.
void TestFeedback::runCount_data()
{
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<qlonglong>("after");
    QTest::addColumn<bool>("asked");

    QTest::newRow("21st run") << 20LL << 21LL << false;
    QTest::newRow("22nd run") << 21LL << 22LL << true;
    QTest::newRow("past 32 bits") << 2147483647LL << 2147483648LL << true;
    QTest::newRow("at the largest count") << Largest << Largest << true;
}

void TestFeedback::runCount()
{
    QFETCH(qlonglong, stored);
    QFETCH(qlonglong, after);
    QFETCH(bool, asked);
    QSettings().setValue(RunCounterKey::ExecCount, stored);

    // This start is counted as well, but from cleared settings it is the first, far below 17, so a
    // box can come only from the run count.
    MainDialog window;
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(Stored(RunCounterKey::ExecCount), after, 10000);
    if (asked) {
        QTRY_COMPARE_WITH_TIMEOUT(watcher->shown, QStringList{FeedbackTitle}, 10000);
        QCOMPARE(watcher->unanswered, QStringList());
    } else {
        QTest::qWait(1500);
        QCOMPARE(watcher->shown, QStringList());
    }
}

void TestFeedback::requestIsMadeOnce_data()
{
    QTest::addColumn<int>("button");

    QTest::newRow("OK") << int(QMessageBox::Ok);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

void TestFeedback::requestIsMadeOnce()
{
    QFETCH(int, button);
    answer = button;
    {
        // The inner scope destroys this window before the second one is made, which stands for a
        // restart with the same settings.
        MainDialog window;
        window.RemindFeedback();
        QCOMPARE(watcher->shown, QStringList{FeedbackTitle});
        QCOMPARE(watcher->unanswered, QStringList());
        QVERIFY(flagWhenShown);
        QCOMPARE(text,
                 QStringLiteral("Thank you for using Kestrova. We hope you like it! Would you like to kindly "
                                "leave a feedback for Kestrova? Your feedback will be greatly appreciated."));
        // Must show nothing; the comparison at the end still finds a single title.
        window.RemindFeedback();
    }
    // Nor after a restart past the threshold.
    QSettings().setValue(RunCounterKey::StartCount, 30);
    MainDialog window;
    QTest::qWait(2500);
    QCOMPARE(watcher->shown, QStringList{FeedbackTitle});
    QCOMPARE(Stored(RunCounterKey::StartCount), 31LL);
}

void TestFeedback::requestShowingAlreadyCounts()
{
    MainDialog window;
    bool secondShowedNothing = false;
    // What the box offered, looked at while it shows and compared once it
    // has been answered.
    bool isMessageBox = false;
    QMessageBox::StandardButtons buttons;
    bool okIsTheDefault = false;
    bool hasItsSign = false;
    watcher = std::make_unique<ModalWatcher>([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            isMessageBox = true;
            buttons = message->standardButtons();
            // The first test keeps a box with neither a default nor an OK button from passing,
            // since two null pointers would compare equal.
            okIsTheDefault = message->defaultButton() && message->defaultButton() == message->button(QMessageBox::Ok);
            hasItsSign = !message->iconPixmap().isNull();
        }
        // Another scheduled request comes while this one shows.
        window.RemindFeedback();
        // A second box would have become the active modal widget. The first one still being active
        // means that the nested request returned without showing anything.
        secondShowedNothing = QApplication::activeModalWidget() == box;
        return PressButton(box, QMessageBox::Cancel);
    });
    window.RemindFeedback();
    QCOMPARE(watcher->shown, QStringList{FeedbackTitle});
    QCOMPARE(watcher->unanswered, QStringList());
    QVERIFY(isMessageBox);
    QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(okIsTheDefault);
    QVERIFY(hasItsSign);
    QVERIFY(secondShowedNothing);
    // Cancel must not open the page, so the fake xdg-open has written nothing.
    QVERIFY(!QFile::exists(opened));
}

void TestFeedback::okOpensTheStorePage()
{
    answer = QMessageBox::Ok;
    MainDialog window;
    window.RemindFeedback();
    // xdg-open runs as a process of its own, so its file may appear some time after the box is
    // answered.
    QTRY_COMPARE_WITH_TIMEOUT(ReadWhenThere(opened), QByteArray(KESTROVA_STORE_URL), 10000);
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
