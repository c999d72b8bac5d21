// SPDX-License-Identifier: GPL-3.0-or-later
#include "CleanRoot.h"
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <unistd.h>

#include <memory>

using namespace CleanRoot;

namespace {

// A key's value in a desktop entry or login item, unquoted.
QString EntryValue(const QString& entry, const QByteArray& key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).remove(QLatin1Char('"'));
    return QString();
}

// The class half of the window's WM_CLASS, by which X docks and task bars
// find its desktop entry.
QString WindowClass(quint64 window)
{
    static const QRegularExpression classes(QStringLiteral("WM_CLASS\\(STRING\\) = \"[^\"]*\", \"([^\"]*)\""));
    return classes
        .match(QString::fromLocal8Bit(ToolOutput(
            QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_CLASS")})))
        .captured(1);
}

// How many of the window's pixels have each of the pie chart's four colours.
QList<int> ChartColourCounts(quint64 window)
{
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    // Kept for a look when the check fails.
    picture.save(Root + QStringLiteral(".window.png"));
    const QList<QRgb> colours{qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 0, 0)};
    QList<int> counts(colours.size(), 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const qsizetype colour = colours.indexOf(picture.pixel(x, y) | 0xff000000u);
            if (colour >= 0)
                ++counts[colour];
        }
    return counts;
}

}

// The package installed on the clean root runs there, against the test's X
// server, as the test's user.
class TestInstalledPackage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void installedProgramShowsFiguresReadByItsHelpers();
    void windowIsTiedToItsDesktopEntry();
    void loginItemStartsTheInstalledProgram();

private:
    qint64 Start(const QString& program);
    void Stop();

    // What starts the copy in the root, and the copy's own process id.
    std::unique_ptr<QProcess> launcher;
    qint64 copyId = 0;
};

void TestInstalledPackage::cleanup()
{
    Stop();
}

void TestInstalledPackage::installedProgramShowsFiguresReadByItsHelpers()
{
    const qint64 processId = Start(LinkedProgram);
    QVERIFY(processId > 0);
    QTRY_VERIFY_WITH_TIMEOUT(HasMappedWindow(processId), StartLimitMilliseconds);
    // A slice of each colour shows that the installed helpers read all four
    // figures; without them the chart has no slices.
    const quint64 window = MappedWindow(processId);
    QTRY_VERIFY_WITH_TIMEOUT(!ChartColourCounts(window).contains(0), StartLimitMilliseconds);
}

// Docks and task bars tie the window to the installed entry, and so to its
// name and icon.
void TestInstalledPackage::windowIsTiedToItsDesktopEntry()
{
    const qint64 processId = Start(LinkedProgram);
    QVERIFY(processId > 0);
    QTRY_VERIFY_WITH_TIMEOUT(HasMappedWindow(processId), StartLimitMilliseconds);
    const QString entry = InRoot(QStringLiteral("/usr/share/applications/" KESTROVA_DESKTOP_ID ".desktop"));
    QCOMPARE(WindowClass(MappedWindow(processId)), EntryValue(entry, "StartupWMClass"));
}

// Ticked in the installed copy, the login item starts the installed program.
void TestInstalledPackage::loginItemStartsTheInstalledProgram()
{
    const QString settings = InRoot(Home + QStringLiteral("/.config/Brindlecove/Kestrova.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QSettings(settings, QSettings::IniFormat)
        .setValue(SettingsKey::Stored, QVariantMap{{SettingsKey::AutoLaunch, true}});
    const QString item = InRoot(Home + QStringLiteral("/.config/autostart/Kestrova.desktop"));
    QFile::remove(item);

    const qint64 ticked = Start(LinkedProgram);
    QVERIFY(ticked > 0);
    QTRY_VERIFY_WITH_TIMEOUT(HasMappedWindow(ticked), StartLimitMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(item), StartLimitMilliseconds);
    const QString program = EntryValue(item, "Exec");
    QVERIFY2(program == BundleProgram || program == LinkedProgram, qPrintable(program));
    Stop();

    const qint64 atLogin = Start(program);
    QVERIFY(atLogin > 0);
    QTRY_VERIFY_WITH_TIMEOUT(HasMappedWindow(atLogin), StartLimitMilliseconds);
}

// The process id that the script prints is the program's own: it reaches
// the program through exec alone.
qint64 TestInstalledPackage::Start(const QString& program)
{
    Stop();
    launcher = std::make_unique<QProcess>();
    StartAsRoot(*launcher,
                {QStringLiteral("start"), Root, QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid()), Home,
                 qEnvironmentVariable("DISPLAY"), program});
    if (!launcher->waitForStarted() || !launcher->waitForReadyRead(StartLimitMilliseconds))
        return -1;
    copyId = launcher->readLine().trimmed().toLongLong();
    return copyId;
}

void TestInstalledPackage::Stop()
{
    if (copyId > 0)
        RunAsRoot({QStringLiteral("stop"), QString::number(copyId)}, StartLimitMilliseconds);
    copyId = 0;
    if (launcher)
        launcher->waitForFinished(StartLimitMilliseconds);
    launcher.reset();
}

QTEST_MAIN(TestInstalledPackage)
#include "tst_installedpackage.moc"
