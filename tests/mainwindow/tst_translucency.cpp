// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "VmStatReport.h"
#include "mainwindow/MainDialog.h"
#include "platform/CompositorRunning.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

const QColor Backdrop(255, 0, 0);

QString SheetText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// What the screen shows at a point of the window's background, clear of its
// labels, chart and button.
QColor ShownBehind(const MainDialog& window)
{
    const QPoint point = window.mapToGlobal(QPoint(3, window.height() - 3));
    return window.screen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool IsDark(const QColor& colour)
{
    return colour.red() < 60 && colour.green() < 60 && colour.blue() < 60;
}

// Half of the red behind, through a background of black at half strength.
bool IsHalfRed(const QColor& colour)
{
    return colour.red() > 100 && colour.red() < 160 && colour.green() < 30 && colour.blue() < 30;
}

QColor ShownAt(const QPoint& point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

}

// The dark style's see-through background over a red window, on the test's
// X server with its own compositing manager and without one.
class TestTranslucency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void darkStyleShowsWhatLiesBehind_data();
    void darkStyleShowsWhatLiesBehind();
    void darkStyleFollowsTheCompositor();

private:
    QWidget backdrop;
    QProcess compositor;
};

void TestTranslucency::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), PrintVmStatReport(QStringLiteral("worked-example"))));
    QVERIFY(!Global::CompositorRunning());
    QPalette red;
    red.setColor(QPalette::Window, Backdrop);
    backdrop.setPalette(red);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(0, 0, 700, 600);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
}

void TestTranslucency::cleanup()
{
    qApp->setStyleSheet(QString());
    compositor.kill();
    compositor.waitForFinished();
    QTRY_VERIFY(!Global::CompositorRunning());
}

void TestTranslucency::darkStyleShowsWhatLiesBehind_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("with a compositor") << true;
    QTest::newRow("without one") << false;
}

void TestTranslucency::darkStyleShowsWhatLiesBehind()
{
    QFETCH(bool, composited);
    if (composited) {
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY2(compositor.waitForStarted(), "xcompmgr is missing");
        QTRY_VERIFY(Global::CompositorRunning());
    }

    // The style is chosen while the window is shown, as in the preferences.
    MainDialog window;
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qApp->setStyleSheet(SheetText(QStringLiteral(":/mac_dark.qss")));
    window.SetStyle(1);
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowHandle()->format().hasAlpha(), composited);

    if (composited) {
        QTRY_VERIFY_WITH_TIMEOUT(IsHalfRed(ShownBehind(window)), 5000);
    } else {
        QTest::qWait(300);
        QVERIFY2(IsDark(ShownBehind(window)), qPrintable(ShownBehind(window).name()));
    }

    // Back to Classic, nothing shows through.
    qApp->setStyleSheet(SheetText(QStringLiteral(":/mac.qss")));
    window.SetStyle(0);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.windowHandle()->format().hasAlpha());
    QTest::qWait(300);
    const QColor classic = ShownBehind(window);
    QVERIFY2(classic.red() > 150 && classic.green() > 150 && classic.blue() > 150, qPrintable(classic.name()));
}

// A compositing manager that starts after the window, as at login, and
// stops again: the window follows it where it stands, without a new style.
void TestTranslucency::darkStyleFollowsTheCompositor()
{
    MainDialog window;
    const QPoint position(120, 90);
    window.move(position);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qApp->setStyleSheet(SheetText(QStringLiteral(":/mac_dark.qss")));
    window.SetStyle(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.windowHandle()->format().hasAlpha());
    // Just inside the window's bottom left corner, and just outside it.
    const QPoint inside = position + QPoint(3, window.height() - 3);
    const QPoint outside = position + QPoint(-3, window.height() - 3);
    QTest::qWait(300);
    QVERIFY2(IsDark(ShownAt(inside)), qPrintable(ShownAt(inside).name()));

    compositor.start(QStringLiteral("xcompmgr"), {});
    QVERIFY2(compositor.waitForStarted(), "xcompmgr is missing");
    QTRY_VERIFY_WITH_TIMEOUT(IsHalfRed(ShownAt(inside)), 2000);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowHandle()->format().hasAlpha());
    QCOMPARE(window.pos(), position);
    QCOMPARE(ShownAt(outside), Backdrop);

    compositor.kill();
    compositor.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!window.windowHandle()->format().hasAlpha(), 2000);
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);
    QVERIFY2(IsDark(ShownAt(inside)), qPrintable(ShownAt(inside).name()));
    QCOMPARE(window.pos(), position);
    QCOMPARE(ShownAt(outside), Backdrop);
}

QTEST_MAIN(TestTranslucency)
#include "tst_translucency.moc"
