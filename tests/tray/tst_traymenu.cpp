// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "RunningApp.h"
#include "VmStatReport.h"
#include "app/MyApp.h"
#include "dialogs/DialogAbout.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/WindowContextMenu.h"
#include "settings/SettingsKeys.h"
#include "tray/TrayIconPicture.h"
#include "tray/TrayMenu.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Looks among the application object's descendants afresh on each call, so no pointer is kept
// between tests. The result is null while no icon exists there.
QSystemTrayIcon* SystemTrayIcon()
{
    return qApp->findChild<QSystemTrayIcon*>();
}

// Null both without an icon and for an icon that has no menu set.
QMenu* ContextMenu()
{
    return SystemTrayIcon() ? SystemTrayIcon()->contextMenu() : nullptr;
}

// The menu's entry with that text; null without a menu or without the entry.
QAction* Entry(const QString& text)
{
    if (!ContextMenu())
        return nullptr;
    for (QAction* action : ContextMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Renders the icon at the first size it offers. QImage equality also takes the pixel format into
// account, so converting to one format leaves size and pixels to decide. An icon without sizes
// gives value(0) an empty list, which yields an invalid QSize instead of an assertion.
QImage Picture(const QIcon& icon)
{
    return icon.pixmap(icon.availableSizes().value(0)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}

// The tray icon and its menu of one application object that has been wired
// up once, with the black-and-white chart chosen, as a user's program starts.
class TestTrayMenu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and the other slots in the order declared here; if it fails, none of
    // them runs. The later tests therefore use the icon, menu and windows without null checks.
    void initTestCase();
    // Has to stay ahead of sampleDrawsTheChosenChart, which replaces the glyph with a chart.
    void iconShowsTheGlyphUntilTheFirstChart();
    void menuListsFiguresThenCommands();
    void commandsBelongToTheApplication();
    void statisticsEntriesShowTheMainWindow_data();
    void statisticsEntriesShowTheMainWindow();
    void aboutShowsTheAboutDialogAlone();
    void clickOnTheIconOpensTheMenu();
    void windowMenuLeavesTheEntriesToTheTray();
    void sampleDrawsTheChosenChart();
    void quitEndsTheEventLoop();
};

void TestTrayMenu::initTestCase()
{
    // The expected texts, such as "1.00 GB", have a decimal point, which other locales may write
    // as a comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The fake program and the settings have to be in place before InitializeWidgets, because the
    // menu already shows sampled figures once the widgets are set up.
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("quarters"))));
    QSettings().clear();
    QSettings().setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::MonoColor, true}});
    qobject_cast<MyApp*>(qApp)->InitializeWidgets();
    QVERIFY(SystemTrayIcon());
    QVERIFY(ContextMenu());
    QVERIFY(TopLevel<MainDialog>());
    QVERIFY(TopLevel<DialogAbout>());
}

void TestTrayMenu::iconShowsTheGlyphUntilTheFirstChart()
{
    QVERIFY(SystemTrayIcon()->isVisible());
    QCOMPARE(SystemTrayIcon()->toolTip(), QStringLiteral("Kestrova"));
    // QIcon has no equality operator, so the rendered pixels are compared.
    QCOMPARE(Picture(SystemTrayIcon()->icon()), Picture(GlyphIcon()));
}

void TestTrayMenu::menuListsFiguresThenCommands()
{
    QStringList entries;
    for (const QAction* action : ContextMenu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
    // The figures are those of the main window's first sample.
    QCOMPARE(entries,
             (QStringList{"Free: 1.00 GB", "Wired: 512.0 MB", "Active: 1.50 GB", "Inactive: 1.00 GB", "---",
                          "Free Memory Now!", "---", "Kestrova Preferences...", "About Kestrova", "---", "Quit"}));
    // Entries 0 to 3 are the figures; the first separator is at index 4.
    for (int entry = 0; entry < 4; ++entry)
        QVERIFY(!ContextMenu()->actions().at(entry)->icon().isNull());
}

void TestTrayMenu::commandsBelongToTheApplication()
{
    // Separators are skipped because QMenu::addSeparator makes the menu their parent.
    for (const QAction* action : ContextMenu()->actions()) {
        if (!action->isSeparator())
            QCOMPARE(action->parent(), qApp);
    }
}

void TestTrayMenu::statisticsEntriesShowTheMainWindow_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QColor>("marker");
    QTest::newRow("free") << "Free: " << QColor(Qt::green);
    QTest::newRow("wired") << "Wired: " << QColor(Qt::red);
    QTest::newRow("active") << "Active: " << QColor(Qt::yellow);
    QTest::newRow("inactive") << "Inactive: " << QColor(Qt::blue);
}

