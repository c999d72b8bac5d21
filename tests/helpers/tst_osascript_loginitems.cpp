// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterpreterRun.h"
#include "LoginItemScripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs the helper on the scripts that add and remove a login item and checks the autostart entries
// it leaves on disk. Each test builds a Desktop, a temporary home whose Environment leads both the
// helper and gio to the same folders. Add and Remove run the helper there; Validate and Launch
// then judge the entry as a desktop would. A bundle from MakeBundle records how it was started in
// a file that Launch waits for. initTestCase has to come first, since it checks for the outside
// tools and sets the umask that the checks of file modes count on.
const QByteArray Made = "login item \"Kestrova\" of application \"System Events\"\n";
// The entry is named after the bundle, so Kestrova.app gives this name in whatever folder the
// bundle lies.
const QString EntryName = QStringLiteral("Kestrova.desktop");
// An entry of ours as the helper writes it, but not written by this run.
const QByteArray OurLookingEntry = "[Desktop Entry]\nType=Application\nName=Kestrova\nExec=/bin/false\n"
                                   "X-Kestrova-Login-Item=true\n";
// Has the same file name and Name as an entry of ours but lacks the X-Kestrova-Login-Item line,
// and that line is what makes an entry ours to change.
const QByteArray ForeignEntry = "[Desktop Entry]\nType=Application\nName=Kestrova\nExec=/usr/bin/other\n";

// The program inside a bundle writes the path it was started by and its
// arguments, one a line, to the file that KESTROVA_LAUNCH_RECORD names.
bool MakeBundle(const QString& bundle, const QString& name = QStringLiteral("Kestrova"))
{
    // The record is written under another name and then moved, because Launch polls for the file
    // and reads it as soon as it exists. With no arguments the record is the program's path and a
    // line feed, so an extra argument shows up as an extra line.
    return WriteProgram(bundle + QStringLiteral("/Contents/MacOS/") + name,
                        "printf '%s\\n' \"$0\" \"$@\" > \"$KESTROVA_LAUNCH_RECORD.part\""
                        " && mv \"$KESTROVA_LAUNCH_RECORD.part\" \"$KESTROVA_LAUNCH_RECORD\"");
}

// Makes the parent folders too and returns false as soon as one step fails. The file is closed on
// return, so the contents are on disk before the helper looks at them.
bool WriteFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(contents) == contents.size();
}

// A file that can't be opened reads as empty. The callers compare with text that is not empty, so
// a missing file fails their checks.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat looks at a symbolic link itself and not at its target. The mask keeps the permission bits
// with setuid, setgid and sticky, so that an unexpected one of these fails a comparison too. 0
// stands for a failed lstat and matches none of the expected modes.
mode_t Mode(const QString& path)
{
    // The word struct is needed because stat is also the name of a function; the empty braces zero
    // the fields.
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Tells whether an entry is still the same file: one that is moved over the old name brings
// another inode number. 0 stands for a failed lstat, so a caller that compares two results must
// rule it out.
ino_t Inode(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Hidden and System bring in dot files and dangling links, so a temporary file left behind by the
// helper counts as well. A folder that does not exist gives an empty list, just as an empty one
// does.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A user of the desktop with a home and configuration folder of their own.
class Desktop
{
public:
    // Only the home folder is made. The configuration folder is left out on purpose of the tests
    // that check whether the helper makes it, with the right mode, or leaves it unmade.
    Desktop() { QDir().mkpath(Home()); }

    bool IsValid() const { return root.isValid(); }
    QString Path(const QString& relative) const { return root.filePath(relative); }
    QString Home() const { return Path(QStringLiteral("home")); }
    QString ConfigHome() const { return Path(QStringLiteral("config")); }
    QString Autostart() const { return ConfigHome() + QStringLiteral("/autostart"); }
    QString Entry() const { return Autostart() + QLatin1Char('/') + EntryName; }

    // Starts from an empty environment, so that no XDG variable of the user who runs the tests
    // gets in. PATH is carried over for the tools. gio hands the environment on to the program it
    // starts, which is how the bundle's program learns where to write its record.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), Home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
        environment.insert(QStringLiteral("KESTROVA_LAUNCH_RECORD"), Path(QStringLiteral("launched")));
        return environment;
    }

    // Takes bytes and not a QString, because some tests pass paths that are not valid UTF-8. The
    // path is escaped for an AppleScript string, so quotes and backslashes in it reach the helper
    // unchanged.
    std::optional<InterpreterRun> Add(const QByteArray& bundlePath) const
    {
        return RunInterpreter(AddLoginItemScript(AppleScriptStringContent(bundlePath)), kArguments, Environment());
    }
    std::optional<InterpreterRun> Remove(const QByteArray& name = "Kestrova") const
    {
        return RunInterpreter(RemoveLoginItemScript(AppleScriptStringContent(name)), kArguments, Environment());
    }

    // Launches the entry the way the desktop does, through GLib, and returns
    // what the started program recorded.
    QByteArray Launch() const
    {
        // The record has one fixed name for each Desktop and is not deleted, so a second Launch on
        // the same object would return the first one's record. Failures come back as text in place
        // of the record, and the caller's comparison then prints the reason.
        QProcess gio;
        gio.setProcessEnvironment(Environment());
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), Entry()});
        if (!gio.waitForFinished(20000) || gio.exitCode() != 0)
            return "gio launch failed: " + gio.readAllStandardError();
        const QString record = Path(QStringLiteral("launched"));
        // gio returns once the program is started, not once it is done.
        if (!QTest::qWaitFor([&record] { return QFile::exists(record); }, 20000))
            return "the program did not start";
        return ReadFile(record);
    }

