// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>

class QDBusPendingCallWatcher;

// Whether the session bus has a tray that shows StatusNotifierItems: a
// watcher whose host is registered. Follows the watcher's name and signals
// rather than asking again and again.
class StatusNotifierHostWatch : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierHostWatch(QObject* parent = nullptr);

    // False until the bus has answered the first question.
    bool IsKnown() const { return bKnown; }
    bool IsThere() const { return bThere; }

signals:
    // The host went, or the first answer was that there is none.
    void Changed();
    // A host came, with a new watcher or anew with the same one: items
    // registered before are unknown to it.
    void HostAppeared();

private slots:
    void OnHostRegistered();
    void OnHostUnregistered();

private:
    void OnOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    // A new owner's host is new to the tray even when the old one had one.
    void Ask(bool newOwner);
    void OnAnswer(QDBusPendingCallWatcher* call);
    void Settle(bool hostThere);

    QDBusServiceWatcher serviceWatcher;
    bool bKnown = false;
    bool bThere = false;
    // Answers to questions asked before the latest owner change are stale.
    quint64 questions = 0;
};
