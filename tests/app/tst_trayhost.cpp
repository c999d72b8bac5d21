// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "VmStatReport.h"
#include "settings/SettingsKeys.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Long enough for two samples, one every 2 s.
constexpr int TwoSamplesMilliseconds = 4500;
constexpr int TrayLateMilliseconds = 3000;
constexpr int NoTrayMilliseconds = 10000;
// How long a start hidden by the preferences waits for a tray before it
// shows the window.
constexpr int TrayPatienceMilliseconds = 5000;
constexpr int RightButton = 3;

// The form in which icon windows are named here too: 26 becomes "0x1a". Grab turns it back into a
// number.
QString WindowId(quint64 window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

// Puts a recorder in front of the bundle's interpreter: every script the
// program runs, a memory sample among them, adds a line to the record.
bool RecordInterpreterCalls(const ProgramSandbox& sandbox, const QString& record)
{
    // The real interpreter stays beside the recorder as osascript.real. The recorder finds it
    // through $0 and replaces itself with it, so input, arguments and exit code pass through
    // unchanged.
    const QString interpreter = sandbox.ResourcesFolder() + QStringLiteral("/osascript");
    if (!QFile::rename(interpreter, interpreter + QStringLiteral(".real")))
        return false;
    QFile recorder(interpreter);
    if (!recorder.open(QIODevice::WriteOnly))
        return false;
    recorder.write("#!/bin/sh\necho >> '" + QFile::encodeName(record) + "'\nexec \"$0.real\" \"$@\"\n");
    // Closing writes out the buffered text and has to come before the program runs the script, as
    // a file still open for writing may be refused for execution.
    recorder.close();
    return recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Free and inactive 1 GiB each, active 1.5 GiB, wired 0.5 GiB, for every
// script: the black-and-white chart is a white quarter on a black disc.
bool AnswerWithQuarters(const ProgramSandbox& sandbox)
{
    QFile interpreter(sandbox.ResourcesFolder() + QStringLiteral("/osascript"));
    if (!interpreter.remove() || !interpreter.open(QIODevice::WriteOnly))
        return false;
    interpreter.write("#!/bin/sh\ncat >/dev/null\n" + PrintVmStatReport(QStringLiteral("quarters")) + '\n');
    interpreter.close();
    return interpreter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The contrast ratio of two colours as the web's accessibility guidelines
// define it, from 1 to 21.
double Contrast(const QColor& one, const QColor& other)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    // Sorting the two makes the order of the arguments irrelevant. White on black gives 1.05 /
    // 0.05 = 21, equal colours give 1, and the 0.05 keeps black from dividing by zero.
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// The smallest rectangle around the pixels that stand out from the panel by
// at least this contrast.
QRect Outline(const QImage& shot, const QColor& panel, double contrast)
{
    // Starts out null, and uniting it with the first pixel gives just that pixel. When none stands
    // out, width and height stay 0.
    QRect outline;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (Contrast(shot.pixelColor(x, y), panel) >= contrast)
                outline |= QRect(x, y, 1, 1);
        }
    }
    return outline;
}

// The smallest rectangle around the pixels that differ from the panel in
// any channel by more than a faint antialiased edge does; light green has
// too little contrast to a light panel to be found by contrast.
QRect Painted(const QImage& shot, const QColor& panel)
{
    QRect painted;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::max({std::abs(pixel.red() - panel.red()), std::abs(pixel.green() - panel.green()),
                          std::abs(pixel.blue() - panel.blue())})
                > 16)
                painted |= QRect(x, y, 1, 1);
        }
    }
    return painted;
}

// A file that cannot be opened counts as 0 lines, which suits a record nothing has been written to
// yet.
int LineCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// Takes the id as hexadecimal text, with or without "0x". It needs a primary screen and therefore
// a GUI application.
QImage Grab(const QString& window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong(nullptr, 16))).toImage();
}

// An empty image gives false, so a negated call proves something only next to a check that the
// image shows anything.
bool AnyPixel(const QImage& image, const std::function<bool(const QColor&)>& test)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

bool IsGreen(const QColor& pixel)
{
    return pixel.green() > 200 && pixel.red() < 80 && pixel.blue() < 80;
}

bool IsWhite(const QColor& pixel)
{
    return pixel.red() > 250 && pixel.green() > 250 && pixel.blue() > 250;
}

// Saturation runs from 0 to 255 and measures the spread of the channels against the largest: (200,
// 160, 160) has 51 and counts as coloured, (200, 170, 170) has 38 and passes for grey.
bool IsColoured(const QColor& pixel)
{
    return pixel.hsvSaturation() > 48;
}

