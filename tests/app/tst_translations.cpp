// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// Holds the German catalogues to account in two forms. The compiled ones are loaded through
// QTranslator from the Resources folder beside the bundle's executable folder, and single texts
// are looked up in them. The source catalogue is read as XML by ReadCatalogue, whose list of
// messages the last two tests search for gaps and for the wrong quotation marks. The tests share
// no state and can run in any order.
QString BundleResources()
{
    return QDir(QFileInfo(QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE)).path() + QStringLiteral("/../Resources"))
        .absolutePath();
}

struct Message
{
    QString context;
    QString source;
    QString translation;
    // Set for any non-empty type attribute, so an entry marked obsolete counts as unfinished too.
    bool unfinished = false;
};

// The messages of a catalogue; a catalogue that does not read comes back
// empty with the reader's complaint.
QList<Message> ReadCatalogue(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    // One object serves the whole file: a context's name comes once, ahead of its messages, and
    // has to carry over to each of them.
    Message message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            message.context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Read before the text, because readElementText moves on to the end tag, where the
            // attributes are gone.
            message.unfinished = !xml.attributes().value(QLatin1String("type")).isEmpty();
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    // An error ends the loop just as the end of the file does. What was read until then is
    // dropped, so a catalogue cut short cannot pass for a small one.
    if (xml.hasError()) {
        error = xml.errorString();
        return {};
    }
    return messages;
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

    QTest::newRow("button") << "MainDialog"
                            << "Free Memory"
                            << "Speicher freigeben";
    QTest::newRow("unit pattern") << "MainDialog"
                                  << "%1 bytes"
                                  << "%1 Byte";
    QTest::newRow("menu prefix keeps its blank") << "MyApp"
                                                 << "Free: "
                                                 << "Frei: ";
    QTest::newRow("literal ampersand stays escaped") << "DialogPreferences"
                                                     << "Dark && Translucent"
                                                     << "Dunkel && durchscheinend";
}

void TestTranslations::ourTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, german);
    QTranslator translator;
    // When my_de_DE is not there, load cuts the name at the underscore and tries my_de, so a
    // catalogue for the language alone is enough.
    QVERIFY(translator.load(QStringLiteral("my_de_DE"), BundleResources()));
    // translate gives an empty string for a text it does not know, not the English one, so a
    // missing entry fails here.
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
    // lupdate rewrites the catalogue it is given, so it works on a copy that goes away with the
    // folder.
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_GERMAN_CATALOGUE), catalogue));
    QProcess lupdate;
    // Without -no-obsolete, texts gone from the sources would stay in the copy with a type
    // attribute and be reported as untranslated.
    lupdate.start(QStringLiteral(KESTROVA_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral(KESTROVA_SOURCES), QStringLiteral("-ts"), catalogue});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    QString error;
    const QList<Message> messages = ReadCatalogue(catalogue, error);
    QVERIFY2(!messages.isEmpty(), qPrintable(error));
    QStringList untranslated;
    for (const Message& message : messages) {
        if (message.unfinished || message.translation.isEmpty())
            untranslated << message.context + QStringLiteral(": ") + message.source;
    }
    QVERIFY2(untranslated.isEmpty(),
             qPrintable(QStringLiteral("no German for ") + untranslated.join(QStringLiteral(", "))));
}

// A text that names a button quotes it as German does: „…“.
void TestTranslations::quotedButtonsTakeGermanQuotes()
{
    const QString english = QStringLiteral("Free Memory");
    const QString german = QStringLiteral("Speicher freigeben");
    QString error;
    const QList<Message> messages = ReadCatalogue(QStringLiteral(KESTROVA_GERMAN_CATALOGUE), error);
    QVERIFY2(!messages.isEmpty(), qPrintable(error));
    int quoting = 0;
    for (const Message& message : messages) {
        // The XML reader already turns &quot; into a plain quotation mark. The second form matches
        // rich text, which the file spells &amp;quot;.
        if (!message.source.contains(QLatin1Char('"') + english + QLatin1Char('"'))
            && !message.source.contains(QStringLiteral("&quot;") + english + QStringLiteral("&quot;")))
            continue;
        ++quoting;
        QVERIFY2(message.translation.contains(u'\u201E' + german + u'\u201C'), qPrintable(message.translation));
    }
    // Without this, rewording the button in the sources would leave nothing to compare and the
    // test would still pass.
    QVERIFY(quoting > 0);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
