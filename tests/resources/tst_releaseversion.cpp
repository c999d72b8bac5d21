// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Global.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString SourceText(const QString& relative)
{
    QFile file(QStringLiteral(KESTROVA_PROJECT_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}

// The program's version is set once, in the build; the files that Debian and
// software centres read must repeat it, and a release that forgets one of
// them fails here instead of shipping two versions.
class TestReleaseVersion : public QObject
{
    Q_OBJECT

private slots:
    void everyFileNamesTheBuildsVersion_data();
    void everyFileNamesTheBuildsVersion();
};

void TestReleaseVersion::everyFileNamesTheBuildsVersion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pattern");

    // The newest entry comes first, its Debian revision after the dash.
    QTest::newRow("Debian changelog") << QStringLiteral("debian/changelog")
                                      << QStringLiteral("\\Akestrova \\(([^)-]+)-[^)]+\\)");
    // Releases are listed newest first.
    QTest::newRow("AppStream metainfo") << QStringLiteral("src/resources/kestrova.metainfo.xml.in")
                                        << QStringLiteral("<releases>\\s*<release version=\"([^\"]+)\"");
    QTest::newRow("manual page") << QStringLiteral("src/resources/kestrova.1")
                                 << QStringLiteral("^\\.TH KESTROVA 1 \"[^\"]+\" \"Kestrova ([^\"]+)\"");
}

void TestReleaseVersion::everyFileNamesTheBuildsVersion()
{
    QFETCH(QString, file);
    QFETCH(QString, pattern);
    const QString text = SourceText(file);
    QVERIFY2(!text.isEmpty(), qPrintable(file + QStringLiteral(" could not be read")));
    const QRegularExpressionMatch match = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    QVERIFY2(match.hasMatch(), qPrintable(file + QStringLiteral(" names no version where it should")));
    QCOMPARE(match.captured(1), Global::VersionString);
}

QTEST_GUILESS_MAIN(TestReleaseVersion)
#include "tst_releaseversion.moc"