bool IsDark(const QColor& pixel)
{
    // The value is the largest channel, so all three have to be below 80.
    return pixel.value() < 80;
}

}

// The real program in a real XEmbed tray: the icon gets there whenever the
// tray comes, shows the picture the preferences choose, and its menu works.
class TestTrayHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void iconGetsIntoTheTray_data();
    void iconGetsIntoTheTray();
    void iconShowsTheChosenPicture_data();
    void iconShowsTheChosenPicture();
    void iconReadsOnLightAndDarkPanels_data();
    void iconReadsOnLightAndDarkPanels();
    void iconIsWholeAndCentredAtEveryScale_data();
    void iconIsWholeAndCentredAtEveryScale();
    void clickOpensTheMenuWhoseQuitEndsTheProgram();
    void withoutATrayTheWindowOffersTheMenu();
    void hiddenAtStartUpShowsTheIconAlone();
    void hiddenAtStartUpWithoutATrayShowsTheWindowInTime();

private:
    // Both are made anew for every data row, so neither settings nor a running tray carry over to
    // the next.
    std::unique_ptr<ProgramSandbox> sandbox;
    std::unique_ptr<TrayHost> tray;
};

void TestTrayHost::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    for (const QString& tool : {QStringLiteral("trayer"), QStringLiteral("xdotool")})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(QStringLiteral("needs ") + tool));
}

void TestTrayHost::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
    tray = std::make_unique<TrayHost>();
}

// Qt Test calls this after a failed row too, so a test may return early without tidying up.
void TestTrayHost::cleanup()
{
    sandbox.reset();
    tray.reset();
}

void TestTrayHost::iconGetsIntoTheTray_data()
{
    QTest::addColumn<bool>("trayFirst");
    QTest::addColumn<bool>("restartTray");
    QTest::newRow("tray already there") << true << false;
    QTest::newRow("tray started 3 s after the program") << false << false;
    QTest::newRow("tray restarted") << true << true;
}

void TestTrayHost::iconGetsIntoTheTray()
{
    QFETCH(bool, trayFirst);
    QFETCH(bool, restartTray);
    if (trayFirst)
        QVERIFY(tray->Start());
    QProcess* copy = sandbox->Start();
    if (!trayFirst) {
        QCOMPARE(AwaitWindow(copy), WindowMapped);
        QVERIFY(!copy->waitForFinished(TrayLateMilliseconds));
        QVERIFY(tray->Start());
    }
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    if (restartTray) {
        tray->Stop();
        QVERIFY(tray->Start());
        const QString again = AwaitEmbeddedIcon(*tray, copy);
        QVERIFY2(again.startsWith(QLatin1String("0x")), qPrintable(again));
    }
    // With the icon in a tray the window's menu leaves the tray's entries to
    // it: up from no entry is its own last and only one, not "Quit".
    QVERIFY(ClickInto(WindowId(MappedWindow(copy->processId())), RightButton));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(WindowNamed(QStringLiteral("Memory Details")) != 0, StartLimitMilliseconds);
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestTrayHost::iconShowsTheChosenPicture_data()
{
    QTest::addColumn<QVariantMap>("preferences");
    QTest::newRow("colour chart") << QVariantMap();
    QTest::newRow("black-and-white chart") << QVariantMap{{SettingsKey::MonoColor, true}};
    QTest::newRow("glyph") << QVariantMap{{SettingsKey::PieChartIcon, false}};
}

void TestTrayHost::iconShowsTheChosenPicture()
{
    QFETCH(QVariantMap, preferences);
    sandbox->StorePreferences(preferences);
    QVERIFY(tray->Start());
    QProcess* copy = sandbox->Start();
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));

    // The default of true mirrors the program's own, so the rows that leave the key out are judged
    // as charts.
    if (!preferences.value(SettingsKey::PieChartIcon, true).toBool()) {
        // Checks for absent colours prove nothing before the first sample has had time to change
        // the icon, hence a fixed wait. The dark pixels asked for first show that something was
        // drawn.
        QTest::qWait(TwoSamplesMilliseconds);
        const QImage glyph = Grab(icon);
        QVERIFY(AnyPixel(glyph, IsDark));
        QVERIFY(!AnyPixel(glyph, IsColoured));
        QVERIFY(!AnyPixel(glyph, IsWhite));
    } else if (preferences.value(SettingsKey::MonoColor).toBool()) {
        // This machine has some memory free: the chart has a white slice.
        QTRY_VERIFY_WITH_TIMEOUT(AnyPixel(Grab(icon), IsWhite), StartLimitMilliseconds);
        QVERIFY(!AnyPixel(Grab(icon), IsColoured));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(AnyPixel(Grab(icon), IsGreen), StartLimitMilliseconds);
    }
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestTrayHost::iconReadsOnLightAndDarkPanels_data()
{
    QTest::addColumn<QVariantMap>("preferences");
    QTest::addColumn<QString>("tint");
    const QVariantMap glyph{{SettingsKey::PieChartIcon, false}};
    const QVariantMap monoChart{{SettingsKey::MonoColor, true}};
    QTest::newRow("glyph, light panel") << glyph << "0xececec";
    QTest::newRow("glyph, dark panel") << glyph << "0x2b2b2b";
    QTest::newRow("black-and-white chart, light panel") << monoChart << "0xececec";
    QTest::newRow("black-and-white chart, dark panel") << monoChart << "0x2b2b2b";
}

