#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "app/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList AsNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                           QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                           QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};

// nobody has to pass through the sandbox to reach its own home and the
// shared folder; the test user's folders inside stay closed to it.
void OpenToOtherUsers(const ProgramSandbox& sandbox)
{
    ::chmod(QFile::encodeName(sandbox.Path()).constData(), 0755);
}

// Empty when nobody's home could not be made.
QProcessEnvironment NobodyEnvironment(const ProgramSandbox& sandbox)
{
    const QString home = sandbox.Path(QStringLiteral("nobody"));
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || !QDir().mkdir(home)
        || ::chown(QFile::encodeName(home).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
        return QProcessEnvironment();
    QProcessEnvironment environment = sandbox.Environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return environment;
}

int RunAsNobody(const QString& script, const QString& directory)
{
    QProcess shell;
    shell.setWorkingDirectory(directory);
    shell.start(AsNobody.first(), AsNobody.mid(1) + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script});
    const bool finished = shell.waitForFinished(StartLimitMilliseconds);
    return finished && shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

}

// Another user's starts are another program's: they can neither reach the
// test user's running copy nor stop it from running, whatever they leave in
// the folders the two users share.
class TestOtherUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cannotReachCopyThroughItsRuntimeDir();
    void cannotBlockFallbackDirectory_data();
    void cannotBlockFallbackDirectory();

private:
    // The build tree may lie where nobody cannot enter, so both users run a
    // copy of the bundle from a folder open to everyone.
    QTemporaryDir openFolder;
    QString openProgram;
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestOtherUser::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("only root can start the program as another user");
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");

    QVERIFY(openFolder.isValid());
    ::chmod(QFile::encodeName(openFolder.path()).constData(), 0755);
    const QString bundle = QFileInfo(QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE)).absolutePath() + QStringLiteral("/../..");
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QDir(bundle).absolutePath(), openFolder.path()}), 0);
    openProgram = openFolder.filePath(QStringLiteral("Kestrova.app/Contents/MacOS/Kestrova"));

    ProgramSandbox probe;
    probe.SetProgram(openProgram);
    OpenToOtherUsers(probe);
    const QProcessEnvironment nobody = NobodyEnvironment(probe);
    QVERIFY(!nobody.isEmpty());
    const QString outcome = EndOf(probe.Start({QStringLiteral("-q")}, nobody, AsNobody));
    QVERIFY2(outcome == QStringLiteral("exit 0"),
             qPrintable(outcome + QStringLiteral(": nobody must be able to run ")
                        + openProgram + QStringLiteral(" and reach the X server (one started without -auth)")));
}

void TestOtherUser::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
    sandbox->SetProgram(openProgram);
    OpenToOtherUsers(*sandbox);
}

void TestOtherUser::cleanup()
{
    sandbox.reset();
}

void TestOtherUser::cannotReachCopyThroughItsRuntimeDir()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* rootCopy = sandbox->Start();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);

    QProcessEnvironment nobody = NobodyEnvironment(*sandbox);
    QVERIFY(!nobody.isEmpty());
    nobody.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandbox->RuntimeDir());
    QProcess* nobodyStart = sandbox->Start({}, nobody, AsNobody);
    // The other user's start is the first of its own program, so it runs.
    QCOMPARE(AwaitWindow(nobodyStart), WindowMapped);
    QCOMPARE(nobodyStart->state(), QProcess::Running);
    QVERIFY(!HasMappedWindow(rootCopy->processId()));

    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    QCOMPARE(AwaitWindow(rootCopy), WindowMapped);
}

void TestOtherUser::cannotBlockFallbackDirectory_data()
{
    // What nobody prepares in the shared folder where the test user's
    // fallback folder belongs, and where, inside the sandbox, the test user's
    // files would land if the program trusted it.
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<QString>("trap");
    const QString fallback = QStringLiteral("kestrova-%1").arg(::geteuid());
    QTest::newRow("open directory")
        << QStringLiteral("mkdir -m 0777 ") + fallback << QStringLiteral("shared/") + fallback;
    QTest::newRow("directory closed to others")
        << QStringLiteral("mkdir -m 0700 ") + fallback << QStringLiteral("shared/") + fallback;
    QTest::newRow("symlink to an open directory")
        << QStringLiteral("mkdir -m 0777 trap && ln -s trap ") + fallback << QStringLiteral("shared/trap");
    // The target itself passes every check; only the link, which nobody can
    // point elsewhere at any moment, gives it away.
    QTest::newRow("symlink to a private folder of the test user")
        << QStringLiteral("ln -s ../tmp ") + fallback << QStringLiteral("tmp");
    QTest::newRow("dangling symlink") << QStringLiteral("ln -s trap ") + fallback << QStringLiteral("shared/trap");
}

void TestOtherUser::cannotBlockFallbackDirectory()
{
    QFETCH(QString, preparation);
    QFETCH(QString, trap);
    const QString shared = sandbox->Path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    QCOMPARE(RunAsNobody(preparation, shared), 0);

    QProcessEnvironment environment = sandbox->Environment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), shared);
    QProcess* first = sandbox->Start({}, environment);
    QCOMPARE(AwaitWindow(first), WindowMapped);
    QCOMPARE(EndOf(sandbox->Start({}, environment)), QStringLiteral("exit 0"));
    QCOMPARE(first->state(), QProcess::Running);

    const QDir trapped(sandbox->Path(trap));
    QCOMPARE(trapped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
}

QTEST_GUILESS_MAIN(TestOtherUser)
#include "tst_otheruser.moc"
