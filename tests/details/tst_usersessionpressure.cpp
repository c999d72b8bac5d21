// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/UserSessionPressure.h"

#include <QTest>

// Exercises two lookups: UserSessionCgroup, which is given the text of a cgroup listing, and
// UserSessionPressurePath, which is given fixture directories as its proc and cgroup roots. Each
// check runs once for every row of its _data function, and a row expecting QString() stands for
// "nothing found".
class TestUserSessionPressure : public QObject
{
    Q_OBJECT

private slots:
    void FindsManagerCgroup_data();
    void FindsManagerCgroup();
    void FindsPressureFile_data();
    void FindsPressureFile();
};

void TestUserSessionPressure::FindsManagerCgroup_data()
{
    QTest::addColumn<QByteArray>("ownCgroups");
    QTest::addColumn<QString>("managerCgroup");
    const QString manager = QStringLiteral("/user.slice/user-1000.slice/user@1000.service");
    QTest::newRow("an app of the user manager")
        << QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-kestrova@1.service\n") << manager;
    QTest::newRow("the manager's own cgroup")
        << QByteArray("0::/user.slice/user-1000.slice/user@1000.service\n") << manager;
    // The manager is a sibling of the scope here, not a parent, so cutting the given path short
    // cannot yield the answer.
    QTest::newRow("a login session's scope beside the manager")
        << QByteArray("0::/user.slice/user-1000.slice/session-2.scope\n") << manager;
    QTest::newRow("another user") << QByteArray("0::/user.slice/user-1001.slice/user@1001.service/init.scope\n")
                                  << QStringLiteral("/user.slice/user-1001.slice/user@1001.service");
    QTest::newRow("hybrid: v1 lines before the unified one")
        << QByteArray("12:memory:/user.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service\n"
                      "0::/user.slice/user-1000.slice/user@1000.service/app.slice\n")
        << manager;
    // The second line does name the manager, but without a "0::" line the result has to be empty.
    QTest::newRow("cgroup v1 alone") << QByteArray(
        "12:memory:/user.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service\n")
                                     << QString();
    QTest::newRow("a system service") << QByteArray("0::/system.slice/cron.service\n") << QString();
    QTest::newRow("a container's root") << QByteArray("0::/\n") << QString();
    QTest::newRow("the user's slice alone") << QByteArray("0::/user.slice/user-1000.slice\n") << QString();
    QTest::newRow("a name that only looks like the manager's")
        << QByteArray("0::/system.slice/user@1000.service.bak/x\n") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestUserSessionPressure::FindsManagerCgroup()
{
    QFETCH(QByteArray, ownCgroups);
    QFETCH(QString, managerCgroup);
    // QString treats null and empty as equal, so either one satisfies the rows that expect
    // nothing.
    QCOMPARE(UserSessionCgroup(ownCgroups), managerCgroup);
}

void TestUserSessionPressure::FindsPressureFile_data()
{
    QTest::addColumn<QString>("procRoot");
    QTest::addColumn<QString>("cgroupRoot");
    QTest::addColumn<QString>("path");
    QTest::newRow("the manager's cgroup with its file")
        << "proc"
        << "cgroup"
        << DetailsFixture(QStringLiteral("cgroup/user.slice/user-1000.slice/user@1000.service/memory.pressure"));
    // Same proc root as the row above, so the empty result comes from the cgroup side alone.
    QTest::newRow("no cgroup of that name") << "proc"
                                            << "pressure" << QString();
    // The reverse case: the cgroup root is the one that worked in the first row, and only the proc
    // root differs.
    QTest::newRow("no own cgroup file") << "proc-old-kernel"
                                        << "cgroup" << QString();
}

void TestUserSessionPressure::FindsPressureFile()
{
    QFETCH(QString, procRoot);
    QFETCH(QString, cgroupRoot);
    QFETCH(QString, path);
    DetailsSources sources;
    sources.procRoot = DetailsFixture(procRoot);
    sources.cgroupRoot = DetailsFixture(cgroupRoot);
    QCOMPARE(UserSessionPressurePath(sources), path);
}

// Neither lookup is given anything that needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestUserSessionPressure)
#include "tst_usersessionpressure.moc"
