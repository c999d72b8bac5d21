// SPDX-License-Identifier: GPL-3.0-or-later
// sni_host
// A StatusNotifierItem tray on the session bus, as panels are: a watcher
// with its host registered, which fetches an item's picture when the item
// registers and again at every NewIcon, and counts the fetches on stdout
// when it ends (SIGTERM).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// The signal handler writes to [1] and the event loop watches [0]. At file scope because a handler
// without captures can reach nothing local.
int stopPipe[2];

}

class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    // True from the start, without waiting for a host to register, since this process plays both
    // parts.
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return items; }
    int Fetches() const { return fetches; }

public slots:
    // Qt fills in the trailing message parameter itself; callers on the bus pass only the text.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item registers with either its bus name or an object path. For a path the sender's
        // own connection name, such as :1.42, is kept instead.
        const QString item = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        items << item;
        emit StatusNotifierItemRegistered(item);
        Fetch(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}
    void OnNewIcon(const QDBusMessage& message) { Fetch(message.service()); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // As a panel does: the picture, read and thrown away once it has come.
    void Fetch(const QString& item)
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({ItemInterface, QStringLiteral("IconPixmap")});
        // Not waited for, so a slow item cannot hold up the event loop. The count is of requests
        // made, whether or not they are answered.
        QDBusConnection::sessionBus().asyncCall(get);
        ++fetches;
    }

    QStringList items;
    int fetches = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is taken: items may call as soon as the name appears,
    // and must find the object there.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllContents)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "sni_host: cannot own the watcher's name on the session bus\n");
        return 1;
    }
    // The empty service and path match any sender, so one connection serves all items; OnNewIcon
    // learns from the message which one it was.
    bus.connect(QString(), QString(), ItemInterface, QStringLiteral("NewIcon"), &watcher,
                SLOT(OnNewIcon(QDBusMessage)));
    // The pipe has to exist before the handler that writes to it is installed.
    if (::pipe(stopPipe) != 0)
        return 1;
    // A handler may only make async-signal-safe calls, which write is and quitting the application
    // is not. A byte written before the loop runs stays in the pipe and ends it once it starts.
    std::signal(SIGTERM, [](int) { [[maybe_unused]] const auto written = ::write(stopPipe[1], "x", 1); });
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    const int status = application.exec();
    // Reached only after the loop has ended, so the count is final.
    std::printf("%d\n", watcher.Fetches());
    return status;
}

#include "sni_host.moc"
