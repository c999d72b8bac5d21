// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/StatusNotifierHostWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Asks the watcher over the session bus, without blocking, whether a host is registered, and keeps
// that answer current from owner changes and host signals. Each such event raises questions, so an
// answer still under way to an earlier question is dropped in OnAnswer. An answer that still
// counts ends in HostAppeared or in Settle, which emits Changed only when the state is new.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

}

StatusNotifierHostWatch::StatusNotifierHostWatch(QObject* parent)
    : QObject(parent)
    , serviceWatcher(WatcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // No answer can come without a bus, so the state becomes known here. Nothing is connected
        // during construction, so the creator must read the state itself afterwards.
        Settle(false);
        return;
    }
    connect(&serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierHostWatch::OnOwnerChanged);
    // Whoever owns the name later sends these; the bus routes them by name.
    bus.connect(WatcherService, WatcherPath, WatcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(OnHostRegistered()));
    bus.connect(WatcherService, WatcherPath, WatcherInterface, QStringLiteral("StatusNotifierHostUnregistered"), this,
                SLOT(OnHostUnregistered()));
    Ask(true);
}

void StatusNotifierHostWatch::OnOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    ++questions;
    if (newOwner.isEmpty())
        Settle(false);
    else
        Ask(true);
}

void StatusNotifierHostWatch::OnHostRegistered()
{
    ++questions;
    bKnown = true;
    bThere = true;
    emit HostAppeared();
}

void StatusNotifierHostWatch::OnHostUnregistered()
{
    // Another host may remain, so the watcher is asked instead of assuming none.
    ++questions;
    Ask(false);
}

void StatusNotifierHostWatch::Ask(bool newOwner)
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question.setArguments({WatcherInterface, QStringLiteral("IsStatusNotifierHostRegistered")});
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(question), this);
    // A question sent at 3 is ignored if a signal has raised the counter to 4 before its answer
    // arrives.
    call->setProperty("question", questions);
    call->setProperty("newOwner", newOwner);
    connect(call, &QDBusPendingCallWatcher::finished, this, &StatusNotifierHostWatch::OnAnswer);
}

void StatusNotifierHostWatch::OnAnswer(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (call->property("question").toULongLong() != questions)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    const bool hostThere = !reply.isError() && reply.value().variant().toBool();
    // After a direct change of owner bThere is still true, so newOwner is what makes the new host
    // known.
    if (hostThere && (!bThere || call->property("newOwner").toBool())) {
        bKnown = true;
        bThere = true;
        emit HostAppeared();
        return;
    }
    Settle(hostThere);
}

void StatusNotifierHostWatch::Settle(bool hostThere)
{
    // bThere starts false, so without bKnown a first answer of no host would go unreported.
    if (bKnown && bThere == hostThere)
        return;
    bKnown = true;
    bThere = hostThere;
    emit Changed();
}
