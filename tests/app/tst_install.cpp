// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This path and the two below are relative to the prefix; Installed() makes them absolute.
const QString Bundle = QStringLiteral("lib/kestrova/Kestrova.app");
const QString BundleProgram = Bundle + QStringLiteral("/Contents/MacOS/Kestrova");
const QString Entry = QStringLiteral("share/applications/" KESTROVA_DESKTOP_ID ".desktop");

// The -1 stands for a run that did not start, did not finish in time or crashed, so a check for
// exit code 0 covers those cases as well.
struct Finished
{
    int exitCode = -1;
    QByteArray output;
};

// Ample for an install; a run of the program that hangs is cut off there.
constexpr int RunLimitMilliseconds = 120000;

// Starts the program without a shell, so blanks and '$' in arguments arrive as they are. Error
// output is merged into the output, which lets callers show it when a check fails or demand that
// there be none.
Finished Run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(RunLimitMilliseconds) || process.exitStatus() != QProcess::NormalExit)
        return {-1, "did not finish: " + process.errorString().toUtf8() + '\n' + process.readAll()};
    return {process.exitCode(), process.readAll()};
}

// Splits the file into whole lines without their line ends, so a check with contains() has to
// match a complete line. An unreadable file gives an empty list, which fails such a check.
QList<QByteArray> EntryLines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

}

// Installed the way desktop programs are, Kestrova appears in the menu with
// its icon and works from there as it does from the build.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    // Installs once for all the tests below, which share that one tree; if it fails, QTest runs
    // none of them.
    void initTestCase();
    void init();
    void cleanup();

    void installsTheBundle_data();
    void installsTheBundle();
    void desktopEntryIsValidAndStartsTheLink();
    void metainfoIsValid();
    void installsTheIcons_data();
    void installsTheIcons();
    void linkedProgramStartsAndASecondStartReachesIt();
    void loginItemPointsInsideTheInstalledBundle();

private:
    // Usable only once initTestCase has set the prefix.
    QString Installed(const QString& relative) const { return prefix + QLatin1Char('/') + relative; }

    // Holds the installed tree and the probe's link, and removes both when the test object goes.
    QTemporaryDir root;
    // A blank and a '$' in the prefix put the entry's quoting to work.
    QString prefix;
    // Made anew for each test and each data row, so no settings or running copies carry over.
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestInstall::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty(),
             "needs desktop-file-validate (desktop-file-utils)");
    QVERIFY(root.isValid());
    prefix = root.filePath(QStringLiteral("pre fix $HOME"));
    const Finished install =
        Run(QStringLiteral(KESTROVA_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(KESTROVA_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void TestInstall::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestInstall::cleanup()
{
    sandbox.reset();
}

void TestInstall::installsTheBundle_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("program") << BundleProgram;
    QTest::newRow("interpreter") << Bundle + QStringLiteral("/Contents/Resources/osascript");
    QTest::newRow("memory report") << Bundle + QStringLiteral("/Contents/Resources/vm_stat");
    QTest::newRow("our translation") << Bundle + QStringLiteral("/Contents/Resources/my_de.qm");
    QTest::newRow("Qt's translation") << Bundle + QStringLiteral("/Contents/Resources/qt_de.qm");
}

void TestInstall::installsTheBundle()
{
    QFETCH(QString, file);
    const QFileInfo installed(Installed(file));
    // Swaps the installed bundle's path for the built one:
    // "lib/kestrova/Kestrova.app/Contents/Resources/vm_stat" loses its first part and becomes
    // "/Contents/Resources/vm_stat" below the build's Kestrova.app.
    const QFileInfo built(QStringLiteral(KESTROVA_BUILD_DIR "/Kestrova.app") + file.mid(Bundle.size()));
    // Checked first, since a missing file counts as not executable and would then match a plain
    // data file in the comparison below.
    QVERIFY2(installed.isFile(), qPrintable(installed.filePath()));
    QCOMPARE(installed.isExecutable(), built.isExecutable());
}

void TestInstall::desktopEntryIsValidAndStartsTheLink()
{
    const Finished validation = Run(QStringLiteral("desktop-file-validate"), {Installed(Entry)});
    // Output has to be empty too, so a mere warning from the validator fails the test.
    QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), validation.output.constData());

    const QList<QByteArray> lines = EntryLines(Installed(Entry));
    // The entry's format escapes twice: '$' inside quotes needs a backslash, and a backslash in a
    // value is itself doubled. The prefix's "$HOME" thus stands in the file as "\\$HOME", and the
    // quotes keep its blank within one argument.
    QVERIFY(lines.contains("Exec=\"" + Installed(QStringLiteral("bin/kestrova")).toUtf8().replace("$", "\\\\$") + '"'));
    QVERIFY(lines.contains("Icon=" KESTROVA_DESKTOP_ID));
    const QFileInfo link(Installed(QStringLiteral("bin/kestrova")));
    QVERIFY(link.isSymLink());
    // Both sides are resolved, so a link somewhere above the temporary folder makes no difference.
    QCOMPARE(link.canonicalFilePath(), QFileInfo(Installed(BundleProgram)).canonicalFilePath());
}

