// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/SingleApplication.h"
#include "details/MemoryHistory.h"
#include "platform/JoiningThread.h"
#include "settings/SettingsStore.h"
#include "tray/TrayChart.h"

#include <QIcon>
#include <QPointer>

#include <memory>

class DetailsWindow;
class DialogAbout;
class DialogPreferences;
class DialogReminder;
class MainDialog;
class QTimer;
class TrayIcon;
class TrayMenu;
class WindowContextMenu;
namespace Global {
struct ScriptFailure;
}

// The running program: owns every window, the tray icon with its menu and
// the applied preferences, and answers later starts of the program.
class MyApp : public SingleApplication
{
    Q_OBJECT

public:
    MyApp(int& argc, char** argv);
    ~MyApp() override;

    void InitializeWidgets();
    void InitializeTrayIcon();
    void UpdateMenu(const QMap<QString, QVariant>& stats);
    void SetStyle(int style);

public slots:
    void OnShowMainDialog();
    void OnFreeMemory();
    void OnPreferences();
    void OnDetails();
    void OnSettingChanged();
    void OnDoNotRemind();
    void OnRemindRejected();
    void OnMessageReceived(QString msg);
    void ResetReminder();

protected:
    bool event(QEvent* e) override;

private:
    void ApplyStoredWindowChoices();
    void ShowMainDialogUnlessTrayCame();
    void RemindIfDue(const QMap<QString, QVariant>& stats);
    void TellLoginItemFailed(const Global::ScriptFailure& failure);

    std::unique_ptr<JoiningThread> fontDatabaseReader;
    TrayIcon* trayIcon = nullptr;
    std::unique_ptr<TrayMenu> trayMenu;
    TrayChart trayChart;
    MainDialog* mainDialog = nullptr;
    WindowContextMenu* windowMenu = nullptr;
    MemoryHistory memoryHistory;
    // Made when it is opened and gone once closed, so that a closed window
    // holds no memory.
    QPointer<DetailsWindow> detailsWindow;
    DialogPreferences* dialogPreferences = nullptr;
    DialogAbout* dialogAbout = nullptr;
    DialogReminder* dialogReminder = nullptr;
    // Set when a reminder is rejected and cleared by ResetReminder when timerSnooze runs out after
    // five minutes.
    bool bRemindSuspended = false;
    bool bMainDialogDue = false;
    QTimer* timerSnooze = nullptr;
    // The preferences last applied, against which OnSettingChanged compares the dialog's. Empty
    // until InitializeWidgets loads them; while it is empty the destructor saves nothing.
    SettingsMap settings;
};
