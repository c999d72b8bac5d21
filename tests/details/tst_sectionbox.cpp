// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DarkPalette.h"
#include "details/SectionBox.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

QString SheetText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll())
                                          : QStringLiteral("/* no resource %1 */").arg(path);
}

// The program's style of that number, as the details window takes it: the
// application's style sheet, and the dark palette on each widget.
void TakeStyle(int style, QWidget* box)
{
    qApp->setStyleSheet(SheetText(style == 0 ? QStringLiteral(":/mac.qss") : QStringLiteral(":/mac_dark.qss")));
    box->setPalette(style == 0 ? QPalette() : DarkPalette());
}

QImage Drawn(QGroupBox* box, const QString& title, const QSize& size, int style, qreal devicePixelRatio)
{
    box->setTitle(title);
    box->resize(size);
    TakeStyle(style, box);
    box->ensurePolished();
    QImage picture(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    box->render(&picture);
    return picture;
}

// The image plugins mapped into this process, by their paths.
QStringList MappedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (path.contains(QLatin1String("/imageformats/")) && !plugins.contains(path))
            plugins << path;
    }
    return plugins;
}

}

// The details window's group box against a plain one of Fusion's.
class TestSectionBox : public QObject
{
    Q_OBJECT

private slots:
    // First, before any plain group box has painted its frame here.
    void paintsWithoutImagePlugins();
    void drawsWhatFusionDraws_data();
    void drawsWhatFusionDraws();
};

void TestSectionBox::paintsWithoutImagePlugins()
{
    QCOMPARE(MappedImagePlugins().join(QLatin1Char(' ')), QString());
    for (int style : {0, 1}) {
        SectionBox box;
        const QImage picture = Drawn(&box, QStringLiteral("Pressure"), QSize(300, 200), style, 1.0);
        // Painted, and painted its frame: the picture's corner is not
        // what was under it.
        QVERIFY(picture.pixelColor(QPoint(150, 199)).alpha() > 0);
    }
    QCOMPARE(MappedImagePlugins().join(QLatin1Char(' ')), QString());
}

void TestSectionBox::drawsWhatFusionDraws_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::newRow("classic") << QStringLiteral("Available") << QSize(460, 90) << 0 << 1.0;
    QTest::newRow("dark") << QStringLiteral("Available") << QSize(460, 90) << 1 << 1.0;
    QTest::newRow("classic at 2x") << QStringLiteral("Swap") << QSize(300, 120) << 0 << 2.0;
    QTest::newRow("dark at 2x") << QStringLiteral("Swap") << QSize(300, 120) << 1 << 2.0;
    // Taller than a band of 64 rows, where the frame's stretch crosses them.
    QTest::newRow("tall, several bands") << QStringLiteral("Processes") << QSize(460, 517) << 0 << 1.0;
    QTest::newRow("tall at 2x, dark") << QStringLiteral("History") << QSize(420, 301) << 1 << 2.0;
    QTest::newRow("narrow and low") << QStringLiteral("Pressure") << QSize(40, 30) << 0 << 1.0;
    QTest::newRow("without a title") << QString() << QSize(200, 100) << 0 << 1.0;
    QTest::newRow("without a title, dark at 2x") << QString() << QSize(200, 100) << 1 << 2.0;
}

void TestSectionBox::drawsWhatFusionDraws()
{
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(int, style);
    QFETCH(qreal, devicePixelRatio);
    SectionBox section;
    QGroupBox plain;
    const QImage drawn = Drawn(&section, title, size, style, devicePixelRatio);
    const QImage fusions = Drawn(&plain, title, size, style, devicePixelRatio);
    QCOMPARE(drawn.size(), size * devicePixelRatio);
    QCOMPARE(drawn, fusions);
}

QTEST_MAIN(TestSectionBox)
#include "tst_sectionbox.moc"
