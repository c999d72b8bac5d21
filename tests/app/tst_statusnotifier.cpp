#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString ConnectionName = QStringLiteral("tray");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");

QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection(ConnectionName).call(call);
}

QVariant ItemProperty(const QString& item, const QString& name)
{
    const QDBusMessage reply = Call(item, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {ItemInterface, name});
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
}

// The sizes of the pictures that an item offers as its icon.
QList<QSize> IconSizes(const QString& item)
{
    QList<QSize> sizes;
    const QDBusArgument pixmaps = ItemProperty(item, QStringLiteral("IconPixmap")).value<QDBusArgument>();
    if (pixmaps.currentType() != QDBusArgument::ArrayType)
        return sizes;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> pixels;
        pixmaps.endStructure();
        sizes << QSize(width, height);
    }
    pixmaps.endArray();
    return sizes;
}

// The labels of a menu's layout as the tray gets it, depth first.
void CollectLabels(const QDBusArgument& node, QStringList& labels)
{
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (properties.contains(QStringLiteral("label")))
        labels << properties.value(QStringLiteral("label")).toString();
    if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"))
        labels << QStringLiteral("---");
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        CollectLabels(child.variant().value<QDBusArgument>(), labels);
    }
    node.endArray();
    node.endStructure();
}

QStringList MenuLabels(const QString& item)
{
    const QString menu = ItemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    const QDBusMessage reply = Call(item, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                    {0, -1, QStringList()});
    QStringList labels;
    if (reply.arguments().size() == 2)
        CollectLabels(reply.arguments().at(1).value<QDBusArgument>(), labels);
    return labels;
}

}

// What a current desktop's tray runs on the session bus: items register
// with it, and the tray shows every registered item.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item may name itself by its object path alone.
        items << (service.startsWith(QLatin1Char('/')) ? message.service() : service);
        emit StatusNotifierItemRegistered(items.last());
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items;
};

// The real program on a session bus of its own whose tray speaks the
// StatusNotifierItem protocol of current desktops instead of XEmbed.
class TestStatusNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconIsAStatusNotifierItemWithTheMenu();

private:
    QProcess bus;
    QString address;
};

void TestStatusNotifier::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY2(bus.waitForStarted(), "needs dbus-daemon");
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

void TestStatusNotifier::iconIsAStatusNotifierItemWithTheMenu()
{
    QDBusConnection connection(ConnectionName);
    StatusNotifierWatcher watcher;
    QVERIFY(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                      QDBusConnection::ExportAllContents));
    QVERIFY(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    ProgramSandbox sandbox;
    QProcessEnvironment environment = sandbox.Environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess* copy = sandbox.Start({}, environment);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.RegisteredStatusNotifierItems().isEmpty(), StartLimitMilliseconds);
    const QString item = watcher.RegisteredStatusNotifierItems().first();

    QCOMPARE(ItemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Kestrova"));
    QCOMPARE(ItemProperty(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // The glyph first, the colour chart from the first sample on.
    QVERIFY(IconSizes(item).contains(QSize(16, 16)));
    QTRY_VERIFY_WITH_TIMEOUT(IconSizes(item).contains(QSize(64, 64)), StartLimitMilliseconds);

    const QStringList labels = MenuLabels(item);
    QCOMPARE(labels.size(), 11);
    QVERIFY2(labels.first().startsWith(QLatin1String("Free: ")), qPrintable(labels.join(QLatin1Char('|'))));
    QCOMPARE(labels.mid(4), (QStringList{"---", "Free Memory Now!", "---", "Kestrova Preferences...",
                                         "About Kestrova", "---", "Quit"}));

    // A click on the item opens the menu, as on the XEmbed tray.
    QVERIFY(!HasMenuOpen(copy->processId()));
    Call(item, ItemPath, ItemInterface, QStringLiteral("Activate"), {600, 10});
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    QCOMPARE(copy->state(), QProcess::Running);
}

QTEST_MAIN(TestStatusNotifier)
#include "tst_statusnotifier.moc"
