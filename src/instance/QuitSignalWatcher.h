// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the platform's requests to quit (SIGTERM, SIGINT, SIGHUP) into a
// clean end of the event loop, so everything is saved as after "Quit".
// Signal handlers may do next to nothing, so the handler only writes a byte
// to a socket pair that the event loop watches.
class QuitSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignalWatcher(QObject* parent);
    ~QuitSignalWatcher() override;

private:
    static void OnSignal(int signalNumber);
    void OnRequest();

    QSocketNotifier* notifier = nullptr;
};