private:
    // Deletes the whole tree when the Desktop goes out of scope at the end of a test.
    QTemporaryDir root;
};

// An exit code of -1 means that the validator did not start or did not finish in time.
struct Validation
{
    int exitCode = -1;
    QByteArray output;
};

Validation Validate(const QString& entry)
{
    QProcess validator;
    // Remarks may come on either channel and need not change the exit code, so both are joined and
    // the caller asks for empty output as well as for 0.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), {entry});
    if (!validator.waitForFinished(20000))
        return {-1, "desktop-file-validate did not finish"};
    return {validator.exitCode(), validator.readAll()};
}

}

// The interpreter carries out the two login-item scripts as XDG autostart
// entries, checked with the desktop's own reader of them.
class OsascriptLoginItemsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsExactlyThatProgram_data();
    void startsExactlyThatProgram();
    void refusesWhatNoDesktopCanStart_data();
    void refusesWhatNoDesktopCanStart();
    void addingAgainLeavesOneEntry();
    void addingAgainPointsAtTheNewBundle();
    void addingLeavesForeignEntryAlone();
    void removesOurEntry_data();
    void removesOurEntry();
    void removingLeavesOthersAlone_data();
    void removingLeavesOthersAlone();
    void removingNothingSucceeds_data();
    void removingNothingSucceeds();
    void symlinkAtEntryIsNotFollowed_data();
    void symlinkAtEntryIsNotFollowed();
    void symlinkedAutostartFolderIsNotUsed();
    void autostartFolderOthersMayWriteIsNotUsed();
    void configHomeDefaultsToHome_data();
    void configHomeDefaultsToHome();
};

// Qt Test calls this once before the other slots and skips them if it fails, so a machine without
// the tools gives one clear message.
void OsascriptLoginItemsTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty(), "needs gio (libglib2.0-bin)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty(),
             "needs desktop-file-validate (desktop-file-utils)");
    // The entry's and the folder's modes must not depend on the umask.
    ::umask(077);
}

// Each folder name holds characters that mean something to a shell, to the quoting of an Exec line
// or to the escapes of a desktop file. The names are legal on disk, so the entry must start the
// bundle under exactly that path.
void OsascriptLoginItemsTest::startsExactlyThatProgram_data()
{
    // The folder that holds the bundle.
    QTest::addColumn<QString>("folder");

    QTest::newRow("blank") << QStringLiteral("my apps");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslash") << QStringLiteral("back\\slash");
    // The name is a, two backslashes, a quote, b. Backslashes and quote each need an escape of
    // their own; if one were missed, the quote would end the argument early.
    QTest::newRow("backslashes before a quote") << QStringLiteral("a\\\\\"b");
    QTest::newRow("ends in a backslash") << QStringLiteral("end\\");
    QTest::newRow("$HOME") << QStringLiteral("$HOME");
    QTest::newRow("${HOME} and $(id)") << QStringLiteral("${HOME}$(id)");
    QTest::newRow("backticks") << QStringLiteral("`touch pwned`");
    QTest::newRow("semicolon") << QStringLiteral("a;touch pwned");
    QTest::newRow("&&") << QStringLiteral("a && touch pwned");
    QTest::newRow("pipe") << QStringLiteral("a|touch pwned");
    QTest::newRow("asterisk") << QStringLiteral("*");
    QTest::newRow("tilde") << QStringLiteral("~");
    QTest::newRow("single quote, hash and brackets") << QStringLiteral("it's #1 (<a>)?");
    QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe \u2603 \u65e5\u672c");
}

