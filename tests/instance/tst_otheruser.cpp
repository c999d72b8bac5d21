// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "SocketProbe.h"
#include "TrayHost.h"
#include "instance/InstanceConnection.h"
#include "instance/InstanceSocket.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QStringList AsNobody{QStringLiteral("setpriv"),         QStringLiteral("--reuid=nobody"),
                           QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                           QStringLiteral("--pdeathsig"),     QStringLiteral("KILL")};

constexpr int AnswerLimitMilliseconds = 5000;

// nobody has to pass through the sandbox to reach its own home and the
// program; the test user's folders inside stay closed to it.
void OpenToOtherUsers(const ProgramSandbox& sandbox)
{
    ::chmod(QFile::encodeName(sandbox.Path()).constData(), 0755);
}

bool GiveToNobody(const QString& path, const passwd& nobody)
{
    return ::chown(QFile::encodeName(path).constData(), nobody.pw_uid, nobody.pw_gid) == 0;
}

// Empty when nobody's home, or its copy of the X server's cookie, could not
// be made.
QProcessEnvironment NobodyEnvironment(const ProgramSandbox& sandbox)
{
    const QString home = sandbox.Path(QStringLiteral("nobody"));
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || !QDir().mkdir(home) || !GiveToNobody(home, *nobody))
        return QProcessEnvironment();
    QProcessEnvironment environment = sandbox.Environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The test user's copy is the test user's alone.
    if (const QString authority = sandbox.AuthorityFile(); !authority.isEmpty()) {
        const QString nobodysCopy = home + QStringLiteral("/.Xauthority");
        if (!QFile::copy(authority, nobodysCopy) || !GiveToNobody(nobodysCopy, *nobody))
            return QProcessEnvironment();
        environment.insert(QStringLiteral("XAUTHORITY"), nobodysCopy);
    }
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

// A process of nobody's that runs work, which may use plain system calls
// only, and dies with the test. -1 when it could not be started.
template <typename Work> pid_t ForkAsNobody(Work work)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A peer that hangs up must cost a write, not the process.
    ::signal(SIGPIPE, SIG_IGN);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(127);
    ::_exit(work());
}

int ExitCodeOf(pid_t child)
{
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How nobody fared sending a message straight to address.
enum Delivery {
    Acknowledged,
    Unanswered,
    Unreachable
};

int DeliverAsNobody(const QByteArray& address, const QByteArray& frame)
{
    return ExitCodeOf(ForkAsNobody([&address, &frame] {
        const int socket = InstanceSocket::Connect(address);
        if (socket < 0)
            return int(Unreachable);
        pollfd answer{socket, POLLIN, 0};
        char byte = 0;
        const bool acknowledged = ::write(socket, frame.constData(), size_t(frame.size())) == frame.size()
            && ::poll(&answer, 1, AnswerLimitMilliseconds) == 1 && ::read(socket, &byte, 1) == 1
            && byte == InstanceConnection::Acknowledgement;
        return int(acknowledged ? Acknowledged : Unanswered);
    }));
}

// nobody holds these names and answers every message as a running copy
// would, until the test ends.
class Squatter
{
public:
    ~Squatter()
    {
        if (child <= 0)
            return;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    bool Squat(const QByteArrayList& addresses)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        child = ForkAsNobody([&addresses, &ready] {
            std::vector<pollfd> listeners;
            for (const QByteArray& address : addresses) {
                const int socket = InstanceSocket::Listen(address);
                if (socket < 0)
                    return 1;
                listeners.push_back({socket, POLLIN, 0});
            }
            if (::write(ready[1], "+", 1) != 1)
                return 1;
            for (;;) {
                ::poll(listeners.data(), nfds_t(listeners.size()), -1);
                for (const pollfd& listener : listeners) {
                    const int peer = ::accept(listener.fd, nullptr, nullptr);
                    if (peer < 0)
                        continue;
                    ::write(peer, &InstanceConnection::Acknowledgement, 1);
                    ::close(peer);
                }
            }
        });
        ::close(ready[1]);
        char signal = 0;
        const bool squatting = child > 0 && ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        return squatting;
    }

private:
    pid_t child = -1;
};

}

