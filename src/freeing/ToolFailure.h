// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class QProcess;

// Why a freeing run failed, as the worker saw it end: the tool could not be
// started, ended with a status of its own, was killed, or could not be read.
class ToolFailure
{
    Q_DECLARE_TR_FUNCTIONS(ToolFailure)

public:
    enum class Kind {
        Missing,
        NotStartable,
        ExitStatus,
        Killed,
        Unreadable
    };

    // Queued signals carry a copy made from a default one.
    ToolFailure() = default;
    ToolFailure(Kind kind, int code = 0);

    // How a tool that has ended, or never started, failed; nothing for a
    // tool that ran, or runs on, as it should.
    static std::optional<ToolFailure> Of(const QProcess& tool);

    // One short line for the user.
    QString Reason() const;

private:
    Kind failureKind = Kind::Unreadable;
    // The status the tool ended with, or the signal that killed it.
    int failureCode = 0;
};