// Follows one entry all the way: the helper writes it, the validator reads it, gio starts it, and
// the program reports the path it was started by. Comparing that path catches a name that was
// split, expanded or unescaped wrongly.
void OsascriptLoginItemsTest::startsExactlyThatProgram()
{
    QFETCH(QString, folder);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(folder + QStringLiteral("/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));

    const std::optional<InterpreterRun> run = desktop.Add(bundle.toUtf8());
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(run->output, Made);

    QCOMPARE(Entries(desktop.Autostart()), QStringList{EntryName});
    QCOMPARE(Mode(desktop.Autostart()), mode_t(0700));
    // The test's umask of 077 would make 0600 of a file created with 0644, so this mode shows that
    // the helper sets it itself.
    QCOMPARE(Mode(desktop.Entry()), mode_t(0644));
    const Validation validation = Validate(desktop.Entry());
    QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), validation.output.constData());

    QCOMPARE(desktop.Launch(), (bundle + QStringLiteral("/Contents/MacOS/Kestrova\n")).toUtf8());
    QVERIFY(!QFile::exists(desktop.Path(QStringLiteral("pwned"))));
}

// Each row names the part of the message that tells its reason, so a path refused for another
// reason fails the row.
void OsascriptLoginItemsTest::refusesWhatNoDesktopCanStart_data()
{
    // "{root}" stands for a folder of the test's own; the bundle is made
    // unless its path cannot be a file name of this system.
    QTest::addColumn<QByteArray>("bundlePath");
    QTest::addColumn<bool>("withProgram");
    QTest::addColumn<QByteArray>("errorText");

    const QByteArray control = "control character";
    QTest::newRow("line break") << QByteArray("{root}/line\nbreak/Kestrova.app") << true << control;
    QTest::newRow("carriage return") << QByteArray("{root}/cr\r/Kestrova.app") << true << control;
    QTest::newRow("tab") << QByteArray("{root}/tab\t/Kestrova.app") << true << control;
    // The bytes C2 85 are UTF-8 for U+0085, a control character beyond ASCII, so a check of single
    // bytes below 0x20 would not find it.
    QTest::newRow("C1 control") << QByteArray("{root}/c1\xc2\x85/Kestrova.app") << true << control;
    QTest::newRow("equals sign") << QByteArray("{root}/a=b/Kestrova.app") << true << QByteArray("'='");
    // A percent sign starts a field code in an Exec line. The row after this one has a real code,
    // %f, which a launcher would replace by a file.
    QTest::newRow("percent") << QByteArray("{root}/100%/Kestrova.app") << true << QByteArray("'%'");
    QTest::newRow("field code") << QByteArray("{root}/%f/Kestrova.app") << true << QByteArray("'%'");
    QTest::newRow("not UTF-8") << QByteArray("{root}/\xff\xfe/Kestrova.app") << false << QByteArray("not UTF-8");
    QTest::newRow("relative") << QByteArray("apps/Kestrova.app") << false << QByteArray("not absolute");
    QTest::newRow("not a bundle") << QByteArray("{root}/apps/Kestrova") << false
                                  << QByteArray("is not an application bundle");
    QTest::newRow("bare .app") << QByteArray("{root}/.app") << false << QByteArray("is not an application bundle");
    // The path has the right form, but no program was made under Contents/MacOS.
    QTest::newRow("no program inside") << QByteArray("{root}/apps/Kestrova.app") << false
                                       << QByteArray("there is no program to start at");
}