// Another user's starts are another program's: they can neither reach the
// test user's running copy nor stop it from running as the one copy,
// whatever they leave in the places the two users share.
// A tray stands on the display throughout: a copy started hidden without
// one shows its window by itself after a while, so only beside a tray does
// its window on screen show that a later start's message reached it.
class TestOtherUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cannotReachCopyThroughItsRuntimeDir();
    void cannotBlockFallbackPlaces_data();
    void cannotBlockFallbackPlaces();
    void squattedNameNeitherAnswersNorBlocks();
    void freedFallbackFolderKeepsOneCopy();
    void cannotTalkToCopyInSharedNamespace();

private:
    // A hidden copy in a private world where nobody has taken the test
    // user's folder in /tmp, so the copy listens in the abstract namespace;
    // null when it did not come up. Its name shows up in name.
    QProcess* StartWithFallbackTaken(QByteArray& name);
    QProcess* StartHidden();
    QString LaterStart();

    std::unique_ptr<ProgramSandbox> sandbox;
    std::unique_ptr<TrayHost> tray;
};

void TestOtherUser::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("only root can start the program as another user");
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");

    ProgramSandbox probe;
    OpenToOtherUsers(probe);
    const QProcessEnvironment nobody = NobodyEnvironment(probe);
    QVERIFY(!nobody.isEmpty());
    const QString outcome = EndOf(probe.Start({QStringLiteral("-q")}, nobody, AsNobody));
    QVERIFY2(outcome == QStringLiteral("exit 0"),
             qPrintable(outcome + QStringLiteral(": nobody must be able to run the program in ") + probe.Path()
                        + QStringLiteral(" and reach the X server")));
}

void TestOtherUser::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
    OpenToOtherUsers(*sandbox);
    tray = std::make_unique<TrayHost>();
    QVERIFY2(tray->Start(), "needs trayer");
}

void TestOtherUser::cleanup()
{
    sandbox.reset();
    tray.reset();
}

QProcess* TestOtherUser::StartWithFallbackTaken(QByteArray& name)
{
    if (RunAsNobody(QStringLiteral("mkdir -m 0700 kestrova-%1").arg(::geteuid()), sandbox->WorldTmp()) != 0)
        return nullptr;
    QProcess* copy = StartHidden();
    // Any user can read which names a copy listens on.
    QByteArrayList names;
    if (!copy
        || !QTest::qWaitFor([&] { return (names = ListeningAddresses(copy->processId())).size() == 1; },
                            StartLimitMilliseconds))
        return nullptr;
    name = names.first();
    return name.startsWith('\0') ? copy : nullptr;
}

QProcess* TestOtherUser::StartHidden()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    const int started = sandbox->StoredStartCount();
    QProcess* copy = sandbox->Start({}, sandbox->Environment(), sandbox->InPrivateWorld());
    return QTest::qWaitFor([&] { return sandbox->StoredStartCount() > started; }, StartLimitMilliseconds) ? copy
                                                                                                          : nullptr;
}

QString TestOtherUser::LaterStart()
{
    return EndOf(sandbox->Start({}, sandbox->Environment(), sandbox->InPrivateWorld()));
}

void TestOtherUser::cannotReachCopyThroughItsRuntimeDir()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* rootCopy = sandbox->Start();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    const QString icon = AwaitEmbeddedIcon(*tray, rootCopy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));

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

