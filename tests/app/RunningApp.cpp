// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningApp.h"

#include "FakeResource.h"
#include "app/MyApp.h"
#include "platform/ResourcesFolder.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Puts a fake osascript in place that logs what it reads on standard input, and drives the
// application's event loop. The fake appends each script and a separator line to a log in the
// resources folder, which RecordedScripts() splits at the same line. Installing it again starts an
// empty log, so counts taken before no longer hold.
const QString RecordName = QStringLiteral("scripts.log");
// Scripts are separated by a line of their own; none of ours holds one.
const QByteArray RecordSeparator = "----";

}

bool InstallRecordingInterpreter(const QByteArray& report)
{
    QFile::remove(Global::ResourcesFolder() + QLatin1Char('/') + RecordName);
    return !report.isEmpty() && WriteResource(QStringLiteral("report.txt"), report)
        && InstallFakeProgram(QStringLiteral("osascript"),
                              "here=$(dirname \"$0\")\n"
                              "script=$(cat)\n"
                              "printf '%s\\n"
                                  + RecordSeparator + "\\n' \"$script\" >> \"$here/" + RecordName.toLatin1()
                                  + "\"\n"
                                    "case \"$script\" in *vm_stat*) cat \"$here/report.txt\";; esac");
}

QStringList RecordedScripts()
{
    QFile record(Global::ResourcesFolder() + QLatin1Char('/') + RecordName);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QStringList scripts = QString::fromUtf8(record.readAll())
                              .split(QLatin1Char('\n') + QString::fromLatin1(RecordSeparator) + QLatin1Char('\n'));
    // Each script ends with a separator, so the split leaves an empty last piece: two scripts give
    // three pieces, an empty log gives one.
    scripts.removeLast();
    return scripts;
}

void DeliverQueuedChanges()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

int ExecUntilQuit(const std::function<void()>& request)
{
    // The request waits for the loop, since a quit before exec() would be lost.
    QTimer::singleShot(0, qApp, request);
    QTimer failSafe;
    QObject::connect(&failSafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    failSafe.start(5000);
    return QCoreApplication::exec();
}

int RunInsideMyApp(QObject& test, int argc, char** argv)
{
    // Declared before the application, so the folder outlives it.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QStandardPaths::setTestModeEnabled(true);
    MyApp app(argc, argv);
    return QTest::qExec(&test, argc, argv);
}