// The placeholder is replaced in the bytes, which leaves invalid UTF-8 as it is. The bundle is
// made just for rows whose path survives the way through a QString.
void OsascriptLoginItemsTest::refusesWhatNoDesktopCanStart()
{
    QFETCH(QByteArray, bundlePath);
    QFETCH(bool, withProgram);
    QFETCH(QByteArray, errorText);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    bundlePath.replace("{root}", desktop.Path(QStringLiteral("bundles")).toUtf8());
    if (withProgram)
        QVERIFY(MakeBundle(QString::fromUtf8(bundlePath)));

    const std::optional<InterpreterRun> run = desktop.Add(bundlePath);
    QVERIFY(run);
    QCOMPARE(run->exitCode, 1);
    QCOMPARE(run->output, QByteArray());
    // "execution error" and not "syntax error": the script parses, and the path is refused when it
    // is carried out.
    QVERIFY2(run->errors.contains(": execution error: ") && run->errors.contains(errorText), run->errors.constData());
    // The message must be one line even if the path contains line breaks: the first line feed has
    // to be the last byte. Empty errors would pass this comparison with -1 on both sides, but the
    // check above has ruled them out.
    QVERIFY2(run->errors.indexOf('\n') == run->errors.size() - 1 && !run->errors.contains('\r'),
             run->errors.constData());
    // Not even the folder may be there, so the path has to be judged before anything is made.
    QVERIFY(!QFileInfo::exists(desktop.Autostart()));
}

// Adds the same bundle three times and compares the entry's inode with that of the first round.
void OsascriptLoginItemsTest::addingAgainLeavesOneEntry()
{
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    ino_t first = 0;
    for (int time = 0; time < 3; ++time) {
        const std::optional<InterpreterRun> run = desktop.Add(bundle.toUtf8());
        QVERIFY(run);
        QCOMPARE(run->errors, QByteArray());
        QCOMPARE(run->exitCode, 0);
        // Each start asks again; the same entry is not written again.
        if (time == 0)
            first = Inode(desktop.Entry());
        QCOMPARE(Inode(desktop.Entry()), first);
    }
    // Inode gives 0 when there is no entry, and three zeros would have passed as equal in the
    // loop.
    QVERIFY(first != 0);
    QCOMPARE(Entries(desktop.Autostart()), QStringList{EntryName});
}

// Both bundles are called Kestrova.app, so they share one entry name. The second script has to
// replace the first entry, and the launch shows which of the two bundles it leads to.
void OsascriptLoginItemsTest::addingAgainPointsAtTheNewBundle()
{
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString moved = desktop.Path(QStringLiteral("moved/Kestrova.app"));
    QVERIFY(MakeBundle(desktop.Path(QStringLiteral("apps/Kestrova.app"))));
    QVERIFY(MakeBundle(moved));
    QCOMPARE(desktop.Add(desktop.Path(QStringLiteral("apps/Kestrova.app")).toUtf8())->exitCode, 0);
    QCOMPARE(desktop.Add(moved.toUtf8())->exitCode, 0);

    QCOMPARE(Entries(desktop.Autostart()), QStringList{EntryName});
    QCOMPARE(desktop.Launch(), (moved + QStringLiteral("/Contents/MacOS/Kestrova\n")).toUtf8());
}

// The bundle is fine, so the entry already in place is the sole reason to refuse. Its bytes must
// be unchanged, and no temporary file may stay beside it.
void OsascriptLoginItemsTest::addingLeavesForeignEntryAlone()
{
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    QVERIFY(WriteFile(desktop.Entry(), ForeignEntry));

    const std::optional<InterpreterRun> run = desktop.Add(bundle.toUtf8());
    QVERIFY(run);
    QCOMPARE(run->exitCode, 1);
    QVERIFY2(run->errors.contains("not an entry of ours"), run->errors.constData());
    QCOMPARE(ReadFile(desktop.Entry()), ForeignEntry);
    QCOMPARE(Entries(desktop.Autostart()), QStringList{EntryName});
}

void OsascriptLoginItemsTest::removesOurEntry_data()
{
    QTest::addColumn<QString>("bundleName");
    QTest::addColumn<QByteArray>("itemName");

    QTest::newRow("plain name") << QStringLiteral("Kestrova") << QByteArray("Kestrova");
    // The program looks its item up with blanks where its name has dashes.
    QTest::newRow("dashes in the bundle, blanks in the item")
        << QStringLiteral("Kestrova-Lite") << QByteArray("Kestrova Lite");
    QTest::newRow("non-ASCII name") << QStringLiteral("K\u00e9strova") << QByteArray("K\xc3\xa9strova");
}

