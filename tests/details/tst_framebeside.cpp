// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/FrameBeside.h"

#include <QTest>

// Where the details window's frame stands beside the main window's, and how
// large it is there.
class TestFrameBeside : public QObject
{
    Q_OBJECT

private slots:
    void frameStandsBesideAndInside_data();
    void frameStandsBesideAndInside();
};

void TestFrameBeside::frameStandsBesideAndInside_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("preferred");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1280, 1024);
    const QSize frame(462, 821);
    // 8 pixels apart, tops in line.
    QTest::newRow("room on the right") << QRect(60, 80, 330, 200) << frame << screen << QRect(QPoint(398, 80), frame);
    QTest::newRow("room on the left alone")
        << QRect(880, 100, 330, 200) << frame << screen << QRect(QPoint(410, 100), frame);
    QTest::newRow("just room on the right") << QRect(0, 0, 810, 200) << frame << screen << QRect(QPoint(818, 0), frame);
    // Low on the screen, the frame rises until its bottom is on it.
    QTest::newRow("low on the screen") << QRect(60, 900, 330, 100) << frame << screen << QRect(QPoint(398, 203), frame);
    QTest::newRow("a panel at the top") << QRect(60, 0, 330, 200) << frame << QRect(0, 30, 1280, 994)
                                        << QRect(QPoint(398, 30), frame);
    QTest::newRow("a second screen") << QRect(1400, 80, 330, 200) << frame << QRect(1280, 0, 1920, 1080)
                                     << QRect(QPoint(1738, 80), frame);
    // Never taller or wider than the area.
    QTest::newRow("taller than the screen")
        << QRect(60, 80, 330, 200) << QSize(462, 1200) << screen << QRect(398, 0, 462, 1024);
    QTest::newRow("a short screen") << QRect(60, 80, 330, 200) << frame << QRect(0, 0, 1024, 600)
                                    << QRect(398, 0, 462, 600);
    // Neither side has room for the whole width: narrowed to the side with
    // more room, as far as the smallest width lets it.
    QTest::newRow("narrowed on the right")
        << QRect(60, 80, 330, 200) << frame << QRect(0, 0, 800, 480) << QRect(398, 0, 402, 480);
    QTest::newRow("narrowed on the left")
        << QRect(410, 80, 330, 200) << frame << QRect(0, 0, 800, 480) << QRect(0, 0, 402, 480);
    // Not even that: below or above, whichever has more room, no shorter
    // than the smallest height.
    QTest::newRow("below") << QRect(60, 20, 330, 200) << frame << QRect(0, 0, 640, 480) << QRect(60, 228, 462, 252);
    QTest::newRow("above") << QRect(60, 260, 330, 200) << frame << QRect(0, 0, 640, 480) << QRect(60, 0, 462, 252);
    QTest::newRow("below, kept inside") << QRect(300, 20, 330, 200) << frame << QRect(0, 0, 640, 480)
                                        << QRect(178, 228, 462, 252);
    // Nowhere beside it: over the main window, on the side with more room,
    // as narrow as it may be.
    QTest::newRow("over it, more room on the right")
        << QRect(250, 50, 700, 900) << frame << screen << QRect(885, 50, 395, 821);
    QTest::newRow("over it, more room on the left")
        << QRect(400, 50, 700, 900) << frame << screen << QRect(0, 50, 395, 821);
    QTest::newRow("over it on a tiny screen")
        << QRect(0, 0, 330, 200) << frame << QRect(0, 0, 480, 320) << QRect(85, 0, 395, 320);
}

void TestFrameBeside::frameStandsBesideAndInside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, preferred);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    // The details window's smallest frame.
    const QSize smallest(395, 223);
    QCOMPARE(FrameBeside(anchor, preferred, smallest, area), expected);
}

QTEST_APPLESS_MAIN(TestFrameBeside)
#include "tst_framebeside.moc"
