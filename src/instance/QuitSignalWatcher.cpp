// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/QuitSignalWatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Hands quit signals to the event loop: OnSignal, being static, writes to end 0 of this file-wide
// pair, and the notifier on end 1 calls OnRequest. One watcher at a time may own the pair.
int requestPair[2] = {-1, -1};
constexpr int QuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

}

QuitSignalWatcher::QuitSignalWatcher(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requestPair) != 0)
        return;
    notifier = new QSocketNotifier(requestPair[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::OnRequest);

    struct sigaction action
    {
    };
    action.sa_handler = &QuitSignalWatcher::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Handlers go in last, when both ends exist; had socketpair failed, the signals would keep
    // their earlier handling.
    for (int signalNumber : QuitSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    // Handlers go before the ends close, so none writes to a closed descriptor.
    for (int signalNumber : QuitSignals)
        ::signal(signalNumber, SIG_DFL);
    for (int& end : requestPair) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void QuitSignalWatcher::OnSignal(int)
{
    const char request = 1;
    [[maybe_unused]] const auto written = ::write(requestPair[0], &request, 1);
}

void QuitSignalWatcher::OnRequest()
{
    char request = 0;
    // Unread, the byte would keep the notifier firing.
    [[maybe_unused]] const auto got = ::read(requestPair[1], &request, 1);
    QCoreApplication::quit();
}
