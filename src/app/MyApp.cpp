// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MyApp.h"

#include "app/DisplayLossSave.h"
#include "app/MainWindowFlags.h"
#include "app/Reminder.h"
#include "details/DetailsWindow.h"
#include "dialogs/DialogAbout.h"
#include "dialogs/DialogPreferences.h"
#include "dialogs/DialogReminder.h"
#include "instance/QuitSignalWatcher.h"
#include "mainwindow/FramePlacement.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/WindowContextMenu.h"
#include "platform/AfterFirstPicture.h"
#include "platform/Global.h"
#include "platform/ReadPng.h"
#include "settings/PreferenceTable.h"
#include "settings/SettingsKeys.h"
#include "tray/TrayIcon.h"
#include "tray/TrayIconPicture.h"
#include "tray/TrayMenu.h"

#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr int SnoozeMilliseconds = 5 * 60 * 1000;
// A panel that starts with the session has come by then.
constexpr int TrayPatienceMilliseconds = 5000;

// Every window's icon, for title bars and task switchers: the desktop
// theme's small pictures and the large one. The window system is handed
// every size, and keeps them for each window, so none larger.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(Global::ReadPng(QStringLiteral(":/icons/app_picture_%1.png").arg(size)));
    icon.addPixmap(Global::ReadPng(QStringLiteral(":/app96.png")));
    return icon;
}

}

MyApp::MyApp(int& argc, char** argv)
    : SingleApplication(argc, argv)
{
    // The program lives on in the menu bar with every window hidden.
    setQuitOnLastWindowClosed(false);
    setOrganizationName(QStringLiteral("Brindlecove"));
    setOrganizationDomain(QStringLiteral(KESTROVA_ORGANIZATION_DOMAIN));
    setApplicationName(QStringLiteral("Kestrova"));
    // Docks and task bars find the desktop entry, and with it the icon, by
    // this name: on Wayland it is the windows' app id.
    setDesktopFileName(QStringLiteral(KESTROVA_DESKTOP_ID));
    connect(this, &SingleApplication::messageReceived, this, &MyApp::OnMessageReceived);

    timerSnooze = new QTimer(this);
    timerSnooze->setObjectName(QStringLiteral("timerSnooze"));
    timerSnooze->setSingleShot(true);
    timerSnooze->setInterval(SnoozeMilliseconds);
    connect(timerSnooze, &QTimer::timeout, this, &MyApp::ResetReminder);
}

MyApp::~MyApp()
{
    DisplayLossSave::Disarm();
    // Only a copy that loaded the preferences writes them back: a second
    // start or a start with "-q" leaves the store to the copy that owns it.
    if (!settings.isEmpty())
        SettingsStore::Save(settings);
    // The icon's tray window goes before the application's platform does.
    delete trayIcon;
    delete dialogPreferences;
    delete mainDialog;
    delete dialogAbout;
    delete dialogReminder;
    delete detailsWindow;
}

void MyApp::InitializeWidgets()
{
    // Filling Qt's font database from the system's font configuration takes
    // longer than building the main window. On a thread of its own it is
    // done, or nearly, by the time the about box measures its first text.
    // The database is safe to fill from any thread.
    fontDatabaseReader = std::make_unique<JoiningThread>([] { QFontDatabase::families(); });
    SettingsStore::StoreNowhereUnlessUsable();
    new QuitSignalWatcher(this);

    mainDialog = new MainDialog;
    connect(mainDialog, &MainDialog::StatsUpdated, this, &MyApp::UpdateMenu);
    connect(mainDialog, &MainDialog::StatsUpdated, &memoryHistory, qOverload<const StatsMap&>(&MemoryHistory::Record));
    // The first sample was taken while the window was being built, before
    // anyone listened.
    memoryHistory.Record(mainDialog->Stats());
    windowMenu = new WindowContextMenu(mainDialog);
    connect(windowMenu, &WindowContextMenu::DetailsChosen, this, &MyApp::OnDetails);
    mainDialog->setVisible(false);
    dialogAbout = new DialogAbout;
    dialogAbout->setVisible(false);

    dialogPreferences = new DialogPreferences;
    dialogPreferences->setVisible(false);
    connect(dialogPreferences, &DialogPreferences::SettingChanged, this, &MyApp::OnSettingChanged,
            Qt::QueuedConnection);

    dialogReminder = new DialogReminder;
    dialogReminder->setVisible(false);
    connect(dialogReminder, &DialogReminder::Accepted, this, &MyApp::OnFreeMemory);
    connect(dialogReminder, &DialogReminder::DoNotRemind, this, &MyApp::OnDoNotRemind);
    connect(dialogReminder, &QDialog::rejected, this, &MyApp::OnRemindRejected);

    settings = SettingsStore::Load();
    SettingsStore::FillDefaults(settings);
    SetStyle(settings.value(SettingsKey::WindowStyle).toInt());
    dialogPreferences->SetSettings(settings);
    ApplyStoredWindowChoices();
    // The window about to be shown is all the reminder the user needs.
    bMainDialogDue = !settings.value(SettingsKey::HideAtStartUp).toBool();
    OnSettingChanged();

    InitializeTrayIcon();
    bMainDialogDue = false;
    // A lost display ends the program without a return from main.
    DisplayLossSave::Arm([this] {
        SettingsStore::Save(settings);
        mainDialog->SaveState();
    });
    // Decoding every size takes longer than the window takes to reach the
    // screen; the window system is told of the icon a moment after its
    // first picture.
    new AfterFirstPicture(
        mainDialog, [this] { setWindowIcon(ProgramIcon()); }, this);
}

