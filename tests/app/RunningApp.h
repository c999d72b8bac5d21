// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>

class QObject;

// The program's one top-level window of type T, or null.
template <typename T> T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget))
            return window;
    }
    return nullptr;
}

// A stand-in interpreter that writes down every script it is given and
// answers the memory report with report (one write, as the runner reads);
// false, with nothing installed, for an empty report (a fixture not found).
bool InstallRecordingInterpreter(const QByteArray& report);
// The scripts the stand-in has been given so far, in order.
QStringList RecordedScripts();

// Runs the preference changes that the event loop would run next.
void DeliverQueuedChanges();

// Runs the event loop, starting it with request; what exec() returned, or 3
// when the loop was still running after a while.
int ExecUntilQuit(const std::function<void()>& request);

// Runs test inside an application object of its own, with a lock folder of
// its own so that a running Kestrova is no matter, and settings in test mode.
int RunInsideMyApp(QObject& test, int argc, char** argv);
