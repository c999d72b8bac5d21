#include "app/MyApp.h"

#include "app/QuitSignalWatcher.h"
#include "app/SettingsKeys.h"
#include "app/TrayIconPicture.h"
#include "dialogs/DialogAbout.h"
#include "mainwindow/MainDialog.h"
#include "stats/StatsMap.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>

MyApp::MyApp(int& argc, char** argv)
    : SingleApplication(argc, argv)
{
    // The program lives on in the menu bar with every window hidden.
    setQuitOnLastWindowClosed(false);
    setOrganizationName(QStringLiteral("Brindlecove"));
    setOrganizationDomain(QStringLiteral(KESTROVA_ORGANIZATION_DOMAIN));
    setApplicationName(QStringLiteral("Kestrova"));
    connect(this, &SingleApplication::messageReceived, this, &MyApp::OnMessageReceived);
}

MyApp::~MyApp()
{
    // Only a copy that loaded the preferences writes them back: a second
    // start or a start with "-q" leaves the store to the copy that owns it.
    if (!settings.isEmpty())
        SettingsStore::Save(settings);
    // The icon's tray window goes before the application's platform does.
    delete trayIcon;
    delete mainDialog;
    delete dialogAbout;
}

void MyApp::InitializeWidgets()
{
    new QuitSignalWatcher(this);

    // The main window's first sample already fills these entries.
    actionFree = new QAction(CreateColorIcon(Qt::green), tr("Free:"), this);
    actionActive = new QAction(CreateColorIcon(Qt::yellow), tr("Free:"), this);
    actionWired = new QAction(CreateColorIcon(Qt::red), tr("Free:"), this);
    actionInactive = new QAction(CreateColorIcon(Qt::blue), tr("Free:"), this);
    for (QAction* action : {actionFree, actionActive, actionWired, actionInactive})
        connect(action, &QAction::triggered, this, &MyApp::OnShowMainDialog);

    mainDialog = new MainDialog;
    mainDialog->setVisible(false);
    dialogAbout = new DialogAbout;
    dialogAbout->setVisible(false);

    settings = SettingsStore::Load();
    SettingsStore::FillDefaults(settings);
    SetStyle(settings.value(SettingsKey::WindowStyle).toInt());

    InitializeTrayIcon();
}

void MyApp::InitializeTrayIcon()
{
    trayIcon = new QSystemTrayIcon(GlyphIcon(), this);
    trayIcon->setVisible(true);
    trayIcon->setToolTip(applicationName());

    trayMenu = std::make_unique<QMenu>();
    trayMenu->addActions({actionFree, actionWired, actionActive, actionInactive});
    trayMenu->addSeparator();
    const auto addCommand = [this](const QString& text) {
        auto* command = new QAction(text, this);
        trayMenu->addAction(command);
        return command;
    };
    connect(addCommand(tr("Free Memory Now!")), &QAction::triggered, this, &MyApp::OnFreeMemory);
    trayMenu->addSeparator();
    addCommand(tr("Kestrova Preferences..."));
    connect(addCommand(tr("About Kestrova")), &QAction::triggered, dialogAbout, &QDialog::show);
    trayMenu->addSeparator();
    connect(addCommand(tr("Quit")), &QAction::triggered, this, &QCoreApplication::quit);

    trayIcon->setContextMenu(trayMenu.get());
    // A click on a tray icon opens its menu, as on a menu bar.
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayMenu->popup(QCursor::pos());
    });

    if (!settings.value(SettingsKey::HideAtStartUp).toBool())
        mainDialog->setVisible(true);
}

void MyApp::UpdateMenu(const QMap<QString, QVariant>& stats)
{
    actionFree->setText(tr("Free: ") + stats.value(StatsKey::FormattedFree).toString());
    actionActive->setText(tr("Active: ") + stats.value(StatsKey::FormattedActive).toString());
    actionInactive->setText(tr("Inactive: ") + stats.value(StatsKey::FormattedInactive).toString());
    actionWired->setText(tr("Wired: ") + stats.value(StatsKey::FormattedWired).toString());

    if (settings.value(SettingsKey::PieChartIcon).toBool() && trayIcon) {
        // A tray repaints, or fetches over the bus, every picture it is handed.
        const QIcon& chart = trayChart.For(stats, settings.value(SettingsKey::MonoColor).toBool());
        if (chart.cacheKey() != trayIcon->icon().cacheKey())
            trayIcon->setIcon(chart);
    }
}

QIcon MyApp::CreateColorIcon(const QColor& color)
{
    return ColorMarker(color);
}

void MyApp::SetStyle(int style)
{
    QFile sheet(style == 0 ? QStringLiteral(":/mac.qss") : QStringLiteral(":/mac_dark.qss"));
    sheet.open(QIODevice::ReadOnly);
    setStyleSheet(QString());
    setStyleSheet(QString::fromLatin1(sheet.readAll()));
    mainDialog->SetStyle(style);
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
