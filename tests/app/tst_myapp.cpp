// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "RunningApp.h"
#include "VmStatReport.h"
#include "app/MyApp.h"
#include "mainwindow/MainDialog.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMovie>
#include <QSettings>
#include <QTest>

namespace {

// A missing resource is a text no style sheet equals: empty, it would
// equal the empty sheet of a program that installed none.
QString ResourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll())
                                          : QStringLiteral("<no resource %1>").arg(path);
}

}

// Runs inside one application object that has been wired up once, with a
// dark style stored, as a user's program would start.
class TestMyApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuEntriesShowTheFirstSample();
    void storedStyleIsInstalledAtStartUp();
    void switchingStyleReplacesTheWholeSheet();
    void windowsCarryTheProgramIcon();
    void anyMessageShowsTheMainWindow();
    void platformCloseRequestEndsTheEventLoop();
};

void TestMyApp::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("worked-example"))));
    QSettings().clear();
    QSettings().setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::WindowStyle, 1}});
    qobject_cast<MyApp*>(qApp)->InitializeWidgets();
    QVERIFY(TopLevel<MainDialog>());
    QVERIFY(TopLevel<MainDialog>()->isVisible());
}

void TestMyApp::menuEntriesShowTheFirstSample()
{
    QStringList texts;
    for (const QAction* action : qApp->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        // The menu's commands are the application's actions too.
        if (!action->text().contains(QLatin1Char(':')))
            continue;
        QVERIFY(!action->icon().isNull());
        texts << action->text();
    }
    texts.sort();
    // With pages of 4096 bytes, free is (250000 + 20000 speculative) * 4096 = 1105920000 bytes, or
    // 1.03 GB of 1024^3 bytes each. Wired is 75000 * 4096 = 307200000 bytes, or 293.0 MB. Sorting
    // makes the order of the actions irrelevant.
    QCOMPARE(texts, (QStringList{"Active: 1.53 GB", "Free: 1.03 GB", "Inactive: 1.14 GB", "Wired: 293.0 MB"}));
}

void TestMyApp::storedStyleIsInstalledAtStartUp()
{
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac_dark.qss")));
    {
        const QMovie* movie = TopLevel<MainDialog>()->findChild<QMovie*>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), QStringLiteral(":/wait_indicator_dark.gif"));
    }
}

void TestMyApp::switchingStyleReplacesTheWholeSheet()
{
    auto* app = qobject_cast<MyApp*>(qApp);
    app->SetStyle(0);
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac.qss")));
    QVERIFY(!qApp->styleSheet().contains(QLatin1String("background-color")));
    {
        const QMovie* movie = TopLevel<MainDialog>()->findChild<QMovie*>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), QStringLiteral(":/wait_indicator.gif"));
    }
    app->SetStyle(7);
    QCOMPARE(qApp->styleSheet(), ResourceText(QStringLiteral(":/mac_dark.qss")));
}

void TestMyApp::windowsCarryTheProgramIcon()
{
    // Told once the main window's first picture is on its way.
    QTRY_VERIFY(!qApp->windowIcon().isNull());
    const QIcon icon = qApp->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 22, 24, 32, 48, 64, 96})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    QCOMPARE(TopLevel<MainDialog>()->windowIcon().cacheKey(), icon.cacheKey());
}

void TestMyApp::anyMessageShowsTheMainWindow()
{
    auto* app = qobject_cast<MyApp*>(qApp);
    for (const QString& message : {QStringLiteral("wake up!"), QStringLiteral("-q"), QStringLiteral("two words")}) {
        TopLevel<MainDialog>()->hide();
        emit app->messageReceived(message);
        QVERIFY2(TopLevel<MainDialog>()->isVisible(), qPrintable(message));
    }
}

// A Close sent to the application object is how the platform asks the
// application as a whole to quit; Qt itself lets it pass.
void TestMyApp::platformCloseRequestEndsTheEventLoop()
{
    QCOMPARE(ExecUntilQuit([] {
                 // sendEvent() delivers at once and does not take ownership, so the event can live
                 // on the stack.
                 QEvent request(QEvent::Close);
                 QCoreApplication::sendEvent(qApp, &request);
             }),
             0);
}

int main(int argc, char** argv)
{
    TestMyApp test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_myapp.moc"
