// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "WaylandCompositor.h"
#include "mainwindow/MainWindowKeys.h"
#include "settings/SettingsKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

const QString ConnectionName = QStringLiteral("tray");
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
constexpr int TrayLateMilliseconds = 3000;
// How long a start hidden by the preferences waits for a tray before it
// shows the window.
constexpr int TrayPatienceMilliseconds = 5000;

QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // Blocks until the answer or Qt's time-out, and the watcher, living in this thread, handles no
    // calls meanwhile. A failure comes back as an error message, not as an exception.
    return QDBusConnection(ConnectionName).call(call);
}

QVariant ItemProperty(const QString& item, const QString& name)
{
    const QDBusMessage reply = Call(item, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {ItemInterface, name});
    // Get wraps the value in a variant of its own, hence the two steps. An error reply holds no
    // QDBusVariant, so the result is an invalid QVariant then too.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
}

// The sizes of the pictures that an item offers as its icon.
QList<QSize> IconSizes(const QString& item)
{
    QList<QSize> sizes;
    const QDBusArgument pixmaps = ItemProperty(item, QStringLiteral("IconPixmap")).value<QDBusArgument>();
    // A failed read yields an argument of unknown type. The empty list returned for it lets a
    // caller that polls for a size ask again.
    if (pixmaps.currentType() != QDBusArgument::ArrayType)
        return sizes;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        pixmaps.beginStructure();
        // The fields have to be read in the order they were sent; the pixels are taken along
        // although only the size is kept.
        pixmaps >> width >> height >> pixels;
        pixmaps.endStructure();
        sizes << QSize(width, height);
    }
    pixmaps.endArray();
    return sizes;
}

struct MenuEntry
{
    int id = 0;
    QString label;
    // Whether the entry came with its picture, as PNG data.
    bool pictured = false;
};

// The entries of a menu's layout as the tray gets it, depth first;
// separators read "---".
void CollectEntries(const QDBusArgument& node, QList<MenuEntry>& entries)
{
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (properties.contains(QStringLiteral("label")))
        entries << MenuEntry{id, properties.value(QStringLiteral("label")).toString(),
                             !properties.value(QStringLiteral("icon-data")).toByteArray().isEmpty()};
    if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"))
        entries << MenuEntry{id, QStringLiteral("---")};
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        CollectEntries(child.variant().value<QDBusArgument>(), entries);
    }
    node.endArray();
    node.endStructure();
}

