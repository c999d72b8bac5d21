// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TextOnlyMenuUpdate.h"
#include "tray/TrayIconPicture.h"

#include <QAction>
#include <QActionEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace {

// Whether each entry's picture read as none while the menu took in a change
// of it: what Qt's D-Bus menu, which builds its update there, would leave out.
class RecordingMenu : public QMenu
{
public:
    // One entry for each change the menu was told of, in order, so the tests can check the number
    // of changes as well as the pictures.
    QList<bool> pictureLeftOut;

protected:
    void actionEvent(QActionEvent* event) override
    {
        // Adding or removing an entry also arrives here; only changes are recorded, so building
        // the menu leaves the list empty.
        if (event->type() == QEvent::ActionChanged)
            pictureLeftOut << event->action()->icon().isNull();
        QMenu::actionEvent(event);
    }
};

// Size is in points: 16 by 16 at ratio 2 gives 32 by 32 pixels. One common format keeps the
// comparison to the pixels, whatever format each pixmap has inside.
QImage Picture(const QIcon& icon, const QSize& size, qreal ratio = 1.0)
{
    return icon.pixmap(size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A plain icon made straight from a pixmap, not by ColorMarker() or Marker(), for the case where
// an entry gets a picture of another kind.
QIcon Square(const QColor& color)
{
    QPixmap square(16, 16);
    square.fill(color);
    return QIcon(square);
}

}

// Covers the two halves of the arrangement: an icon from Marker() must behave in every respect
// like the one it was made of, and TextOnlyMenuUpdate must make such an icon read as null while a
// menu takes in a change of text, and only then. RecordingMenu shows what the menu saw at that
// moment.
class TestTextOnlyMenuUpdate : public QObject
{
    Q_OBJECT

private slots:
    void markerShowsThePictureItWasMadeOf_data();
    void markerShowsThePictureItWasMadeOf();
    void newTextAloneLeavesTheMarkerOut();
    void whatElseChangedKeepsThePictureIn_data();
    void whatElseChangedKeepsThePictureIn();
};

void TestTextOnlyMenuUpdate::markerShowsThePictureItWasMadeOf_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("16, one pixel a point") << QSize(16, 16) << 1.0;
    QTest::newRow("16, two pixels a point") << QSize(16, 16) << 2.0;
    QTest::newRow("32, one pixel a point") << QSize(32, 32) << 1.0;
    // 10 points at 1.5 are 15 pixels, which neither the 16 nor the 32 pixel square matches, so the
    // marker has to scale as the original does.
    QTest::newRow("10, one and a half") << QSize(10, 10) << 1.5;
}

void TestTextOnlyMenuUpdate::markerShowsThePictureItWasMadeOf()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    // The colour marker's own squares, at one and at two pixels a point.
    QIcon picture;
    for (const int scale : {1, 2}) {
        QPixmap square(16 * scale, 16 * scale);
        // A new pixmap has undefined contents, so the area outside the square must be cleared
        // first.
        square.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and copied into the
            // icon.
            QPainter painter(&square);
            painter.scale(scale, scale);
            painter.setPen(QPen(Qt::gray, 1));
            painter.setBrush(Qt::green);
            // With a pen one wide, an outline centred on half coordinates covers whole pixels: 3
            // to 4 on the near side and 13 to 14 on the far one.
            painter.drawRect(QRectF(3.5, 3.5, 10, 10));
        }
        // Set after drawing: the painter scales by itself on a pixmap that already has a ratio,
        // and the drawing would come out twice as large.
        square.setDevicePixelRatio(scale);
        picture.addPixmap(square);
    }
    QIcon marker = TextOnlyMenuUpdate::Marker(picture);
    QVERIFY(!marker.isNull());
    QCOMPARE(marker.availableSizes(), picture.availableSizes());
    QCOMPARE(marker.actualSize(size), picture.actualSize(size));
    QCOMPARE(Picture(marker, size, ratio), Picture(picture, size, ratio));
    QCOMPARE(marker.pixmap(size, ratio).devicePixelRatio(), picture.pixmap(size, ratio).devicePixelRatio());

    QImage painted(48, 48, QImage::Format_ARGB32);
    QImage expected(48, 48, QImage::Format_ARGB32);
    // Takes the other way to a picture, painting straight onto a device. The offset of (5, 7)
    // would reveal a marker that ignores the position, and white ground shows its transparent
    // parts.
    for (auto [image, icon] : {std::pair{&painted, &marker}, std::pair{&expected, &picture}}) {
        image->fill(Qt::white);
        QPainter painter(image);
        icon->paint(&painter, QRect(QPoint(5, 7), size));
    }
    QCOMPARE(painted, expected);
}

