#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

QString BundleResources()
{
    return QDir(QFileInfo(QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE)).path() + QStringLiteral("/../Resources")).absolutePath();
}

}

// The catalogues the program looks for in its Resources folder, loaded the
// way the program loads them for a German desktop.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void ourTexts_data();
    void ourTexts();
    void qtsOwnCatalogueLoadsWithItsModules();
    void everyShownTextHasAGermanTranslation();
    void quotedButtonsTakeGermanQuotes();
};

void TestTranslations::ourTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("german");

    QTest::newRow("button") << "MainDialog" << "Free Memory" << "Speicher freigeben";
    QTest::newRow("unit pattern") << "MainDialog" << "%1 bytes" << "%1 Byte";
    QTest::newRow("menu prefix keeps its blank") << "MyApp" << "Free: " << "Frei: ";
    QTest::newRow("literal ampersand stays escaped")
        << "DialogPreferences" << "Dark && Translucent" << "Dunkel && durchscheinend";
}

void TestTranslations::ourTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, german);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("my_de_DE"), BundleResources()));
    QCOMPARE(translator.translate(context.toLatin1().constData(), source.toLatin1().constData()), german);
}

void TestTranslations::qtsOwnCatalogueLoadsWithItsModules()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qt_de_DE"), BundleResources()));
    QVERIFY(!translator.translate("QPlatformTheme", "Cancel").isEmpty());
}

// Extracts the texts from the sources afresh into a copy of the catalogue: a
// text that is new, or was never translated, comes out unfinished.
void TestTranslations::everyShownTextHasAGermanTranslation()
{
    QTemporaryDir scratch;
    const QString catalogue = scratch.filePath(QStringLiteral("my_de.ts"));
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_GERMAN_CATALOGUE), catalogue));
    QProcess lupdate;
    lupdate.start(QStringLiteral(KESTROVA_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral(KESTROVA_SOURCES), QStringLiteral("-ts"), catalogue});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QStringList untranslated;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const bool unfinished = !xml.attributes().value(QLatin1String("type")).isEmpty();
            if (unfinished || xml.readElementText().isEmpty())
                untranslated << context + QStringLiteral(": ") + source;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 0);
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("no German for ") + untranslated.join(QStringLiteral(", "))));
}

// A text that names a button quotes it as German does: „…“.
void TestTranslations::quotedButtonsTakeGermanQuotes()
{
    const QString english = QStringLiteral("Free Memory");
    const QString german = QStringLiteral("Speicher freigeben");
    QFile file(QStringLiteral(KESTROVA_GERMAN_CATALOGUE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    int quoting = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")
                   && (source.contains(QLatin1Char('"') + english + QLatin1Char('"'))
                       || source.contains(QStringLiteral("&quot;") + english + QStringLiteral("&quot;")))) {
            ++quoting;
            const QString translation = xml.readElementText();
            QVERIFY2(translation.contains(u'\u201E' + german + u'\u201C'), qPrintable(translation));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(quoting > 0);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