QString MenuPath(const QString& item)
{
    return ItemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

QList<MenuEntry> MenuEntries(const QString& item)
{
    // In the dbusmenu protocol, parent 0 is the root, depth -1 asks for all levels, and an empty
    // list of names asks for all properties.
    const QDBusMessage reply = Call(item, MenuPath(item), QStringLiteral("com.canonical.dbusmenu"),
                                    QStringLiteral("GetLayout"), {0, -1, QStringList()});
    QList<MenuEntry> entries;
    // A good reply holds the revision and then the layout. With other replies the list stays
    // empty, so callers see a menu without entries.
    if (reply.arguments().size() == 2)
        CollectEntries(reply.arguments().at(1).value<QDBusArgument>(), entries);
    return entries;
}

QStringList MenuLabels(const QString& item)
{
    QStringList labels;
    for (const MenuEntry& entry : MenuEntries(item))
        labels << entry.label;
    return labels;
}

// What the watcher was given, not how the wait for it ended.
bool IsBusName(const QString& item)
{
    // The waits return either a bus name such as ":1.5" or a text such as "no item" or "exit 0".
    // Bus names cannot contain a space, so a space marks the text.
    return !item.isEmpty() && !item.contains(QLatin1Char(' '));
}

// The whole menu: four figures, then the commands.
bool IsTheFullMenu(const QStringList& labels)
{
    return labels.size() == 11 && labels.first().startsWith(QLatin1String("Free: "))
        && labels.mid(4)
        == QStringList{"---", "Free Memory Now!", "---", "Kestrova Preferences...", "About Kestrova", "---", "Quit"};
}

// A click on the item opens the menu, as on the XEmbed tray.
bool ClickOpensTheMenu(const QString& item, qint64 processId)
{
    // With a menu already open, the loop below would succeed at once, whatever the click did.
    if (HasMenuOpen(processId))
        return false;
    // The two numbers are the screen position of the click, which the protocol passes along with
    // it.
    Call(item, ItemPath, ItemInterface, QStringLiteral("Activate"), {600, 10});
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    while (!HasMenuOpen(processId)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

bool ChooseFromMenu(const QString& item, const QString& label)
{
    // The layout is read at this moment, so the id belongs to the menu as it now stands.
    for (const MenuEntry& entry : MenuEntries(item)) {
        if (entry.label == label) {
            // The protocol's Event takes an int, a string, a variant and an unsigned timestamp.
            // The u suffix matters, as a plain 0 would be sent as a signed int.
            const QDBusMessage reply =
                Call(item, MenuPath(item), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                     {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            // A reply shows that the event was received, not that the command has finished, so
            // callers check the effect themselves.
            return reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    return false;
}

// The entries of a menu's update signal (ItemsPropertiesUpdated) as the
// tray gets them.
QList<MenuEntry> UpdatedEntries(const QDBusMessage& update)
{
    QList<MenuEntry> entries;
    if (update.arguments().isEmpty())
        return entries;
    const QDBusArgument updated = update.arguments().first().value<QDBusArgument>();
    updated.beginArray();
    while (!updated.atEnd()) {
        int id = 0;
        QVariantMap properties;
        updated.beginStructure();
        updated >> id >> properties;
        updated.endStructure();
        entries << MenuEntry{id, properties.value(QStringLiteral("label")).toString(),
                             properties.contains(QStringLiteral("icon-data"))};
    }
    updated.endArray();
    return entries;
}

// An interpreter whose memory report has other figures every sample, so that
// every sample gives the menu's figures new texts.
bool InstallChangingInterpreter(const ProgramSandbox& sandbox)
{
    QFile interpreter(sandbox.ResourcesFolder() + QStringLiteral("/osascript"));
    if (!interpreter.remove() || !interpreter.open(QIODevice::WriteOnly))
        return false;
    interpreter.write("#!/bin/sh\ncat >/dev/null\nn=$(cat \"$0.count\" 2>/dev/null || echo 0)\nn=$((n + 1))\n"
                      "echo \"$n\" >\"$0.count\"\n"
                      "printf 'Pages free: %d.\\nPages speculative: 0.\\nPages inactive: %d.\\n"
                      "Pages active: %d.\\nPages wired down: %d.\\n' $((100000 + n * 9973)) $((200000 + n * 7919)) "
                      "$((300000 + n * 6007)) $((50000 + n * 4001))\n");
    interpreter.close();
    return interpreter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}

// What a menu sends the tray as its entries change.
class MenuUpdates : public QObject
{
    Q_OBJECT

public:
    QList<QDBusMessage> received;

public slots:
    void OnUpdate(const QDBusMessage& update) { received << update; }
};

// What a current desktop's tray runs on the session bus: items register
// with it, and its host shows every registered item. Each one has a bus
// connection of its own, so ending it frees the name as ending a process
// would, and the next one owns it under another unique name.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    StatusNotifierWatcher(const QString& address, bool withHost)
        : connectionName(QStringLiteral("watcher-%1").arg(++started))
        , hostRegistered(withHost)
    {
        QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
        running = connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                            QDBusConnection::ExportAllContents)
            && connection.registerService(WatcherService);
    }
    // Claims the name a while before it answers on it, as some watchers
    // do: what items say to it meanwhile is lost. Then its host registers.
    StatusNotifierWatcher(const QString& address, bool withHost, int answerAfterMilliseconds)
        : connectionName(QStringLiteral("watcher-%1").arg(++started))
        , hostRegistered(false)
    {
        QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
        running = connection.registerService(WatcherService);
        QTest::qWait(answerAfterMilliseconds);
        running = running
            && connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                         QDBusConnection::ExportAllContents);
        if (withHost)
            RegisterHost();
    }
    ~StatusNotifierWatcher() override { QDBusConnection::disconnectFromBus(connectionName); }

    bool IsRunning() const { return running; }
    bool IsStatusNotifierHostRegistered() const { return hostRegistered; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return items; }

    void RegisterHost()
    {
        // Set before the signal, so an item that reads the property on hearing the signal gets
        // true.
        hostRegistered = true;
        emit StatusNotifierHostRegistered();
    }

public slots:
    // QtDBus fills the trailing QDBusMessage with the incoming call itself; the caller sends only
    // the service. An item that passes "/StatusNotifierItem" is therefore noted under its sender's
    // unique name.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item may name itself by its object path alone.
        items << (service.startsWith(QLatin1Char('/')) ? message.service() : service);
        emit StatusNotifierItemRegistered(items.last());
    }
    void RegisterStatusNotifierHost(const QString&) { RegisterHost(); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    static inline int started = 0;
    const QString connectionName;
    bool hostRegistered;
    // True once both the object and the name are registered. A constructor cannot return a
    // failure, so users ask IsRunning before they rely on the watcher.
    bool running = false;
    // Appended in the order of registration, so the last is the newest. A new watcher starts with
    // none, so an entry after a restart is a new registration.
    QStringList items;
};

// The real program on a session bus of its own whose tray speaks the
// StatusNotifierItem protocol of current desktops, on X11 and on Wayland,
// whether the tray is there first, comes late or is restarted.
class TestStatusNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void iconIsAStatusNotifierItemWithTheMenu_data();
    void iconIsAStatusNotifierItemWithTheMenu();
    void itemRegistersWhenTheTrayComesLate_data();
    void itemRegistersWhenTheTrayComesLate();
    void itemRegistersAgainWithARestartedWatcher_data();
    void itemRegistersAgainWithARestartedWatcher();
    void itemIsPreferredToAnXEmbedTray();
    void quitFromTheItemsMenuStoresThePreferences_data();
    void quitFromTheItemsMenuStoresThePreferences();
    void secondStartUnderWaylandEndsWithZero();
    void hiddenAtStartUpStaysHiddenBesideTheItem();
    void newFiguresReachTheTrayWithoutTheirMarkers();

private:
    void AddSessionColumn();
    void AddSessionRows();
    // The program's environment on the chosen session, whose compositor
    // this starts when it is Wayland's.
    QProcessEnvironment SessionEnvironment(bool wayland);
    QString AwaitItem(QProcess* copy);
    // After a restart the item may be registered twice, by Qt itself and by
    // the program's new icon: the newest one, once no other follows it.
    QString AwaitSettledItem(QProcess* copy, const QElapsedTimer& restart);
    // Whether the watcher it started runs.
    bool StartWatcher(bool withHost = true);
    // A watcher with its host first, then the program on the chosen
    // session: the item it registered, or how the wait for it ended.
    QString StartWithWatcher(bool wayland, QProcess*& copy);

    QProcess bus;
    QString address;
    std::unique_ptr<ProgramSandbox> sandbox;
    std::unique_ptr<WaylandCompositor> compositor;
    std::unique_ptr<StatusNotifierWatcher> watcher;
};

void TestStatusNotifier::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty(), "needs weston");
    // Lets the kernel kill the bus if the test dies before cleanupTestCase. The function runs in
    // the child before dbus-daemon does, so it must be set before start().
    bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Without --nofork the daemon could leave this process, and kill() in cleanupTestCase would
    // miss it. --print-address sends the address to the output that is read below.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY2(bus.waitForStarted(), "needs dbus-daemon");
    // Waits for a whole line, so that readLine cannot return half an address.
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), StartLimitMilliseconds);
    address = QString::fromLatin1(bus.readLine()).trimmed();
    QVERIFY2(QDBusConnection::connectToBus(address, ConnectionName).isConnected(), qPrintable(address));
}