// Software centres read the metainfo; its screenshot's address is not
// fetched here.
void TestInstall::metainfoIsValid()
{
    const Finished validation = Run(QStringLiteral("appstreamcli"),
                                    {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                     Installed(QStringLiteral("share/metainfo/" KESTROVA_DESKTOP_ID ".metainfo.xml"))});
    // Unlike the desktop entry's check, this one allows output as long as the exit code is 0.
    QVERIFY2(validation.exitCode == 0, validation.output.constData());
}

void TestInstall::installsTheIcons_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void TestInstall::installsTheIcons()
{
    QFETCH(int, size);
    // Both places take the same number, so 48 gives "48x48". The reader goes by the path alone; a
    // missing icon has an empty format and fails the first comparison.
    QImageReader icon(
        Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/" KESTROVA_DESKTOP_ID ".png").arg(size)));
    QCOMPARE(icon.format(), QByteArray("png"));
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::linkedProgramStartsAndASecondStartReachesIt()
{
    sandbox->SetProgram(Installed(QStringLiteral("bin/kestrova")));
    QProcess* first = sandbox->Start();
    QCOMPARE(AwaitWindow(first), WindowMapped);
    // A later start ends by itself with status 0 while the first copy keeps running.
    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    // The link and the bundle's program are one program.
    sandbox->SetProgram(Installed(BundleProgram));
    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    QCOMPARE(first->state(), QProcess::Running);
    // Three starts were made, yet a count of 1 is expected, as the later two only reached the
    // first. The wait allows for the count being stored late.
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
}

// The program finds its bundle through the link as the probe, a program in
// the installed bundle that sets the login item, does.
void TestInstall::loginItemPointsInsideTheInstalledBundle()
{
    const QString probe = Installed(Bundle + QStringLiteral("/Contents/MacOS/autolaunch_probe"));
    // QFile::copy and QFile::link refuse to replace an existing file, hence the removal before
    // each.
    QFile::remove(probe);
    // Copied rather than linked, since following a link would lead to the build's folder and not
    // to the installed bundle.
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_AUTOLAUNCH_PROBE), probe));
    const QString probeLink = root.filePath(QStringLiteral("probe"));
    QFile::remove(probeLink);
    QVERIFY(QFile::link(probe, probeLink));

    // The sandbox's environment puts the login item under the sandbox's configuration folder, away
    // from the user's own.
    const Finished added = Run(probeLink, {QStringLiteral("add"), QStringLiteral("Kestrova")}, sandbox->Environment());
    QVERIFY2(added.exitCode == 0, added.output.constData());
    const QString item = sandbox->ConfigHome() + QStringLiteral("/autostart/Kestrova.desktop");
    // The item has to name the bundle's program, neither the probe that writes it nor the link the
    // probe was started by.
    const QByteArray program = Installed(BundleProgram).toUtf8();
    const QList<QByteArray> lines = EntryLines(item);
    QVERIFY2(lines.contains("TryExec=" + program), qPrintable(item));
    // TryExec above holds the bare path, while Exec is quoted and escaped as in the menu entry.
    // The copy is needed because replace() changes the array it is called on.
    QVERIFY(lines.contains("Exec=\"" + QByteArray(program).replace("$", "\\\\$") + '"'));

    const Finished removed =
        Run(probeLink, {QStringLiteral("remove"), QStringLiteral("Kestrova")}, sandbox->Environment());
    QVERIFY2(removed.exitCode == 0, removed.output.constData());
    // Means something only because the lines read above showed that the item had been there.
    QVERIFY(!QFileInfo::exists(item));
}

// The test process needs no GUI of its own; the display is for the programs it starts.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
