// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ReadPng.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Looks for a mapped library under an imageformats folder, where Qt keeps its image plugins. If
// the map cannot be read the answer is true, so that the test fails instead of passing without
// having looked.
bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/imageformats/");
}

}

// Each test takes its rows from the _data slot of the same name. The first checks what is decoded
// and at what cost, the second which file is picked for a screen density.
class TestReadPng : public QObject
{
    Q_OBJECT

private slots:
    void readsWithoutImagePlugins_data();
    void readsWithoutImagePlugins();
    void followsTheScreenDensity_data();
    void followsTheScreenDensity();
};

void TestReadPng::readsWithoutImagePlugins_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("tray glyph") << QStringLiteral(":/app16.png") << QSize(16, 16);
    QTest::newRow("tray glyph, selected") << QStringLiteral(":/app16_invert.png") << QSize(16, 16);
    QTest::newRow("program picture") << QStringLiteral(":/app96.png") << QSize(96, 96);
    QTest::newRow("program picture @2x") << QStringLiteral(":/app96@2x.png") << QSize(192, 192);
    QTest::newRow("warning") << QStringLiteral(":/warning.png") << QSize(32, 32);
    // One row per window icon, whose file name carries its side in pixels: 22 gives
    // app_picture_22.png, expected at 22 x 22.
    for (const int side : {16, 22, 24, 32, 48, 64})
        QTest::addRow("window icon %d", side)
            << QStringLiteral(":/icons/app_picture_%1.png").arg(side) << QSize(side, side);
}

// Every image plugin, with the libraries it needs, would be loaded at
// start-up by a single picture read the usual way.
void TestReadPng::readsWithoutImagePlugins()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    const QPixmap picture = Global::ReadPng(path);
    QCOMPARE(picture.size(), size);
    // A picture decoded to black or to plain grey would have the right size all the same, so some
    // colour is demanded. The app16 glyphs are excused.
    QVERIFY(!picture.toImage().allGray() || path.contains(QLatin1String("app16")));
    // A library mapped once usually stays mapped, so this also catches a plugin loaded by an
    // earlier row.
    QVERIFY(!ImagePluginLoaded());
}

void TestReadPng::followsTheScreenDensity_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("source");
    for (const QString& picture : {QStringLiteral(":/app96"), QStringLiteral(":/warning")}) {
        const QString plain = picture + QStringLiteral(".png");
        const QString dense = picture + QStringLiteral("@2x.png");
        QTest::addRow("%s, 1", qPrintable(plain)) << plain << 1.0 << plain;
        QTest::addRow("%s, 1.5", qPrintable(plain)) << plain << 1.5 << dense;
        QTest::addRow("%s, 2", qPrintable(plain)) << plain << 2.0 << dense;
    }
}

// Past one pixel a point the @2x file is shown; the picture keeps its size
// in points.
void TestReadPng::followsTheScreenDensity()
{
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    QFETCH(QString, source);

    const QPixmap plain = Global::ReadPng(path);
    const QPixmap shown = Global::ReadPng(path, ratio);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(plain.size()));
    QCOMPARE(shown.toImage(), Global::ReadPng(source).toImage());
}

// QPixmap needs a QGuiApplication, so the guiless main will not do here.
QTEST_MAIN(TestReadPng)
#include "tst_readpng.moc"