// Whatever the panel, the picture's whole outline stands out from it at
// 3:1 or more, not just a part of the picture.
void TestTrayHost::iconReadsOnLightAndDarkPanels()
{
    QFETCH(QVariantMap, preferences);
    QFETCH(QString, tint);
    // The tray takes "0x2b2b2b" where QColor wants "#2b2b2b", so the first two characters are
    // swapped.
    const QColor tinted(QStringLiteral("#") + tint.mid(2));
    sandbox->StorePreferences(preferences);
    QVERIFY(AnswerWithQuarters(*sandbox));
    QVERIFY(tray->Start(tint));
    QProcess* copy = sandbox->Start();
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QTest::qWait(TwoSamplesMilliseconds);

    const QImage shot = Grab(icon);
    // The panel around the picture, as the tray blended it.
    const QColor panel = shot.pixelColor(0, 0);
    // Makes sure the corner really shows the tinted panel and not the picture, since both outlines
    // are measured against it. Blending may move it by 2 steps: for 0xec, which is 236, anything
    // from 234 to 238 will do.
    QVERIFY2(std::abs(panel.value() - tinted.value()) <= 2, qPrintable(panel.name()));
    // At 1.1 nearly everything drawn counts, faint edge pixels included; at 3.0 only what is easy
    // to see.
    const QRect drawn = Outline(shot, panel, 1.1);
    const QRect readable = Outline(shot, panel, 3.0);
    // Without a least size a blank icon would pass the comparison below, as 0 is not less than 0 -
    // 2.
    QVERIFY2(drawn.width() >= 12 && drawn.height() >= 12,
             qPrintable(QStringLiteral("%1 x %2").arg(drawn.width()).arg(drawn.height())));
    // Allows one soft pixel on each side: a picture drawn 22 wide has to be readable over at least
    // 20.
    QVERIFY2(readable.width() >= drawn.width() - 2 && readable.height() >= drawn.height() - 2,
             qPrintable(QStringLiteral("%1 x %2 of %3 x %4 readable")
                            .arg(readable.width())
                            .arg(readable.height())
                            .arg(drawn.width())
                            .arg(drawn.height())));
}

void TestTrayHost::iconIsWholeAndCentredAtEveryScale_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("trayHeight");
    QTest::addColumn<QVariantMap>("preferences");
    const QVariantMap glyph{{SettingsKey::PieChartIcon, false}};
    const QVariantMap monoChart{{SettingsKey::MonoColor, true}};
    // A 22 pixel slot is 14.67 points at 1.5 and 28 pixels 18.67: Qt rounds
    // both up, to a backing store a row taller than the slot.
    for (const int trayHeight : {24, 30}) {
        for (const char* scale : {"1", "1.25", "1.5", "2"}) {
            const int slot = trayHeight - 2;
            QTest::addRow("colour chart at %s, %d pixel slot", scale, slot) << scale << trayHeight << QVariantMap();
            QTest::addRow("glyph at %s, %d pixel slot", scale, slot) << scale << trayHeight << glyph;
        }
        QTest::addRow("black-and-white chart at 1.5, %d pixel slot", trayHeight - 2)
            << QStringLiteral("1.5") << trayHeight << monoChart;
    }
}