void TestStatusNotifier::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(ConnectionName);
    bus.kill();
    bus.waitForFinished();
}

void TestStatusNotifier::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestStatusNotifier::cleanup()
{
    // The sandbox that started the program goes first, before the tray and the display that the
    // program uses.
    sandbox.reset();
    watcher.reset();
    compositor.reset();
}

// Apart from AddSessionRows because some tests add a second column, and columns have to be
// declared before rows are filled.
void TestStatusNotifier::AddSessionColumn()
{
    QTest::addColumn<bool>("wayland");
}

void TestStatusNotifier::AddSessionRows()
{
    AddSessionColumn();
    QTest::newRow("X11") << false;
    QTest::newRow("Wayland") << true;
}

QProcessEnvironment TestStatusNotifier::SessionEnvironment(bool wayland)
{
    QProcessEnvironment environment = sandbox->Environment();
    // Points the program at the private bus, so that it finds this test's watcher and not the
    // desktop's.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    if (wayland) {
        compositor = std::make_unique<WaylandCompositor>();
        // An empty environment is the sign of failure, which callers test with isEmpty() before
        // they start the program.
        if (!compositor->Start(sandbox->RuntimeDir()))
            return QProcessEnvironment();
        // Nothing of X is left to fall back on.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->SocketName());
    }
    return environment;
}

