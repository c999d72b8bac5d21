// SPDX-License-Identifier: GPL-3.0-or-later
#include "CleanRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace CleanRoot;

// The package installs with apt on a clean Debian 12 root, apt fetching what
// it depends on, as a user would install it.
class TestInstallPackage : public QObject
{
    Q_OBJECT

private slots:
    void cleanRootInstallsThePackage();
};

void TestInstallPackage::cleanRootInstallsThePackage()
{
    // KESTROVA_PACKAGE_DIR and KESTROVA_VERSION are string macros set by the build, joined to the
    // text beside them at compile time.
    const QDir packages(QStringLiteral(KESTROVA_PACKAGE_DIR));
    // Only the version is fixed. Whatever follows the dash is left open, so a second build with
    // another revision matches as well.
    const QStringList built = packages.entryList({QStringLiteral("kestrova_" KESTROVA_VERSION "-*.deb")}, QDir::Files);
    // One match exactly: with two, built.first() would pick by sort order and might install a
    // stale build.
    QVERIFY2(built.size() == 1,
             "needs the package that scripts/kestrova package (run by scripts/kestrova test) "
             "builds in " KESTROVA_PACKAGE_DIR);
    const QStringList sources = DebianSources();
    QVERIFY2(!sources.isEmpty(), "this machine's apt has no Debian sources");

    // Removal comes before make, so that nothing left by an earlier run can pass for the result of
    // this install.
    const Finished cleared = RunAsRoot({QStringLiteral("remove"), Root});
    QVERIFY2(cleared.exitCode == 0, cleared.output.constData());
    const Finished made = RunAsRoot(QStringList{QStringLiteral("make"), Root} + sources);
    QVERIFY2(made.exitCode == 0, made.output.constData());
    QVERIFY2(!QFileInfo::exists(InRoot(BundleProgram)), "the clean root has Kestrova already");

    const Finished installed = RunAsRoot({QStringLiteral("install"), Root, packages.filePath(built.first())});
    QVERIFY2(installed.exitCode == 0, installed.output.constData());
    QVERIFY(QFileInfo(InRoot(BundleProgram)).isExecutable());
    // symLinkTarget gives an absolute path and resolves a relative link from the link's own
    // folder, so the link has to lead to the program inside the root, not to one on the host.
    QCOMPARE(QFileInfo(InRoot(LinkedProgram)).symLinkTarget(), InRoot(BundleProgram));
}

QTEST_GUILESS_MAIN(TestInstallPackage)
#include "tst_installpackage.moc"
