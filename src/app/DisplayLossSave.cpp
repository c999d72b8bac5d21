// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayLossSave.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Long enough for a save behind a hung sample, which is cut off sooner.
constexpr int GuiThreadPatienceMilliseconds = 3000;

// Constructed before main, so destroyed only after every exit hook that the
// run registers.
std::function<void()> armedSave;
// What other threads may know of it.
std::atomic<bool> armed{false};

// On the GUI thread only, where the windows and the preferences live.
void RunArmedSave()
{
    // Once, even when saving says something that comes back here.
    const std::function<void()> save = std::exchange(armedSave, nullptr);
    armed = false;
    if (save)
        save();
}

void SaveBeforeTheEnd()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !armed)
        return;
    if (QThread::currentThread() == application->thread()) {
        RunArmedSave();
        return;
    }
    // Qt's Wayland plugin ends the process from a reading thread of its
    // own, while the GUI thread waits in its event loop: that one saves,
    // and this thread waits for it a while before it ends everything.
    const auto saved = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        application,
        [saved] {
            RunArmedSave();
            saved->release();
        },
        Qt::QueuedConnection);
    saved->tryAcquire(1, GuiThreadPatienceMilliseconds);
}

}

void DisplayLossSave::Arm(std::function<void()> save)
{
    // Registered after the store's first use, the hook runs while what the
    // store needs of Qt is still there.
    static const bool hooked = std::atexit(&SaveBeforeTheEnd) == 0;
    if (!hooked)
        return;
    armedSave = std::move(save);
    armed = true;
}

void DisplayLossSave::Disarm()
{
    armed = false;
    armedSave = nullptr;
}

void DisplayLossSave::NoteMessage(QtMsgType type, const QString& message)
{
    // "The Wayland connection broke. Did the Wayland compositor die?" or
    // "The Wayland connection experienced a fatal error: …"; Qt 6.4 then
    // ends the process at once with _exit(1).
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The Wayland connection ")))
        SaveBeforeTheEnd();
}