QString TestStatusNotifier::AwaitItem(QProcess* copy)
{
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    while (watcher->RegisteredStatusNotifierItems().isEmpty()) {
        // A program that has ended will register nothing more, so its end is returned at once and
        // becomes the failure message.
        if (copy->state() == QProcess::NotRunning)
            return EndOf(copy);
        if (deadline.hasExpired())
            return QStringLiteral("no item");
        // Runs the event loop, in which registrations arrive; a plain sleep would let none in.
        QTest::qWait(50);
    }
    return watcher->RegisteredStatusNotifierItems().last();
}

QString TestStatusNotifier::AwaitSettledItem(QProcess* copy, const QElapsedTimer& restart)
{
    const QString first = AwaitItem(copy);
    if (!IsBusName(first))
        return first;
    constexpr int QuietMilliseconds = 1000;
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    qsizetype seen = watcher->RegisteredStatusNotifierItems().size();
    qint64 registeredAfter = restart.elapsed();
    QDeadlineTimer quiet(QuietMilliseconds);
    while (!quiet.hasExpired() && !deadline.hasExpired()) {
        QTest::qWait(50);
        const qsizetype now = watcher->RegisteredStatusNotifierItems().size();
        if (now != seen) {
            seen = now;
            registeredAfter = restart.elapsed();
            quiet.setRemainingTime(QuietMilliseconds);
        }
    }
    qInfo("registered again %lld ms after the watcher's restart", registeredAfter);
    // An item that was registered may have gone again since.
    const QStringList items = watcher->RegisteredStatusNotifierItems();
    return items.isEmpty() ? QStringLiteral("no item left") : items.last();
}

bool TestStatusNotifier::StartWatcher(bool withHost)
{
    watcher = std::make_unique<StatusNotifierWatcher>(address, withHost);
    return watcher->IsRunning();
}

// Sets copy only when the program was started. It stays as passed in when the watcher or the
// session failed, so tests check the returned text before they touch copy.
QString TestStatusNotifier::StartWithWatcher(bool wayland, QProcess*& copy)
{
    watcher = std::make_unique<StatusNotifierWatcher>(address, true);
    const QProcessEnvironment environment = SessionEnvironment(wayland);
    if (!watcher->IsRunning() || environment.isEmpty())
        return QStringLiteral("no watcher or no session");
    copy = sandbox->Start({}, environment);
    return AwaitItem(copy);
}

void TestStatusNotifier::iconIsAStatusNotifierItemWithTheMenu_data()
{
    AddSessionRows();
}

