// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "ModalWatcher.h"
#include "RunningApp.h"
#include "ToolProbe.h"
#include "VmStatReport.h"
#include "app/MyApp.h"
#include "freeing/RunCounterKeys.h"
#include "mainwindow/MainDialog.h"
#include "settings/SettingsKeys.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads through a fresh QSettings on each call, so a polling check sees what the program has
// stored since. A missing key counts as 0, as after the clearing in initTestCase.
qlonglong EndedRuns()
{
    return QSettings().value(RunCounterKey::ExecCount, 0).toLongLong();
}

}

// The application's free-memory command, as the menu and the reminder give
// it, in a program wired up with its window hidden at start.
class TestFreeMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandShowsTheWindowAndFrees();
    // Relies on running after commandShowsTheWindowAndFrees: the 2 it expects at its end includes
    // that test's run.
    void commandDuringARunLeavesItAlone();

private:
    QTemporaryDir scratch;
    QString arguments;
    MyApp* app = nullptr;
};

void TestFreeMemory::initTestCase()
{
    app = qobject_cast<MyApp*>(qApp);
    arguments = scratch.filePath(QStringLiteral("arguments"));
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("few-pages"))));
    // Cleared before the widgets are set up, as a run count left from earlier would upset the
    // exact counts below.
    QSettings().clear();
    QSettings().setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::HideAtStartUp, true}});
    app->InitializeWidgets();
    QVERIFY(TopLevel<MainDialog>());
    QVERIFY(TopLevel<MainDialog>()->isHidden());
}

void TestFreeMemory::commandShowsTheWindowAndFrees()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "echo \"$1\" >> '" + arguments.toUtf8() + "'; echo done"));
    // Has to exist before the command is given: the warning comes up and is answered within
    // OnFreeMemory.
    ModalWatcher watcher([](QWidget* warning) { return PressButton(warning, QMessageBox::Ok); });

    app->OnFreeMemory();
    QVERIFY(TopLevel<MainDialog>()->isVisible());
    QCOMPARE(watcher.shown, QStringList{QStringLiteral("Kestrova")});
    QCOMPARE(watcher.unanswered, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, 10000);
    // The fake tool appends, so a second run would add a second line and fail this.
    QCOMPARE(ReadWhenThere(arguments), QByteArray("117145600\n"));
    const auto* result = TopLevel<MainDialog>()->findChild<QWidget*>(QStringLiteral("widgetResult"));
    QVERIFY(result);
    QVERIFY(!result->isHidden());
}

void TestFreeMemory::commandDuringARunLeavesItAlone()
{
    // With the first test's line still there, the wait for a non-empty file would be over before
    // this run had begun.
    QFile::remove(arguments);
    // Writes its line before it sleeps, so the file tells that the run is under way. The exec puts
    // sleep in the shell's place, leaving one process to end.
    QVERIFY(
        InstallFakeProgram(QStringLiteral("tarnwell"), "echo \"$1\" >> '" + arguments.toUtf8() + "'; exec sleep 60"));
    TopLevel<MainDialog>()->hide();

    app->OnFreeMemory();
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(arguments).isEmpty(), 10000);
    TopLevel<MainDialog>()->hide();
    app->OnFreeMemory();
    QVERIFY(TopLevel<MainDialog>()->isVisible());
    // Gives a wrongly started second tool time to add its line.
    QTest::qWait(300);
    QCOMPARE(ReadWhenThere(arguments), QByteArray("117145600\n"));
    // Called by name, which yields false if there is no such invokable method. The aborted run
    // counts as ended too.
    QVERIFY(QMetaObject::invokeMethod(TopLevel<MainDialog>(), "Abort"));
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, 10000);
}

int main(int argc, char** argv)
{
    TestFreeMemory test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_freememory.moc"