void TestTextOnlyMenuUpdate::newTextAloneLeavesTheMarkerOut()
{
    RecordingMenu menu;
    QAction entry(ColorMarker(Qt::blue), QStringLiteral("Free: 1.00 GB"));
    menu.addAction(&entry);
    // Made once the entry is in the menu, so it has to take account of entries that are already
    // there.
    new TextOnlyMenuUpdate(&menu);
    const QImage before = Picture(entry.icon(), QSize(16, 16));

    entry.setText(QStringLiteral("Free: 1.01 GB"));
    // The change is delivered within setText(), so the result is there at once. Exactly one entry
    // also means that hiding the picture and bringing it back does not reach the menu as further
    // changes.
    QCOMPARE(menu.pictureLeftOut, QList<bool>{true});
    // Left out of that update alone: the menu, and whoever asks it for the
    // whole menu, still has the picture.
    QVERIFY(!entry.icon().isNull());
    QCOMPARE(Picture(entry.icon(), QSize(16, 16)), before);
    // The entry is still the same action in the same menu, so it was not taken out and put back to
    // get its text across.
    QCOMPARE(menu.actions(), QList<QAction*>{&entry});
    QCOMPARE(entry.text(), QStringLiteral("Free: 1.01 GB"));
}

void TestTextOnlyMenuUpdate::whatElseChangedKeepsThePictureIn_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a new marker") << "marker";
    QTest::newRow("a plain picture") << "plain";
    QTest::newRow("a new text while the menu is shown") << "shown";
    QTest::newRow("a new text of an entry added later") << "added";
}

void TestTextOnlyMenuUpdate::whatElseChangedKeepsThePictureIn()
{
    QFETCH(QString, change);
    RecordingMenu menu;
    QAction entry(ColorMarker(Qt::blue), QStringLiteral("Free: 1.00 GB"));
    QAction later(ColorMarker(Qt::red), QStringLiteral("Wired: 1.00 GB"));
    menu.addAction(&entry);
    new TextOnlyMenuUpdate(&menu);

    if (change == QLatin1String("marker")) {
        // The picture itself is what changed here, so the update has to carry it.
        entry.setIcon(ColorMarker(Qt::green));
    } else if (change == QLatin1String("plain")) {
        entry.setIcon(Square(Qt::green));
        // The change of icon comes first and is the one checked at the end; the new text follows
        // it as a second change.
        entry.setText(QStringLiteral("Free: 1.01 GB"));
    } else if (change == QLatin1String("shown")) {
        menu.show();
        // Waits until the window is really on screen, so that the text changes while the menu is
        // shown and not just asked to show.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        entry.setText(QStringLiteral("Free: 1.01 GB"));
    } else {
        // Added after the TextOnlyMenuUpdate was made, so later entries have to be noticed too.
        // The adding is not recorded, hence two results for two texts.
        menu.addAction(&later);
        later.setText(QStringLiteral("Wired: 1.01 GB"));
        // Taken in with its picture, later changes of its text alone leave it out.
        later.setText(QStringLiteral("Wired: 1.02 GB"));
        QCOMPARE(menu.pictureLeftOut, (QList<bool>{true, true}));
        // This row expects the picture to be left out, so it must not reach the checks below,
        // which expect the opposite.
        return;
    }
    QVERIFY(!menu.pictureLeftOut.isEmpty());
    // Only the first change counts, as it is the one made by the step under test.
    QCOMPARE(menu.pictureLeftOut.first(), false);
}

QTEST_MAIN(TestTextOnlyMenuUpdate)
#include "tst_textonlymenuupdate.moc"
