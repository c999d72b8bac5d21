// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/FrameBeside.h"

#include <QTest>

// Where the details window's frame stands beside the main window's.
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
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 1024);
    const QSize frame(462, 821);
    // 8 pixels apart, tops in line.
    QTest::newRow("room on the right") << QRect(60, 80, 330, 200) << frame << screen << QPoint(398, 80);
    QTest::newRow("room on the left alone") << QRect(880, 100, 330, 200) << frame << screen << QPoint(410, 100);
    QTest::newRow("just room on the right") << QRect(0, 0, 810, 200) << frame << screen << QPoint(818, 0);
    // Neither side has room: over the main window, on the side with more.
    QTest::newRow("more room on the right") << QRect(250, 0, 700, 200) << frame << screen << QPoint(818, 0);
    QTest::newRow("more room on the left") << QRect(400, 0, 700, 200) << frame << screen << QPoint(0, 0);
    // Low on the screen, the frame rises until its bottom is on it.
    QTest::newRow("low on the screen") << QRect(60, 900, 330, 100) << frame << screen << QPoint(398, 203);
    QTest::newRow("a panel at the top") << QRect(60, 0, 330, 200) << frame << QRect(0, 30, 1280, 994)
                                        << QPoint(398, 30);
    QTest::newRow("a second screen") << QRect(1400, 80, 330, 200) << frame << QRect(1280, 0, 1920, 1080)
                                     << QPoint(1738, 80);
    QTest::newRow("taller than the screen") << QRect(60, 80, 330, 200) << QSize(462, 1200) << screen << QPoint(398, 0);
}

void TestFrameBeside::frameStandsBesideAndInside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(FrameBeside(anchor, frame, area), expected);
}

QTEST_APPLESS_MAIN(TestFrameBeside)
#include "tst_framebeside.moc"