void MyApp::InitializeTrayIcon()
{
    trayIcon = new TrayIcon(GlyphIcon(), applicationName(), this);

    trayMenu = std::make_unique<TrayMenu>(this);
    // The first sample was taken while the window was being built, before
    // anyone listened.
    trayMenu->ShowFigures(mainDialog->Stats());
    connect(trayMenu.get(), &TrayMenu::FigureChosen, this, &MyApp::OnShowMainDialog);
    connect(trayMenu.get(), &TrayMenu::FreeMemoryChosen, this, &MyApp::OnFreeMemory);
    connect(trayMenu.get(), &TrayMenu::PreferencesChosen, this, &MyApp::OnPreferences);
    connect(trayMenu.get(), &TrayMenu::AboutChosen, dialogAbout, &QDialog::show);
    connect(trayMenu.get(), &TrayMenu::QuitChosen, this, &QCoreApplication::quit);

    trayIcon->SetContextMenu(trayMenu.get());
    // A click on a tray icon opens its menu, as on a menu bar.
    connect(trayIcon, &TrayIcon::Activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayMenu->popup(QCursor::pos());
    });
    // Without a tray the main window is the only way to the commands.
    windowMenu->OfferTrayEntries(trayMenu->actions(), !trayIcon->IsShown());
    connect(trayIcon, &TrayIcon::ShownChanged, this,
            [this](bool shown) { windowMenu->OfferTrayEntries(trayMenu->actions(), !shown); });

    if (!settings.value(SettingsKey::HideAtStartUp).toBool())
        mainDialog->setVisible(true);
    else if (!trayIcon->IsShown())
        ShowMainDialogUnlessTrayCame();
}

// Hidden at start-up and without a tray, the program would run with nothing
// on screen (stock GNOME has no tray of either kind): once a tray has had
// time to come, the window is shown as a start without that choice shows
// it. A tray that comes later still gets its icon.
void MyApp::ShowMainDialogUnlessTrayCame()
{
    QTimer::singleShot(TrayPatienceMilliseconds, this, [this] {
        if (!trayIcon->IsShown())
            mainDialog->setVisible(true);
    });
}

void MyApp::UpdateMenu(const QMap<QString, QVariant>& stats)
{
    // Before the tray's menu is made the window's first sample is already
    // there, and the menu shows it when it is made.
    if (trayMenu)
        trayMenu->ShowFigures(stats);

    if (settings.value(SettingsKey::PieChartIcon).toBool() && trayIcon) {
        // A tray repaints, or fetches over the bus, every picture it is handed.
        const QIcon& chart =
            trayChart.For(mainDialog->Spans(), settings.value(SettingsKey::MonoColor).toBool(), trayIcon->ShownSide());
        if (chart.cacheKey() != trayIcon->Icon().cacheKey())
            trayIcon->SetIcon(chart);
    }

    RemindIfDue(stats);
}

void MyApp::RemindIfDue(const QMap<QString, QVariant>& stats)
{
    // The first sample comes while the windows are still being built.
    if (!mainDialog || !dialogPreferences || !dialogReminder)
        return;
    // Whoever looks at the figures or the preferences needs no reminder.
    if (bRemindSuspended || bMainDialogDue || mainDialog->isVisible() || dialogPreferences->isVisible())
        return;
    if (!ReminderDue(settings, stats))
        return;
    dialogReminder->SetMessage(ReminderMessage(stats));
    if (!dialogReminder->isVisible())
        dialogReminder->setVisible(true);
}

void MyApp::SetStyle(int style)
{
    QFile sheet(style == 0 ? QStringLiteral(":/mac.qss") : QStringLiteral(":/mac_dark.qss"));
    sheet.open(QIODevice::ReadOnly);
    setStyleSheet(QString());
    setStyleSheet(QString::fromLatin1(sheet.readAll()));
    mainDialog->SetStyle(style);
    if (detailsWindow)
        detailsWindow->SetStyle(style);
}