// The program inside a bundle has the bundle's name, so MakeBundle gets it too. The entry's file
// name depends on the row, so the entries are counted after adding; after removing the folder must
// be empty.
void OsascriptLoginItemsTest::removesOurEntry()
{
    QFETCH(QString, bundleName);
    QFETCH(QByteArray, itemName);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/") + bundleName + QStringLiteral(".app"));
    QVERIFY(MakeBundle(bundle, bundleName));
    QCOMPARE(desktop.Add(bundle.toUtf8())->exitCode, 0);
    QCOMPARE(Entries(desktop.Autostart()).size(), 1);

    const std::optional<InterpreterRun> run = desktop.Remove(itemName);
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(run->output, QByteArray());
    QCOMPARE(Entries(desktop.Autostart()), QStringList());
}

// Each row puts down one file that comes close to the item asked for but differs in one respect:
// the marker, its group, the folder or the name.
void OsascriptLoginItemsTest::removingLeavesOthersAlone_data()
{
    // Under "{config}", relative to the configuration folder.
    QTest::addColumn<QString>("otherFile");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("itemName");

    QTest::newRow("foreign entry of that name")
        << QStringLiteral("autostart/Kestrova.desktop") << ForeignEntry << QByteArray("Kestrova");
    // The marker counts in the [Desktop Entry] group alone, so a search through the whole file for
    // the line would wrongly take this one for ours.
    QTest::newRow("our marker outside the [Desktop Entry] group")
        << QStringLiteral("autostart/Kestrova.desktop")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n[Other]\nX-Kestrova-Login-Item=true\n")
        << QByteArray("Kestrova");
    // Joined to the autostart folder, the name would read autostart/../Kestrova.desktop, which is
    // this file, and the file does carry our marker.
    QTest::newRow("name that climbs out of the folder")
        << QStringLiteral("Kestrova.desktop") << OurLookingEntry << QByteArray("../Kestrova");
    QTest::newRow("name of another entry of ours")
        << QStringLiteral("autostart/Other.desktop") << OurLookingEntry << QByteArray("Kestrova");
}

// Leaving another's file alone is a success when removing, with exit code 0 and no message,
// whereas adding over a foreign entry fails.
void OsascriptLoginItemsTest::removingLeavesOthersAlone()
{
    QFETCH(QString, otherFile);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, itemName);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString path = desktop.ConfigHome() + QLatin1Char('/') + otherFile;
    QVERIFY(WriteFile(path, contents));

    const std::optional<InterpreterRun> run = desktop.Remove(itemName);
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(ReadFile(path), contents);
}

void OsascriptLoginItemsTest::removingNothingSucceeds_data()
{
    QTest::addColumn<QString>("existingFolder");

    QTest::newRow("no configuration folder") << QString();
    QTest::newRow("no autostart folder") << QStringLiteral("config");
    QTest::newRow("empty autostart folder") << QStringLiteral("config/autostart");
}

// Removing an item that isn't there is no error, whichever of the folders is missing.
void OsascriptLoginItemsTest::removingNothingSucceeds()
{
    QFETCH(QString, existingFolder);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    if (!existingFolder.isEmpty())
        QVERIFY(QDir().mkpath(desktop.Path(existingFolder)));

    const std::optional<InterpreterRun> run = desktop.Remove();
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    // Removing makes nothing either.
    QCOMPARE(QFileInfo::exists(desktop.ConfigHome()), !existingFolder.isEmpty());
    // For the row "config" the configuration folder exists but the autostart folder must still be
    // missing; in the last row both were made by the test.
    QCOMPARE(QFileInfo::exists(desktop.Autostart()), existingFolder.endsWith(QStringLiteral("autostart")));
}

// Adding can't do its work with a link in the way and fails; removing treats the link as no entry
// of ours and succeeds.
void OsascriptLoginItemsTest::symlinkAtEntryIsNotFollowed_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("adding") << true << 1;
    QTest::newRow("removing") << false << 0;
}

