#pragma once

#include "app/SettingsStore.h"
#include "app/SingleApplication.h"

#include <QIcon>

class MainDialog;
class QAction;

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
    void OnMessageReceived(QString msg);

protected:
    bool event(QEvent* e) override;

private:
    QAction* actionFree = nullptr;
    QAction* actionActive = nullptr;
    QAction* actionInactive = nullptr;
    QAction* actionWired = nullptr;
    MainDialog* mainDialog = nullptr;
    SettingsMap settings;
};