void MyApp::OnShowMainDialog()
{
    mainDialog->setVisible(true);
    mainDialog->raise();
}

void MyApp::OnFreeMemory()
{
    OnShowMainDialog();
    mainDialog->OnFreeMem();
}

void MyApp::OnPreferences()
{
    dialogPreferences->setVisible(true);
    dialogPreferences->raise();
}

void MyApp::OnDetails()
{
    if (!detailsWindow) {
        detailsWindow = new DetailsWindow(&memoryHistory);
        detailsWindow->setAttribute(Qt::WA_DeleteOnClose);
        detailsWindow->SetStyle(settings.value(SettingsKey::WindowStyle).toInt());
    }
    detailsWindow->Open(mainDialog->frameGeometry());
}

void MyApp::OnSettingChanged()
{
    SettingsMap chosen = dialogPreferences->GetSettings();
    const QSet<QString> changed = ChangedPreferences(settings, chosen);
    const bool wasVisible = mainDialog->isVisible();
    const QPoint position = mainDialog->pos();

    if (changed.contains(SettingsKey::NoTitleBar) || changed.contains(SettingsKey::StayOnTop))
        ApplyWindowFlags(mainDialog,
                         MainWindowFlags(chosen.value(SettingsKey::StayOnTop).toBool(),
                                         chosen.value(SettingsKey::NoTitleBar).toBool()));

    if (changed.contains(SettingsKey::WindowStyle))
        SetStyle(chosen.value(SettingsKey::WindowStyle).toInt());

    // New flags hide the window; any change brings it back to the front,
    // where it was, while the keyboard stays with the preferences.
    if (wasVisible) {
        mainDialog->move(position);
        ShowWithoutActivating(mainDialog);
        mainDialog->raise();
    }

    // The chart comes back with the sample below; only the glyph needs putting back.
    if (changed.contains(SettingsKey::PieChartIcon) && !chosen.value(SettingsKey::PieChartIcon).toBool() && trayIcon)
        trayIcon->SetIcon(GlyphIcon());

    if (changed.contains(SettingsKey::UpdateFrequency))
        mainDialog->SetUpdateFrequency(chosen.value(SettingsKey::UpdateFrequency).toInt());

    const bool autoLaunch = chosen.value(SettingsKey::AutoLaunch).toBool();
    if (const auto failure = Global::SetAutoLaunch(autoLaunch); failure && autoLaunch) {
        chosen[SettingsKey::AutoLaunch] = false;
        dialogPreferences->SetSettings(chosen);
        TellLoginItemFailed(*failure);
    }
    mainDialog->SetAutoHide(chosen.value(SettingsKey::AutoHide).toBool());

    settings = chosen;
    mainDialog->UpdateStats(false);
}

// What the user chose for the window's frame and the sampling interval holds
// from the start, not only after a change.
void MyApp::ApplyStoredWindowChoices()
{
    const SettingsMap shown = dialogPreferences->GetSettings();
    mainDialog->setWindowFlags(
        MainWindowFlags(shown.value(SettingsKey::StayOnTop).toBool(), shown.value(SettingsKey::NoTitleBar).toBool()));
    mainDialog->SetUpdateFrequency(shown.value(SettingsKey::UpdateFrequency).toInt());
}

// Said beside the preferences, without stopping the program for an answer.
void MyApp::TellLoginItemFailed(const Global::ScriptFailure& failure)
{
    QString why = failure.reason;
    if (failure.kind == Global::ScriptFailure::Kind::TimedOut)
        why = tr("The login items did not answer in time.");
    else if (failure.kind == Global::ScriptFailure::Kind::NotStarted || why.isEmpty())
        why = tr("The script interpreter could not run.");
    auto* box =
        new QMessageBox(QMessageBox::Warning, applicationName(), tr("Kestrova could not be added to your login items."),
                        QMessageBox::Ok, dialogPreferences);
    box->setInformativeText(why);
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MyApp::OnDoNotRemind()
{
    settings = dialogPreferences->GetSettings();
    settings[SettingsKey::Remind] = false;
    dialogPreferences->SetSettings(settings);
}

void MyApp::OnRemindRejected()
{
    bRemindSuspended = true;
    timerSnooze->start();
}

void MyApp::ResetReminder()
{
    bRemindSuspended = false;
}

void MyApp::OnMessageReceived(QString)
{
    // Whatever a later start said, it means: show me the program.
    if (mainDialog)
        OnShowMainDialog();
}

bool MyApp::event(QEvent* e)
{
    if (e->type() == QEvent::Close)
        quit();
    return SingleApplication::event(e);
}
