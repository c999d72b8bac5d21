#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTranslator>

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
};

void TestTranslations::ourTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("german");

    QTest::newRow("button") << "MainDialog" << "Free Memory" << "Speicher freigeben";
    QTest::newRow("unit pattern") << "MainDialog" << "%1 bytes" << "%1 Byte";
    QTest::newRow("menu prefix keeps its blank") << "MyApp" << "Free: " << "Frei: ";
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

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