// What the tray shows, in its own pixels: a round picture is as wide as it
// is tall (a cut one is wider), with as much of the slot left of it as right
// of it and above it as below, give or take the odd pixel.
void TestTrayHost::iconIsWholeAndCentredAtEveryScale()
{
    QFETCH(QString, scale);
    QFETCH(int, trayHeight);
    QFETCH(QVariantMap, preferences);
    const QString tint = QStringLiteral("0xececec");
    sandbox->StorePreferences(preferences);
    QVERIFY(AnswerWithQuarters(*sandbox));
    QVERIFY(tray->Start(tint, trayHeight));
    QProcessEnvironment environment = sandbox->Environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QProcess* copy = sandbox->Start({}, environment);
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QTest::qWait(TwoSamplesMilliseconds);

    const QImage shot = Grab(icon);
    const QRect drawn = Painted(shot, shot.pixelColor(0, 0));
    const QString seen = QStringLiteral("%1 x %2 at %3, %4 in %5 x %6")
                             .arg(drawn.width())
                             .arg(drawn.height())
                             .arg(drawn.x())
                             .arg(drawn.y())
                             .arg(shot.width())
                             .arg(shot.height());
    const bool glyphShown = !preferences.value(SettingsKey::PieChartIcon, true).toBool();
    // The chart fills the slot's shorter side; the glyph is 16 points wide.
    const int side = std::min(shot.width(), shot.height());
    QVERIFY2(glyphShown ? drawn.width() >= 12 : drawn.width() >= side - 1, qPrintable(seen));
    QVERIFY2(std::abs(drawn.width() - drawn.height()) <= (glyphShown ? 2 : 0), qPrintable(seen));
    const int left = drawn.x();
    const int right = shot.width() - drawn.right() - 1;
    const int top = drawn.y();
    const int bottom = shot.height() - drawn.bottom() - 1;
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(seen));
    QVERIFY2(std::abs(top - bottom) <= 1, qPrintable(seen));
}

void TestTrayHost::clickOpensTheMenuWhoseQuitEndsTheProgram()
{
    QVERIFY(tray->Start());
    QProcess* copy = sandbox->Start();
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QVERIFY(!HasMenuOpen(copy->processId()));

    QVERIFY(ClickInto(icon));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    QVERIFY(!QFile::exists(sandbox->SettingsPath())
            || !QSettings(sandbox->SettingsPath(), QSettings::IniFormat).contains(SettingsKey::Stored));
    // "Quit" is the last entry, which the first step up from none reaches.
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    const QVariantMap stored =
        QSettings(sandbox->SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.value(SettingsKey::PieChartIcon), QVariant(true));
    QCOMPARE(stored.value(SettingsKey::HideAtStartUp), QVariant(false));
}

void TestTrayHost::withoutATrayTheWindowOffersTheMenu()
{
    const QString record = sandbox->Path(QStringLiteral("interpreter-calls"));
    QVERIFY(RecordInterpreterCalls(*sandbox, record));
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    // Taken as a baseline because scripts run during start-up are in the record already; only
    // those that follow count as samples.
    const int callsAtStart = LineCount(record);
    // Waits out the 10 s and fails if the program gives up for want of a tray.
    QVERIFY(!copy->waitForFinished(NoTrayMilliseconds));
    // A sample every 2 s.
    QVERIFY2(LineCount(record) - callsAtStart >= 4, qPrintable(QString::number(LineCount(record) - callsAtStart)));

    QVERIFY(ClickInto(WindowId(MappedWindow(copy->processId())), RightButton));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    // "Quit" is the last entry, as in the tray's menu.
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
    // All eleven preferences are written at quit, although none was given.
    QCOMPARE(QSettings(sandbox->SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap().size(), 11);
}

void TestTrayHost::hiddenAtStartUpShowsTheIconAlone()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QVERIFY(tray->Start());
    QProcess* copy = sandbox->Start();
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    // The window would have been shown in the same step that made the icon,
    // or once the wait for a tray was over.
    QVERIFY(StaysUnmapped(copy->processId(), TrayPatienceMilliseconds + TrayLateMilliseconds));
    QCOMPARE(copy->state(), QProcess::Running);
}

void TestTrayHost::hiddenAtStartUpWithoutATrayShowsTheWindowInTime()
{
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* copy = sandbox->Start();
    // Counted as the window is built, just before the wait for a tray begins.
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    // A tray that starts with the session may still be coming.
    QVERIFY(StaysUnmapped(copy->processId(), TrayPatienceMilliseconds - 2000));
    QCOMPARE(AwaitWindow(copy), WindowMapped);

    // A tray that comes after that still gets the icon.
    QVERIFY(tray->Start());
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
}

// Unlike a guiless main this one creates a GUI application, which Grab needs for the screen.
QTEST_MAIN(TestTrayHost)
#include "tst_trayhost.moc"
