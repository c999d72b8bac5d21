// SPDX-License-Identifier: GPL-3.0-or-later
#include "CleanRoot.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace CleanRoot;

// Purged, the package leaves none of its files; then the root goes.
class TestPurgePackage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here, and that order matters: purging needs the
    // root that removeRoot deletes.
    void purgeLeavesNoFileBehind();
    void removeRoot();
};

void TestPurgePackage::purgeLeavesNoFileBehind()
{
    // The list is read before the purge, because the purge deletes it too, as the last check of
    // this test requires.
    QFile list(InRoot(FileList));
    QVERIFY2(list.open(QIODevice::ReadOnly), "the package is not installed in the root");
    const QList<QByteArray> paths = list.readAll().split('\n');
    list.close();

    const Finished purged = RunAsRoot({QStringLiteral("purge"), Root, QStringLiteral("kestrova")});
    QVERIFY2(purged.exitCode == 0, purged.output.constData());
    QStringList left;
    for (const QByteArray& path : paths) {
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
        // The list's closing line break gives an empty last entry, which is skipped.
        const QFileInfo file(InRoot(QString::fromUtf8(path)));
        // Folders such as /usr/share stay for the packages that share them.
        if (!path.isEmpty() && (file.exists() || file.isSymLink()) && !file.isDir())
            left << file.filePath();
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    // The loop above passes over folders, so the two that belong to this package alone are checked
    // by name.
    for (const QString& folder : {QStringLiteral("/usr/lib/kestrova"), QStringLiteral("/usr/share/doc/kestrova")})
        QVERIFY2(!QFileInfo::exists(InRoot(folder)), qPrintable(folder));
    QVERIFY(!QFileInfo::exists(InRoot(FileList)));
}

void TestPurgePackage::removeRoot()
{
    const Finished removed = RunAsRoot({QStringLiteral("remove"), Root});
    QVERIFY2(removed.exitCode == 0, removed.output.constData());
    QVERIFY(!QFileInfo::exists(Root));
}

QTEST_GUILESS_MAIN(TestPurgePackage)
#include "tst_purgepackage.moc"