void TestStatusNotifier::iconIsAStatusNotifierItemWithTheMenu()
{
    QFETCH(bool, wayland);
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(wayland, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));

    QCOMPARE(ItemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Kestrova"));
    QCOMPARE(ItemProperty(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // The glyph first, the colour chart from the first sample on.
    QVERIFY(IconSizes(item).contains(QSize(16, 16)));
    QTRY_VERIFY_WITH_TIMEOUT(IconSizes(item).contains(QSize(64, 64)), StartLimitMilliseconds);
    QVERIFY2(IsTheFullMenu(MenuLabels(item)), qPrintable(MenuLabels(item).join(QLatin1Char('|'))));

    // Seen through X's windows only.
    if (!wayland)
        QVERIFY(ClickOpensTheMenu(item, copy->processId()));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestStatusNotifier::itemRegistersWhenTheTrayComesLate_data()
{
    AddSessionColumn();
    QTest::addColumn<bool>("hostLater");
    QTest::newRow("X11, watcher and host 3 s after the program") << false << false;
    QTest::newRow("X11, watcher 3 s after the program, its host after that") << false << true;
    QTest::newRow("Wayland, watcher and host 3 s after the program") << true << false;
    QTest::newRow("Wayland, watcher 3 s after the program, its host after that") << true << true;
}

void TestStatusNotifier::itemRegistersWhenTheTrayComesLate()
{
    QFETCH(bool, wayland);
    QFETCH(bool, hostLater);
    const QProcessEnvironment environment = SessionEnvironment(wayland);
    QVERIFY(!environment.isEmpty());
    QProcess* copy = sandbox->Start({}, environment);
    QVERIFY(!copy->waitForFinished(TrayLateMilliseconds));

    QVERIFY(StartWatcher(!hostLater));
    if (hostLater) {
        // A watcher without a host is no tray: an item made now would be
        // an item for good, and nobody would show it.
        QTest::qWait(1000);
        QVERIFY(watcher->RegisteredStatusNotifierItems().isEmpty());
        watcher->RegisterHost();
    }
    const QString item = AwaitItem(copy);
    QVERIFY2(IsBusName(item), qPrintable(item));
    QTRY_VERIFY_WITH_TIMEOUT(IconSizes(item).contains(QSize(64, 64)), StartLimitMilliseconds);
    QVERIFY2(IsTheFullMenu(MenuLabels(item)), qPrintable(MenuLabels(item).join(QLatin1Char('|'))));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestStatusNotifier::itemRegistersAgainWithARestartedWatcher_data()
{
    AddSessionColumn();
    QTest::addColumn<bool>("nameFirst");
    QTest::newRow("X11") << false << false;
    QTest::newRow("X11, the new watcher's name before its object") << false << true;
    QTest::newRow("Wayland") << true << false;
    QTest::newRow("Wayland, the new watcher's name before its object") << true << true;
}

void TestStatusNotifier::itemRegistersAgainWithARestartedWatcher()
{
    QFETCH(bool, wayland);
    QFETCH(bool, nameFirst);
    QProcess* copy = nullptr;
    const QString first = StartWithWatcher(wayland, copy);
    QVERIFY2(IsBusName(first), qPrintable(first));

    watcher.reset();
    QElapsedTimer restart;
    restart.start();
    if (nameFirst)
        watcher = std::make_unique<StatusNotifierWatcher>(address, true, 500);
    else
        QVERIFY(StartWatcher());
    QVERIFY(watcher->IsRunning());
    const QString item = AwaitSettledItem(copy, restart);
    QVERIFY2(IsBusName(item), qPrintable(item));

    // The item is whole again: the tool tip, the chart and the whole menu.
    QTRY_COMPARE_WITH_TIMEOUT(ItemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Kestrova"),
                              StartLimitMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(IconSizes(item).contains(QSize(64, 64)), StartLimitMilliseconds);
    QVERIFY2(IsTheFullMenu(MenuLabels(item)), qPrintable(MenuLabels(item).join(QLatin1Char('|'))));
    if (!wayland)
        QVERIFY(ClickOpensTheMenu(item, copy->processId()));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestStatusNotifier::itemIsPreferredToAnXEmbedTray()
{
    // Both kinds of tray are there before the program starts, so it has a real choice.
    TrayHost tray;
    QVERIFY(tray.Start());
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(false, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));
    QVERIFY(tray.EmbeddedIcon(copy->processId()).isEmpty());
}

void TestStatusNotifier::quitFromTheItemsMenuStoresThePreferences_data()
{
    AddSessionRows();
}

void TestStatusNotifier::quitFromTheItemsMenuStoresThePreferences()
{
    QFETCH(bool, wayland);
    // Where the window was in the last X11 session.
    const QPoint stored(310, 240);
    // Written out when the temporary is destroyed at the end of this statement, before the program
    // starts.
    QSettings(sandbox->SettingsPath(), QSettings::IniFormat).setValue(MainWindowKey::Position, stored);
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(wayland, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));

    QVERIFY(ChooseFromMenu(item, QStringLiteral("Quit")));
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
    const QSettings settings(sandbox->SettingsPath(), QSettings::IniFormat);
    // Only the position was stored before the start, so all 11 entries come from this run.
    QCOMPARE(settings.value(SettingsKey::Stored).toMap().size(), 11);
    // Wayland places the window itself and tells nobody where.
    QCOMPARE(settings.value(MainWindowKey::Position).toPoint(), stored);
}

void TestStatusNotifier::secondStartUnderWaylandEndsWithZero()
{
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(true, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));
    // Takes over the first copy's environment to reach the same bus and compositor. Another call
    // of SessionEnvironment would replace the compositor on which the first copy runs.
    QCOMPARE(EndOf(sandbox->Start({}, copy->processEnvironment())), QStringLiteral("exit 0"));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestStatusNotifier::hiddenAtStartUpStaysHiddenBesideTheItem()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(false, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));
    // Past the wait after which a start without a tray shows the window.
    QVERIFY(StaysUnmapped(copy->processId(), TrayPatienceMilliseconds + TrayLateMilliseconds));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestStatusNotifier::newFiguresReachTheTrayWithoutTheirMarkers()
{
    QVERIFY(InstallChangingInterpreter(*sandbox));
    QProcess* copy = nullptr;
    const QString item = StartWithWatcher(false, copy);
    QVERIFY2(IsBusName(item), qPrintable(item));
    MenuUpdates updates;
    QVERIFY(QDBusConnection(ConnectionName)
                .connect(item, MenuPath(item), QStringLiteral("com.canonical.dbusmenu"),
                         QStringLiteral("ItemsPropertiesUpdated"), &updates, SLOT(OnUpdate(QDBusMessage))));
    // Every sample changes all four figures.
    QTRY_VERIFY_WITH_TIMEOUT(updates.received.size() >= 4, StartLimitMilliseconds);

    const QList<MenuEntry> updated = UpdatedEntries(updates.received.last());
    QVERIFY(!updated.isEmpty());
    const QRegularExpression figure(QStringLiteral("^(Free|Wired|Active|Inactive): \\d"));
    for (const MenuEntry& entry : updated) {
        QVERIFY2(figure.match(entry.label).hasMatch(), qPrintable(entry.label));
        // The tray keeps the marker it has; the update is the text alone.
        QCOMPARE(entry.pictured, false);
    }

    // Asked for the whole menu, the item gives every figure with its marker.
    const QList<MenuEntry> entries = MenuEntries(item);
    QVERIFY(entries.size() >= 4);
    for (int shown = 0; shown < 4; ++shown) {
        QVERIFY2(figure.match(entries.at(shown).label).hasMatch(), qPrintable(entries.at(shown).label));
        QVERIFY2(entries.at(shown).pictured, qPrintable(entries.at(shown).label));
    }
    QCOMPARE(copy->state(), QProcess::Running);
}

QTEST_MAIN(TestStatusNotifier)
#include "tst_statusnotifier.moc"