void TestOtherUser::cannotBlockFallbackPlaces_data()
{
    // What nobody prepares, in the shared folder given, where a place of the
    // test user's belongs, and where, inside the sandbox, the test user's
    // files would land if the program trusted it. @private is a private
    // folder of the test user's.
    QTest::addColumn<bool>("inRunUser");
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<QString>("trap");
    const QString uid = QString::number(::geteuid());
    const QString fallback = QStringLiteral("kestrova-") + uid;
    const QString tmpTrap = QStringLiteral("world/tmp/");
    QTest::newRow("open directory in /tmp")
        << false << QStringLiteral("mkdir -m 0777 ") + fallback << tmpTrap + fallback;
    QTest::newRow("directory in /tmp closed to others")
        << false << QStringLiteral("mkdir -m 0700 ") + fallback << tmpTrap + fallback;
    QTest::newRow("symlink in /tmp to an open directory")
        << false << QStringLiteral("mkdir -m 0777 trap && ln -s trap ") + fallback << tmpTrap + QStringLiteral("trap");
    // The target itself passes every check; only the link, which nobody can
    // point elsewhere at any moment, gives it away.
    QTest::newRow("symlink in /tmp to a private folder of the test user")
        << false << QStringLiteral("ln -s @private ") + fallback << QStringLiteral("tmp");
    QTest::newRow("dangling symlink in /tmp")
        << false << QStringLiteral("ln -s trap ") + fallback << tmpTrap + QStringLiteral("trap");
    QTest::newRow("runtime directory made by nobody")
        << true << QStringLiteral("mkdir -m 0700 ") + uid << QStringLiteral("world/run-user/") + uid;
    QTest::newRow("symlink as runtime directory to a private folder of the test user")
        << true << QStringLiteral("ln -s @private ") + uid << QStringLiteral("tmp");
}

void TestOtherUser::cannotBlockFallbackPlaces()
{
    if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QFETCH(bool, inRunUser);
    QFETCH(QString, preparation);
    QFETCH(QString, trap);
    preparation.replace(QStringLiteral("@private"), sandbox->Path(QStringLiteral("tmp")));
    QCOMPARE(RunAsNobody(preparation, inRunUser ? sandbox->WorldRunUser() : sandbox->WorldTmp()), 0);

    QProcess* first = sandbox->Start({}, sandbox->Environment(), sandbox->InPrivateWorld());
    QCOMPARE(AwaitWindow(first), WindowMapped);
    QCOMPARE(LaterStart(), QStringLiteral("exit 0"));
    QCOMPARE(first->state(), QProcess::Running);

    const QDir trapped(sandbox->Path(trap));
    QCOMPARE(trapped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
}

void TestOtherUser::squattedNameNeitherAnswersNorBlocks()
{
    if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QByteArray name;
    QProcess* earlier = StartWithFallbackTaken(name);
    QVERIFY(earlier);
    earlier->kill();
    EndOf(earlier);

    Squatter squatter;
    QVERIFY(squatter.Squat({name}));
    QProcess* copy = StartHidden();
    QVERIFY(copy);
    QCOMPARE(copy->state(), QProcess::Running);
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QVERIFY(!HasMappedWindow(copy->processId()));
    // The squatter answers as a copy would; only reaching the real one shows its window.
    QCOMPARE(LaterStart(), QStringLiteral("exit 0"));
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(sandbox->StoredStartCount(), 2);
}

void TestOtherUser::freedFallbackFolderKeepsOneCopy()
{
    if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QByteArray name;
    QProcess* copy = StartWithFallbackTaken(name);
    QVERIFY(copy);
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    // The next start may claim the folder, but the copy already runs.
    QCOMPARE(RunAsNobody(QStringLiteral("rmdir kestrova-%1").arg(::geteuid()), sandbox->WorldTmp()), 0);
    QVERIFY(!HasMappedWindow(copy->processId()));
    QCOMPARE(LaterStart(), QStringLiteral("exit 0"));
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(sandbox->StoredStartCount(), 1);
}

void TestOtherUser::cannotTalkToCopyInSharedNamespace()
{
    if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QByteArray name;
    QProcess* copy = StartWithFallbackTaken(name);
    QVERIFY(copy);
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QCOMPARE(DeliverAsNobody(name, InstanceConnection::Frame(QStringLiteral("wake up!"))), int(Unanswered));
    QVERIFY(StaysUnmapped(copy->processId(), 1000));
    QCOMPARE(LaterStart(), QStringLiteral("exit 0"));
    QCOMPARE(AwaitWindow(copy), WindowMapped);
}

QTEST_GUILESS_MAIN(TestOtherUser)
#include "tst_otheruser.moc"
