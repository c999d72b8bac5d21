// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QProcess>
#include <QTest>

// The package is as clean as Debian's own by Debian's measure: lintian finds
// no error and no warning in it, an override giving its reason in
// debian/kestrova.lintian-overrides.
class TestPackageLint : public QObject
{
    Q_OBJECT

private slots:
    void lintianFindsNoErrorOrWarning();
};

void TestPackageLint::lintianFindsNoErrorOrWarning()
{
    const QDir packages(QStringLiteral(KESTROVA_PACKAGE_DIR));
    const QStringList built = packages.entryList({QStringLiteral("kestrova_" KESTROVA_VERSION "-*.deb")}, QDir::Files);
    QVERIFY2(built.size() == 1,
             "needs the package that scripts/kestrova package (run by scripts/kestrova test) "
             "builds in " KESTROVA_PACKAGE_DIR);
    QProcess lintian;
    lintian.setProcessChannelMode(QProcess::MergedChannels);
    lintian.start(QStringLiteral("lintian"),
                  {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), QStringLiteral("--tag-display-limit"),
                   QStringLiteral("0"), packages.filePath(built.first())});
    QVERIFY2(lintian.waitForFinished(300000), "needs lintian");
    const QByteArray findings = lintian.readAll();
    QVERIFY2(lintian.exitStatus() == QProcess::NormalExit && lintian.exitCode() == 0, findings.constData());
}

QTEST_GUILESS_MAIN(TestPackageLint)
#include "tst_packagelint.moc"
