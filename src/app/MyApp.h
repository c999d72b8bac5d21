#pragma once

#include "app/SettingsStore.h"
#include "app/SingleApplication.h"

#include <QIcon>

class DialogPreferences;
class DialogReminder;
class MainDialog;
class QAction;
class QTimer;

// The running program: owns every window, the menu's statistics entries and
// the applied preferences, and answers later starts of the program.
class MyApp : public SingleApplication
{
    Q_OBJECT

public:
    MyApp(int& argc, char** argv);
    ~MyApp() override;

    void InitializeWidgets();
    void UpdateMenu(const QMap<QString, QVariant>& stats);
    QIcon CreateColorIcon(const QColor& color);
    void SetStyle(int style);

public slots:
    void OnShowMainDialog();
    void OnFreeMemory();
    void OnPreferences();
    void OnSettingChanged();
    void OnDoNotRemind();
    void OnRemindRejected();
    void OnMessageReceived(QString msg);
    void ResetReminder();

protected:
    bool event(QEvent* e) override;

private:
    void ApplyStoredWindowChoices();
    void RemindIfDue(const QMap<QString, QVariant>& stats);

    QAction* actionFree = nullptr;
    QAction* actionActive = nullptr;
    QAction* actionInactive = nullptr;
    QAction* actionWired = nullptr;
    MainDialog* mainDialog = nullptr;
    DialogPreferences* dialogPreferences = nullptr;
    DialogReminder* dialogReminder = nullptr;
    bool bRemindSuspended = false;
    QTimer* timerSnooze = nullptr;
    SettingsMap settings;
};
