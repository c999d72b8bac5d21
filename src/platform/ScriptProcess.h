// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <optional>
#include <sys/types.h>

class QSocketNotifier;

// One run of the script interpreter, started without copying this large
// program's address space: the run leads a process group of its own, gets
// its input as standard input, has one output channel read through a pipe
// and the other sent nowhere, and inherits no other descriptor of ours.
// Whatever is left of a run when its object goes is killed with its group.
class ScriptProcess : public QObject
{
    Q_OBJECT

public:
    enum class Channel {
        None,
        StandardOutput,
        StandardError
    };

    explicit ScriptProcess(QObject* parent);
    ~ScriptProcess() override;

    // False when the program could not be started.
    bool Start(const QString& program, const QStringList& arguments, const QByteArray& input, Channel read);
    bool IsRunning();

    // Waits for the first output and takes it together with whatever
    // follows it without a pause; the wait also ends with the run. Nothing
    // when the output runs past limit bytes or has not ended by the
    // deadline: such a run is given up on, however it writes.
    std::optional<QByteArray> ReadFirstOutput(QDeadlineTimer deadline, qsizetype limit);
    // Waits for the run's end, reading meanwhile; false when the deadline
    // came first. Of a long output only the tail is kept.
    bool WaitForEnd(QDeadlineTimer deadline);
    QByteArray Output() const { return output; }
    bool ExitedWithSuccess() const { return bReaped && bExitedNormally && exitCode == 0; }

    // Leaves the run to itself: it is reaped when it ends.
    void LetRunOn();
    // Kills a run still going, with its group, and deletes this object
    // through the event loop once the run is reaped, which the call itself
    // waits for only briefly.
    void Release();

signals:
    void Ended();

private:
    // Reads what the pipe holds, up to most bytes, closing it at the
    // output's end; true when there was something.
    bool ReadAvailable(qsizetype most);
    bool Reap();
    bool AwaitEnd(int milliseconds);
    void KillGroup();
    void CloseOutput();

    pid_t pid = -1;
    int processFd = -1;
    int outputFd = -1;
    bool bReaped = false;
    bool bExitedNormally = false;
    int exitCode = -1;
    QByteArray output;
    QSocketNotifier* endNotifier = nullptr;
};