// The target carries our marker, so a helper that followed the link would take it for its own
// entry and change or delete it. Afterwards the link must still point to the target and the target
// must have its old contents.
void OsascriptLoginItemsTest::symlinkAtEntryIsNotFollowed()
{
    QFETCH(bool, adding);
    QFETCH(int, exitCode);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    const QString target = desktop.Path(QStringLiteral("elsewhere/Kestrova.desktop"));
    QVERIFY(WriteFile(target, OurLookingEntry));
    QVERIFY(QDir().mkpath(desktop.Autostart()));
    QVERIFY(QFile::link(target, desktop.Entry()));

    const std::optional<InterpreterRun> run = adding ? desktop.Add(bundle.toUtf8()) : desktop.Remove();
    QVERIFY(run);
    QCOMPARE(run->exitCode, exitCode);
    QCOMPARE(QFileInfo(desktop.Entry()).symLinkTarget(), target);
    QCOMPARE(ReadFile(target), OurLookingEntry);
    QCOMPARE(Entries(desktop.Autostart()), QStringList{EntryName});
}

// Here the folder itself is the link, and removing fails as well as adding, unlike with a link in
// the entry's place. The entry behind the link looks like ours, so an unchanged folder shows that
// neither script worked through it.
void OsascriptLoginItemsTest::symlinkedAutostartFolderIsNotUsed()
{
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    const QString elsewhere = desktop.Path(QStringLiteral("elsewhere"));
    QVERIFY(WriteFile(elsewhere + QLatin1Char('/') + EntryName, OurLookingEntry));
    QVERIFY(QDir().mkpath(desktop.ConfigHome()));
    QVERIFY(QFile::link(elsewhere, desktop.Autostart()));

    const std::optional<InterpreterRun> added = desktop.Add(bundle.toUtf8());
    QVERIFY(added);
    QCOMPARE(added->exitCode, 1);
    QVERIFY2(added->errors.contains("symbolic link"), added->errors.constData());
    const std::optional<InterpreterRun> removed = desktop.Remove();
    QVERIFY(removed);
    QCOMPARE(removed->exitCode, 1);
    QCOMPARE(Entries(elsewhere), QStringList{EntryName});
    QCOMPARE(ReadFile(elsewhere + QLatin1Char('/') + EntryName), OurLookingEntry);
}

void OsascriptLoginItemsTest::autostartFolderOthersMayWriteIsNotUsed()
{
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    QVERIFY(QDir().mkpath(desktop.Autostart()));
    // The test's umask has left the new folder without rights for others, so they are given by
    // chmod, which the umask does not affect.
    QVERIFY(::chmod(QFile::encodeName(desktop.Autostart()).constData(), 0777) == 0);

    const std::optional<InterpreterRun> run = desktop.Add(bundle.toUtf8());
    QVERIFY(run);
    QCOMPARE(run->exitCode, 1);
    QVERIFY2(run->errors.contains("others may write to it"), run->errors.constData());
    QCOMPARE(Entries(desktop.Autostart()), QStringList());
}

// A null string stands for a variable that is not set at all. In each row the entry has to end up
// under .config in the home folder.
void OsascriptLoginItemsTest::configHomeDefaultsToHome_data()
{
    QTest::addColumn<QString>("configHome");

    QTest::newRow("XDG_CONFIG_HOME unset") << QString();
    QTest::newRow("XDG_CONFIG_HOME empty") << QStringLiteral("");
    QTest::newRow("XDG_CONFIG_HOME relative") << QStringLiteral("config");
}

void OsascriptLoginItemsTest::configHomeDefaultsToHome()
{
    QFETCH(QString, configHome);
    Desktop desktop;
    QVERIFY(desktop.IsValid());
    const QString bundle = desktop.Path(QStringLiteral("apps/Kestrova.app"));
    QVERIFY(MakeBundle(bundle));
    QProcessEnvironment environment = desktop.Environment();
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    if (!configHome.isNull())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);

    // The helper runs with the home folder as its working directory. A relative "config" taken at
    // its word would thus make a folder there, which the last check would find.
    const std::optional<InterpreterRun> run =
        RunInterpreter(AddLoginItemScript(AppleScriptStringContent(bundle.toUtf8())), kArguments, environment,
                       ResourcesFolder(), desktop.Home());
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(Entries(desktop.Home() + QStringLiteral("/.config/autostart")), QStringList{EntryName});
    QCOMPARE(Mode(desktop.Home() + QStringLiteral("/.config")), mode_t(0700));
    QVERIFY(!QFileInfo::exists(desktop.Home() + QStringLiteral("/config")));
}

QTEST_GUILESS_MAIN(OsascriptLoginItemsTest)
#include "tst_osascript_loginitems.moc"
