#include "platform/Global.h"

#include <QDir>
#include <QProcess>

namespace {

QString InterpreterPath()
{
    const QString configured = QStringLiteral(KESTROVA_SCRIPT_INTERPRETER);
    if (QDir::isAbsolutePath(configured))
        return configured;
    return Global::ResourcesFolder() + QLatin1Char('/') + configured;
}

}

QString Global::RunAppleScript(const QString& script, QObject* parent, bool wait)
{
    const QStringList arguments{QStringLiteral("-l"), QStringLiteral("AppleScript")};
    auto* process = new QProcess(parent);
    // Nothing reads the interpreter's complaints; kept, they would pile up.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(InterpreterPath(), arguments, QIODevice::ReadWrite);
    // Bytes written before the interpreter is up are buffered by QProcess.
    process->write(script.toUtf8());
    process->closeWriteChannel();
    if (!wait)
        return QString();

    process->waitForReadyRead(-1);
    QByteArray output = process->readAllStandardOutput();
    process->deleteLater();

    const qsizetype nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromLatin1(output).trimmed();
}
