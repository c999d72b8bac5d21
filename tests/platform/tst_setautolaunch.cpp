// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "LoginItemScripts.h"
#include "platform/Global.h"
#include "platform/ResourcesFolder.h"
#include "platform/ScriptProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records the script and the command line in files beside itself, and
// prints nothing, so the runner can only return once it has ended.
const QByteArray RecordingInterpreter = "printf '%s|' \"$@\" > \"${0%/*}/arguments\"; cat > \"${0%/*}/script.part\"; "
                                        "mv \"${0%/*}/script.part\" \"${0%/*}/script\"";

// Gives a marker instead of empty bytes when the file cannot be opened, so that a failed
// comparison tells a script never sent from one sent empty.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The file is closed by its destructor on return, before the caller can run it; Linux refuses to
// execute a file that is still open for writing.
bool WriteExecutable(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}

// The path in the script depends on where the running program lies. One test therefore calls
// SetAutoLaunch in this process, to see the process object it leaves, and the other runs copies of
// a probe from folders of many shapes.
class TestSetAutoLaunch : public QObject
{
    Q_OBJECT

private slots:
    void waitsForTheInterpreterUnderTheApplication();
    void sendsScript_data();
    void sendsScript();
};

void TestSetAutoLaunch::waitsForTheInterpreterUnderTheApplication()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), RecordingInterpreter));
    const QString resources = Global::ResourcesFolder();
    // A script left by an earlier run would otherwise pass for the one sent now.
    QFile::remove(resources + QStringLiteral("/script"));

    Global::SetAutoLaunch(true);
    // Two levels up from Contents/MacOS is the bundle's folder, the path expected in the script.
    const QString bundle = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
    // Read at once, without retries: the interpreter moves the script to this name as its last
    // step, so it is there only if SetAutoLaunch waited for the end.
    QCOMPARE(ReadFile(resources + QStringLiteral("/script")), AddLoginItemScript(bundle.toUtf8()));
    QCOMPARE(ReadFile(resources + QStringLiteral("/arguments")), QByteArray("-l|AppleScript|"));
    // The process belongs to the application object and is only marked for deletion when the call
    // returns. It goes when the event loop, imitated by the next line, delivers that deletion.
    QCOMPARE(QCoreApplication::instance()->findChildren<ScriptProcess*>().size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QCoreApplication::instance()->findChildren<ScriptProcess*>().isEmpty());
}

void TestSetAutoLaunch::sendsScript_data()
{
    // The probe runs from "{root}/<folder>"; its Resources folder is the
    // folder's sibling.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<bool>("on");
    // The text inside the script's quotes, with "{root}" for the test's folder.
    QTest::addColumn<QByteArray>("quoted");

    const QString name = QStringLiteral("Kestrova");
    QTest::newRow("add, plain path") << QStringLiteral("apps/Kestrova.app/Contents/MacOS") << name << true
                                     << QByteArray("{root}/apps/Kestrova.app");
    // A quote would end the text inside the script's own quotes, so it has to arrive with a
    // backslash before it.
    QTest::newRow("add, double quote") << QStringLiteral("say \"hi\"/Kestrova.app/Contents/MacOS") << name << true
                                       << QByteArray(R"({root}/say \"hi\"/Kestrova.app)");
    // The folder's name has a single backslash, written as two in this C++ literal. The raw string
    // expects two real ones in the script.
    QTest::newRow("add, backslash") << QStringLiteral("back\\slash/Kestrova.app/Contents/MacOS") << name << true
                                    << QByteArray(R"({root}/back\\slash/Kestrova.app)");
    // The expected literal is split before the e, since a hexadecimal escape takes in all the
    // hexadecimal digits that follow: \x9fe would be one number, too large for a char.
    QTest::newRow("add, non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe/Kestrova.app/Contents/MacOS") << name << true
                                    << QByteArray("{root}/Gr\xc3\xbc\xc3\x9f"
                                                  "e/Kestrova.app");
    QTest::newRow("add, outside any bundle") << QStringLiteral("bin") << name << true << QByteArray("{root}/bin");
    // The folder contains /Contents/MacOS twice. Cutting at the first would give {root}/a, which
    // is not the bundle.
    QTest::newRow("add, cut at the last occurrence") << QStringLiteral("a/Contents/MacOS/b.app/Contents/MacOS") << name
                                                     << true << QByteArray("{root}/a/Contents/MacOS/b.app");
    // Everything from /Contents/MacOS onwards is dropped, the folder below it included.
    QTest::newRow("add, MacOS folder further in")
        << QStringLiteral("x.app/Contents/MacOS/inner") << name << true << QByteArray("{root}/x.app");
    QTest::newRow("add, other case is no bundle")
        << QStringLiteral("x.app/contents/macos") << name << true << QByteArray("{root}/x.app/contents/macos");
    // Removal goes by the application's name; the folder plays no part in the expected text.
    QTest::newRow("remove") << QStringLiteral("apps/Kestrova.app/Contents/MacOS") << name << false
                            << QByteArray("Kestrova");
    // The dash at the end becomes a blank too, and that blank is not trimmed.
    QTest::newRow("remove, dashes become blanks")
        << QStringLiteral("apps/Kestrova.app/Contents/MacOS") << QStringLiteral("Kes-tro-va-") << false
        << QByteArray("Kes tro va ");
    QTest::newRow("remove, quote and backslash in the name")
        << QStringLiteral("apps/Kestrova.app/Contents/MacOS") << QStringLiteral("Kes\"tro\\va") << false
        << QByteArray(R"(Kes\"tro\\va)");
}

void TestSetAutoLaunch::sendsScript()
{
    QFETCH(QString, folder);
    QFETCH(QString, applicationName);
    QFETCH(bool, on);
    QFETCH(QByteArray, quoted);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(folder);
    const QString resources = programFolder + QStringLiteral("/../Resources");
    QVERIFY(QDir().mkpath(programFolder));
    QVERIFY(QDir().mkpath(resources));
    const QString probe = programFolder + QStringLiteral("/autolaunch_probe");
    // A copy and not a symbolic link: on Linux Qt takes the application's folder from the resolved
    // executable, so a link would lead back to the build folder. The copy keeps the permission to
    // execute.
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_AUTOLAUNCH_PROBE), probe));
    QVERIFY(WriteExecutable(resources + QStringLiteral("/osascript"), "#!/bin/sh\n" + RecordingInterpreter + '\n'));

    QProcess run;
    // The arguments go to the probe as a list with no shell between, so quotes and backslashes in
    // the name arrive unchanged.
    run.start(probe, {on ? QStringLiteral("add") : QStringLiteral("remove"), applicationName});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);

    // Filled in only now because the folder did not exist when the rows were made. Its path goes
    // in as it is, so it must not itself contain a quote or a backslash.
    quoted.replace("{root}", root.path().toUtf8());
    // Compared as text, so that a failure prints the scripts with their letters readable.
    QCOMPARE(QString::fromUtf8(ReadFile(resources + QStringLiteral("/script"))),
             QString::fromUtf8(on ? AddLoginItemScript(quoted) : RemoveLoginItemScript(quoted)));
}

QTEST_GUILESS_MAIN(TestSetAutoLaunch)
#include "tst_setautolaunch.moc"
