// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a drawn picture that is absent from the
// resources shows up as a difference in the comparison.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// The pictures are committed as the generator's output, so the build needs
// no Python; this keeps the two from drifting apart.
class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void committedPicturesAreTheGeneratorsOutput();
};

void TestGenerator::committedPicturesAreTheGeneratorsOutput()
{
    const QString resources = QStringLiteral(KESTROVA_RESOURCES_SOURCE_DIR);
    QTemporaryDir output;
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -B Python writes no bytecode cache into the source tree. The pictures go to the
    // temporary folder, so the committed ones stay untouched.
    generator.start(
        QStringLiteral("python3"),
        {QStringLiteral("-B"), resources + QStringLiteral("/generator/generate_resources.py"), output.path()});
    // False also when python3 could not be started, not just after two minutes.
    QVERIFY2(generator.waitForFinished(120000), "the generator needs python3");
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);

    int pictures = 0;
    // The walk follows what the generator wrote; a committed file that it does not write is not
    // compared.
    QDirIterator written(output.path(), QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        const QString path = written.next();
        const QString relative = QDir(output.path()).relativeFilePath(path);
        QVERIFY2(Contents(path) == Contents(resources + QLatin1Char('/') + relative),
                 qPrintable(relative + QStringLiteral(" differs from what the generator draws")));
        ++pictures;
    }
    // Without this, a generator that wrote nothing would pass, as the loop would compare nothing.
    QVERIFY(pictures > 0);
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
