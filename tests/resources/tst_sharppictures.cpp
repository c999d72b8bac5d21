// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "ModalWatcher.h"
#include "VmStatReport.h"
#include "dialogs/DialogAbout.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// The pictures that windows show, at the density of the screen: run once on
// an ordinary screen and once on one of twice the density.
class TestSharpPictures : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the other slots, which rely on the settings and the density it
    // leaves.
    void initTestCase();
    void waitIndicator_data();
    void waitIndicator();
    void aboutPicture();
    void failureSign();

private:
    // Device pixels per logical pixel; read by every test below to choose the file and size to
    // expect.
    qreal density = 1.0;
};

void TestSharpPictures::initTestCase()
{
    // Comes first, so that later lookups through QStandardPaths lead to test folders.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    // Stored after the clear, which would remove it, and before any window is created.
    QSettings().setValue(MainWindowKey::NoWarning, true);
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("worked-example"))));
    density = qApp->devicePixelRatio();
}

void TestSharpPictures::waitIndicator_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("file");
    QTest::newRow("Classic") << 0 << QStringLiteral(":/wait_indicator");
    QTest::newRow("Dark && Translucent") << 1 << QStringLiteral(":/wait_indicator_dark");
}

void TestSharpPictures::waitIndicator()
{
    QFETCH(int, style);
    QFETCH(QString, file);
    MainDialog window;
    window.SetStyle(style);
    auto* movie = window.findChild<QMovie*>();
    QVERIFY(movie);
    QCOMPARE(movie->fileName(), file + (density > 1.0 ? QStringLiteral("@2x.gif") : QStringLiteral(".gif")));
    // Makes frame 0 current before its pixmap is examined.
    movie->jumpToFrame(0);
    QCOMPARE(movie->currentPixmap().devicePixelRatio(), density);
    // Pixels divided by density: 64 / 2 on the dense screen and 32 / 1 on the ordinary one both
    // give 32.
    QCOMPARE(movie->currentPixmap().deviceIndependentSize(), QSizeF(32, 32));
}

void TestSharpPictures::aboutPicture()
{
    DialogAbout dialog;
    auto* icon = dialog.findChild<QLabel*>(QStringLiteral("labelIcon"));
    QVERIFY(icon);
    const QPixmap picture = icon->pixmap();
    QCOMPARE(picture.devicePixelRatio(), density);
    // Here the size is in pixels, 192 at a density of 2.
    QCOMPARE(picture.size(), QSize(96, 96) * density);
}

void TestSharpPictures::failureSign()
{
    // Removed before the window exists, so that OnFreeMem() ends in the "Failed" box awaited
    // below.
    QFile::remove(WorkerThread::ToolPath());
    QPixmap sign;
    // The icon is taken before the button is pressed, while the box is still there. The lambda
    // holds sign by reference, so sign is declared ahead of the watcher and outlives it.
    ModalWatcher watcher([&](QWidget* box) {
        if (const auto* message = qobject_cast<QMessageBox*>(box))
            sign = message->iconPixmap();
        return PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    window.OnFreeMem();
    // Keeps processing events while it waits, up to ten seconds, for the box to be shown.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.shown, QStringList{QStringLiteral("Failed")}, 10000);
    QCOMPARE(watcher.unanswered, QStringList());
    // initTestCase() cleared the settings, so 1 is this run alone; another test that raised the
    // count would break this.
    QTRY_COMPARE(QSettings().value(RunCounterKey::ExecCount).toInt(), 1);
    QCOMPARE(sign.devicePixelRatio(), density);
    // Images in different formats do not compare equal, so the file's picture is converted to the
    // format the pixmap yields.
    QCOMPARE(sign.toImage(),
             QImage(density > 1.0 ? QStringLiteral(":/warning@2x.png") : QStringLiteral(":/warning.png"))
                 .convertToFormat(sign.toImage().format()));
}

QTEST_MAIN(TestSharpPictures)
#include "tst_sharppictures.moc"
