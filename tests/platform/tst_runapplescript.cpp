#include "FakeResource.h"
#include "platform/Global.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

bool InstallInterpreter(const QByteArray& body)
{
    return InstallFakeProgram(QStringLiteral("osascript"), body);
}

}

class TestRunAppleScript : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void scriptArrivesOnStandardInput();
    void emptyScriptStillRunsTheInterpreter();
    void noWaitReturnsAtOnceAndLeavesTheProcessToItsParent();
    void onlyTheFirstBurstIsRead();
    void standardErrorIsNotKept();
    void missingInterpreterGivesEmptyText();
};

void TestRunAppleScript::output_data()
{
    QTest::addColumn<QByteArray>("interpreter");
    QTest::addColumn<QString>("result");

    QTest::newRow("trailing line ending trimmed") << QByteArray("printf 'hello\\rworld\\n'") << "hello\rworld";
    QTest::newRow("blanks around trimmed") << QByteArray("printf '  two words \\n\\n'") << "two words";
    QTest::newRow("NUL ends the result") << QByteArray("printf 'abc\\000def'") << "abc";
    QTest::newRow("bytes above 127 are Latin-1") << QByteArray("printf '\\303\\251\\377'")
                                                 << QString::fromLatin1("\xc3\xa9\xff");
    QTest::newRow("standard error is not read") << QByteArray("echo oops >&2; exit 1") << "";
}

void TestRunAppleScript::output()
{
    QFETCH(QByteArray, interpreter);
    QFETCH(QString, result);
    QVERIFY(InstallInterpreter(interpreter));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("anything"), &parent, true), result);
}

void TestRunAppleScript::scriptArrivesOnStandardInput()
{
    QVERIFY(InstallInterpreter("input=$(cat); printf '%s|' \"$@\" \"$input\""));
    QObject parent;
    const QString script = QStringLiteral("do shell script \"echo \\\"gr\u00fc\u00df\\\"\"\nsecond line");
    QCOMPARE(Global::RunAppleScript(script, &parent, true),
             QStringLiteral("-l|AppleScript|") + QString::fromLatin1(script.toUtf8()) + QLatin1Char('|'));
}

void TestRunAppleScript::emptyScriptStillRunsTheInterpreter()
{
    QVERIFY(InstallInterpreter("wc -c"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QString(), &parent, true), QStringLiteral("0"));
}

void TestRunAppleScript::noWaitReturnsAtOnceAndLeavesTheProcessToItsParent()
{
    QVERIFY(InstallInterpreter("cat >/dev/null; sleep 30"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, false), QString());
    const auto processes = parent.findChildren<QProcess*>();
    QCOMPARE(processes.size(), 1);
    QVERIFY(processes.first()->state() != QProcess::NotRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(parent.findChildren<QProcess*>().size(), 1);
}

void TestRunAppleScript::onlyTheFirstBurstIsRead()
{
    QVERIFY(InstallInterpreter("printf first; sleep 1; printf second"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true), QStringLiteral("first"));
    // The waiting call hands its process to the event loop for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(parent.findChildren<QProcess*>().isEmpty());
}

void TestRunAppleScript::standardErrorIsNotKept()
{
    QVERIFY(InstallInterpreter("head -c 4000000 /dev/zero >&2; echo done"));
    QObject parent;
    Global::RunAppleScript(QStringLiteral("ignored"), &parent, false);
    QProcess* process = parent.findChild<QProcess*>();
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->readAllStandardError(), QByteArray());
    QCOMPARE(process->readAllStandardOutput(), QByteArray("done\n"));
}

void TestRunAppleScript::missingInterpreterGivesEmptyText()
{
    QFile::remove(Global::ResourcesFolder() + QStringLiteral("/osascript"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), &parent, true), QString());
}

QTEST_GUILESS_MAIN(TestRunAppleScript)
#include "tst_runapplescript.moc"