void TestTrayMenu::statisticsEntriesShowTheMainWindow()
{
    QFETCH(QString, prefix);
    QFETCH(QColor, marker);
    QAction* entry = nullptr;
    for (QAction* action : ContextMenu()->actions()) {
        // Matching the prefix keeps the rows independent of the sampled amounts. The match is
        // case-sensitive and starts at the first character, so "Active: " does not find "Inactive:
        // ".
        if (action->text().startsWith(prefix))
            entry = action;
    }
    QVERIFY(entry);
    // The marker has the colour of the figure's slice in the charts.
    QCOMPARE(entry->icon().pixmap(16, 16).toImage().pixelColor(8, 8), marker);
    // Hidden first, so that being visible afterwards can only come from the trigger.
    TopLevel<MainDialog>()->hide();
    entry->trigger();
    QVERIFY(TopLevel<MainDialog>()->isVisible());
}

void TestTrayMenu::aboutShowsTheAboutDialogAlone()
{
    TopLevel<MainDialog>()->hide();
    QVERIFY(!TopLevel<DialogAbout>()->isVisible());
    QAction* about = Entry(QStringLiteral("About Kestrova"));
    QVERIFY(about);
    about->trigger();
    QVERIFY(TopLevel<DialogAbout>()->isVisible());
    QVERIFY(!TopLevel<MainDialog>()->isVisible());
    // Leaves the dialog hidden again, as it was found.
    TopLevel<DialogAbout>()->hide();
}

void TestTrayMenu::clickOnTheIconOpensTheMenu()
{
    QVERIFY(!ContextMenu()->isVisible());
    // Emitting the signal by hand stands in for a real click. The next check is reached with the
    // menu still open, so the connected code must open it without blocking, as QMenu::popup does
    // and exec does not.
    emit SystemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(ContextMenu()->isVisible());
    ContextMenu()->hide();
}

void TestTrayMenu::windowMenuLeavesTheEntriesToTheTray()
{
    auto* menu = qobject_cast<TrayMenu*>(ContextMenu());
    QVERIFY(menu);
    // Here the platform's tray is always there: the main window's own menu
    // holds its own entry alone.
    auto* windowMenu = TopLevel<MainDialog>()->findChild<WindowContextMenu*>();
    QVERIFY(windowMenu);
    QStringList shown;
    for (const QAction* entry : windowMenu->actions()) {
        if (entry->isVisible())
            shown << entry->text();
    }
    QCOMPARE(shown, QStringList{QStringLiteral("Memory Details...")});
    // Goes through the hidden actions too, which the list of shown texts above leaves out.
    for (QAction* entry : menu->actions())
        QVERIFY2(!windowMenu->actions().contains(entry), qPrintable(entry->text()));
}

void TestTrayMenu::sampleDrawsTheChosenChart()
{
    TopLevel<MainDialog>()->UpdateStats(true);
    const QImage chart = Picture(SystemTrayIcon()->icon());
    QCOMPARE(chart.size(), QSize(32, 32));
    // On the 32 by 32 picture the centre is at 16, so this point lies in the upper left quarter
    // and the next one in the lower right. Pure white and black show that the MonoColor setting
    // took effect.
    QCOMPARE(chart.pixelColor(12, 8), QColor(Qt::white));
    QCOMPARE(chart.pixelColor(20, 20), QColor(Qt::black));
    // The entries follow every sample as well.
    QVERIFY(Entry(QStringLiteral("Free: 1.00 GB")));

    // The same figures again leave the tray the picture it has.
    const qint64 shown = SystemTrayIcon()->icon().cacheKey();
    TopLevel<MainDialog>()->UpdateStats(true);
    // A newly built icon gets a new cache key even when its pixels are equal, so an unchanged key
    // shows that the icon was not replaced.
    QCOMPARE(SystemTrayIcon()->icon().cacheKey(), shown);
}

void TestTrayMenu::quitEndsTheEventLoop()
{
    QAction* quit = Entry(QStringLiteral("Quit"));
    QVERIFY(quit);
    // Zero is the exit code with which QCoreApplication::quit ends the event loop.
    QCOMPARE(ExecUntilQuit([quit] { quit->trigger(); }), 0);
}

int main(int argc, char** argv)
{
    // The test object has no fields and touches the application only inside its slots, so it can
    // be built before RunInsideMyApp is called.
    TestTrayMenu test;
    return RunInsideMyApp(test, argc, argv);
}

#include "tst_traymenu.moc"
