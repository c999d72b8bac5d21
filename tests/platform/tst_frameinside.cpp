// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OnceFramed.h"

#include <QTest>

// Where a stored frame may stand on a screen of 1280 x 1024 with a panel of
// 30 pixels along its top.
class TestFrameInside : public QObject
{
    Q_OBJECT

private slots:
    void frameInside_data();
    void frameInside();
};

void TestFrameInside::frameInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("inside stays") << QRect(375, 302, 265, 216) << QPoint(375, 302);
    QTest::newRow("touching every edge") << QRect(0, 30, 1280, 994) << QPoint(0, 30);
    QTest::newRow("title bar above the screen") << QRect(-1, -20, 265, 216) << QPoint(0, 30);
    QTest::newRow("under the panel") << QRect(300, 10, 265, 216) << QPoint(300, 30);
    QTest::newRow("one pixel over the right") << QRect(1016, 302, 265, 216) << QPoint(1015, 302);
    QTest::newRow("over the bottom right") << QRect(1200, 990, 265, 216) << QPoint(1015, 808);
    QTest::newRow("a monitor that is gone") << QRect(4000, -3000, 265, 216) << QPoint(1015, 30);
    // The title bar, the handle to move it by, stays reachable.
    QTest::newRow("larger than the area") << QRect(-50, -50, 1400, 1100) << QPoint(0, 30);
    QTest::newRow("larger, placed right") << QRect(200, 200, 1400, 1100) << QPoint(0, 30);
}

void TestFrameInside::frameInside()
{
    QFETCH(QRect, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(FrameInside(frame, QRect(0, 30, 1280, 994)), expected);
}

QTEST_GUILESS_MAIN(TestFrameInside)
#include "tst_frameinside.moc"
