// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterpreterRun.h"
#include "LoginItemScripts.h"
#include "ParsedScript.h"
#include "ProcessProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Tests the osascript helper on two levels. Parsing and output conversion are called directly in
// the test process, through ParsedScript and ShellResultText. The other tests start the helper as
// a process, by RunInterpreter or by a shell where the way it is started matters, and then check
// exit code, output, error text and files left behind. Tables of rows feed every test but one. The
// tests share no state: files they write lie in a temporary folder made anew for each row, where a
// marker file tells whether a command ran. CopyHelpers fills a second Resources folder for the
// test that needs the helpers at a path of its own.
bool CopyHelpers(const QString& intoResources)
{
    // mkpath also succeeds when the folder is already there, but QFile::copy refuses to overwrite,
    // so a second call for the same folder returns false.
    if (!QDir().mkpath(intoResources))
        return false;
    // The interpreter is expected to run the vm_stat that lies beside it, so the two are copied
    // together. QFile::copy takes the permissions along, which keeps the copies executable.
    for (const QString& helper : {QStringLiteral("osascript"), QStringLiteral("vm_stat")}) {
        if (!QFile::copy(ResourcesFolder() + QLatin1Char('/') + helper, intoResources + QLatin1Char('/') + helper))
            return false;
    }
    return true;
}

}

// Qt Test calls a slot's _data twin first, then the slot once for each row that the twin added,
// and QFETCH picks up the columns by name and type. A column renamed or retyped in one of the two
// therefore has to change in the other as well. A failing QVERIFY or QCOMPARE returns from the
// slot at once, so later lines may rely on the checks above them.
class OsascriptTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesShellScript_data();
    void parsesShellScript();
    void parsesLoginItemScripts_data();
    void parsesLoginItemScripts();
    void rejectsScript_data();
    void rejectsScript();
    void convertsOutput_data();
    void convertsOutput();
    void printsShellOutput_data();
    void printsShellOutput();
    void reportsFailingCommand_data();
    void reportsFailingCommand();
    void wordsSystemErrorsAsBefore_data();
    void wordsSystemErrorsAsBefore();
    void runsNothingForBadScript_data();
    void runsNothingForBadScript();
    void rejectsCommandLine_data();
    void rejectsCommandLine();
    void putsResourcesFirstOnPath_data();
    void putsResourcesFirstOnPath();
    void runsVmStatFromResources();
    void keepsSplitBundlePathOffPath_data();
    void keepsSplitBundlePathOffPath();
    void commandsEndWithTheInterpreter_data();
    void commandsEndWithTheInterpreter();
    void runsOnlyWhileItsStarterLives_data();
    void runsOnlyWhileItsStarterLives();
};

// Each row pairs a script with the bytes that the shell should get. Rows in raw strings show the
// script as it is; in the others C++ has already resolved the escapes, so "\n" there is a real
// line feed.
void OsascriptTest::parsesShellScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("plain text") << QByteArray("do shell script \"vm_stat\"") << QByteArray("vm_stat");
    QTest::newRow("escaped quotes") << QByteArray(R"(do shell script "echo \"hi\"")") << QByteArray(R"(echo "hi")");
    QTest::newRow("escaped backslash") << QByteArray(R"(do shell script "a\\b")") << QByteArray(R"(a\b)");
    // The script holds two backslashes and an n, and the command must be one backslash and an n.
    // The character that an escape yields may not be read again as the start of another, or this
    // would end up as a line feed.
    QTest::newRow("escaped backslash before n") << QByteArray(R"(do shell script "\\n")") << QByteArray(R"(\n)");
    QTest::newRow("line feed escape") << QByteArray(R"(do shell script "a\nb")") << QByteArray("a\nb");
    QTest::newRow("tab escape") << QByteArray(R"(do shell script "a\tb")") << QByteArray("a\tb");
    QTest::newRow("carriage return escape") << QByteArray(R"(do shell script "a\rb")") << QByteArray("a\rb");
    // Unlike the escape rows above, the script itself contains the line feed here. A string may
    // run over several lines and keeps the break.
    QTest::newRow("line break inside the string") << QByteArray("do shell script \"a\nb\"") << QByteArray("a\nb");
    QTest::newRow("empty string") << QByteArray("do shell script \"\"") << QByteArray();
    QTest::newRow("blank lines and blanks around")
        << QByteArray("\n\n \t do shell script \"x\"  \t\n\n") << QByteArray("x");
    // A carriage return before the line feed counts as part of the line break outside strings, so
    // it is no unknown token.
    QTest::newRow("CRLF line breaks around") << QByteArray("\r\ndo shell script \"x\"\r\n") << QByteArray("x");
    QTest::newRow("keywords in capitals") << QByteArray("DO Shell SCRIPT \"x\"") << QByteArray("x");
}

// The parsed flag is checked first, because the statement means nothing after a syntax error, and
// so that a failing row shows the parser's own message with its offsets. Kind and command are
// compared afterwards.
void OsascriptTest::parsesShellScript()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, command);

    const ParsedScript parsed(script);
    QVERIFY2(parsed.parsed, parsed.errorDescription().constData());
    QCOMPARE(parsed.statement.kind, AppleScriptDoShellScript);
    QCOMPARE(TextOf(parsed.statement.command), command);
}

// The operand column is the bundle path where makes is true and the item's name where it is false.
// It holds the text after unescaping, while the script builders are handed text that is already
// escaped.
void OsascriptTest::parsesLoginItemScripts_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("makes");
    QTest::addColumn<QByteArray>("operand");

    QTest::newRow("add") << AddLoginItemScript("/Applications/Kestrova.app") << true
                         << QByteArray("/Applications/Kestrova.app");
    QTest::newRow("add, escaped quote and backslash")
        << AddLoginItemScript(R"(/a \"b\"/c\\d\\/Kestrova.app)") << true << QByteArray(R"(/a "b"/c\d\/Kestrova.app)");
    QTest::newRow("add, non-ASCII") << AddLoginItemScript("/Gr\xc3\xbc\xc3\x9f\xe2\x98\x83.app") << true
                                    << QByteArray("/Gr\xc3\xbc\xc3\x9f\xe2\x98\x83.app");
    // Keywords match in any case and line breaks may be CRLF, but the path keeps its own spelling.
    QTest::newRow("add, keywords in capitals and CRLF")
        << QByteArray("TELL application \"System Events\"\r\n MAKE Login Item at END with properties "
                      "{PATH:\"/k.app\", Kind:Application}\r\nEnd Tell\r\n")
        << true << QByteArray("/k.app");
    QTest::newRow("remove") << RemoveLoginItemScript("Kestrova") << false << QByteArray("Kestrova");
    QTest::newRow("remove, escaped name")
        << RemoveLoginItemScript(R"(Kes \"trova\" \\)") << false << QByteArray(R"(Kes "trova" \)");
    // The full shape of the removing script with blank lines between its statements and no line
    // break after the last one: list the names, test for the item, delete it, close both blocks.
    QTest::newRow("remove, blank lines between")
        << QByteArray("tell application \"System Events\"\n\n    get the name of every login item\n\n"
                      "    if login item \"K\" exists then\n\n        delete login item \"K\"\n\n    end if\n\n"
                      "end tell")
        << false << QByteArray("K");
}

// A making script fills bundlePath and a deleting one fills name, so the kind is compared before
// the field that belongs to it is read.
void OsascriptTest::parsesLoginItemScripts()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, makes);
    QFETCH(QByteArray, operand);

    const ParsedScript parsed(script);
    QVERIFY2(parsed.parsed, parsed.errorDescription().constData());
    if (makes) {
        QCOMPARE(parsed.statement.kind, AppleScriptMakeLoginItem);
        QCOMPARE(TextOf(parsed.statement.bundlePath), operand);
    } else {
        QCOMPARE(parsed.statement.kind, AppleScriptDeleteLoginItem);
        QCOMPARE(TextOf(parsed.statement.name), operand);
    }
}

// A description starts with the byte range of the offending token, first offset included and last
// one excluded. In do shell script "x" extra the quoted string covers 16 to 18, a blank follows at
// 19, and the word covers 20 to 24, which gives 20:25. At the end of the script the range is
// empty, as in 20:20 for a script of 20 bytes. Rows with "Expected" carry -2741, the two that say
// something can't stand there carry -2740.
void OsascriptTest::rejectsScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("description");

    QTest::newRow("empty script")
        << QByteArray()
        << QByteArray(R"(0:0: syntax error: Expected "do shell script" or "tell" but found end of script. (-2741))");
    QTest::newRow("unterminated string")
        << QByteArray(R"(do shell script "abc)")
        << QByteArray(R"(20:20: syntax error: Expected '"' but found end of script. (-2741))");
    QTest::newRow("unknown escape")
        << QByteArray(R"(do shell script "a\q")")
        << QByteArray(R"(18:20: syntax error: Expected an escape of \", \\, \n, \t or \r in a string but found )"
                      R"(unknown token. (-2741))");
    // The backslash at 20 is the last byte, so the range ends at 21, the script's length. The lone
    // backslash is reported, not the missing closing quote.
    QTest::newRow("string ends in a backslash")
        << QByteArray(R"(do shell script "abc\)")
        << QByteArray(R"(20:21: syntax error: Expected an escape of \", \\, \n, \t or \r in a string but found )"
                      R"(unknown token. (-2741))");
    // The length is passed because the constructor would otherwise stop at the NUL: 16 bytes up to
    // the quote, then the quote, a, NUL, b and the closing quote make 21. The NUL itself is at 18.
    QTest::newRow("NUL in the string") << QByteArray("do shell script \"a\0b\"", 21)
                                       << QByteArray(
                                              "18:19: syntax error: A string can't hold a NUL character. (-2740)");
    QTest::newRow("trailing word") << QByteArray(R"(do shell script "x" extra)")
                                   << QByteArray(
                                          "20:25: syntax error: Expected end of script but found identifier. (-2741)");
    QTest::newRow("trailing operator") << QByteArray(R"(do shell script "x" & "y")")
                                       << QByteArray("20:21: syntax error: A unknown token can't go here. (-2740)");
    QTest::newRow("second statement")
        << QByteArray("do shell script \"x\"\ndo shell script \"y\"")
        << QByteArray("20:22: syntax error: Expected end of script but found identifier. (-2741)");
    // The whole first word is reported, display being 0 to 6.
    QTest::newRow("other command")
        << QByteArray(R"(display dialog "x")")
        << QByteArray(R"(0:7: syntax error: Expected "do shell script" or "tell" but found identifier. (-2741))");
    // The first line takes 33 bytes with its line feed and the second 37, so the word end starts
    // at 70. Listing the names is accepted only as the opening of the removing script, which has
    // to go on with "if".
    QTest::newRow("tell block listing the login items only")
        << QByteArray("tell application \"System Events\"\n    get the name of every login item\nend tell\n")
        << QByteArray(R"(70:73: syntax error: Expected "if" but found identifier. (-2741))");
    QTest::newRow("tell another application")
        << QByteArray("tell application \"Finder\"\n    make login item at end with properties "
                      "{path:\"/k.app\", kind:application}\nend tell\n")
        << QByteArray(R"(17:25: syntax error: Expected "System Events" but found string. (-2741))");
    QTest::newRow("properties in another order")
        << QByteArray("tell application \"System Events\"\n    make login item at end with properties "
                      "{kind:application, path:\"/k.app\"}\nend tell\n")
        << QByteArray(R"(77:81: syntax error: Expected "path" but found identifier. (-2741))");
    QTest::newRow("login item of another kind")
        << QByteArray("tell application \"System Events\"\n    make login item at end with properties "
                      "{path:\"/k.app\", kind:folder}\nend tell\n")
        << QByteArray(R"(97:103: syntax error: Expected "application" but found identifier. (-2741))");
    QTest::newRow("path not a string") << QByteArray(
        "tell application \"System Events\"\n    make login item at end with properties "
        "{path:home, kind:application}\nend tell\n")
                                       << QByteArray(
                                              "82:86: syntax error: Expected a string but found identifier. (-2741)");
    // The line with "end tell" starts at 110 in the script for /k.app. The inserted statement is
    // indented by four blanks, hence 114. The two rows that follow count from the same place:
    // without that line the script ends at 110, and with its 9 bytes the next statement begins at
    // 119.
    QTest::newRow("second statement in the block")
        << AddLoginItemScript("/k.app").replace("end tell", "    do shell script \"x\"\nend tell")
        << QByteArray(R"(114:116: syntax error: Expected "end" but found identifier. (-2741))");
    QTest::newRow("no end tell") << AddLoginItemScript("/k.app").replace(
        "end tell\n", "") << QByteArray(R"(110:110: syntax error: Expected "end" but found end of script. (-2741))");
    // Every word here is valid grammar; what fails is that the two names differ. The range covers
    // the second name with its quotes, 7 bytes from 130.
    QTest::newRow("deletes another item than it tests")
        << QByteArray("tell application \"System Events\"\n    get the name of every login item\n"
                      "    if login item \"K\" exists then\n        delete login item \"Other\"\n    end if\n"
                      "end tell\n")
        << QByteArray(R"(130:137: syntax error: Expected the login item that the "if" tests but found another one. )"
                      R"((-2741))");
    QTest::newRow("deletes without testing")
        << QByteArray("tell application \"System Events\"\n    delete login item \"K\"\nend tell\n")
        << QByteArray(R"(37:43: syntax error: Expected "make login item" or "get the name of every login item" )"
                      R"(but found identifier. (-2741))");
    QTest::newRow("statement after the block")
        << AddLoginItemScript("/k.app") + "do shell script \"x\""
        << QByteArray("119:121: syntax error: Expected end of script but found identifier. (-2741)");
    QTest::newRow("misspelt keyword") << QByteArray(
        R"(do shel script "x")") << QByteArray(R"(3:7: syntax error: Expected "shell" but found identifier. (-2741))");
    // Blanks may separate the keywords of a statement but a line break may not, and the line feed
    // at 8 is itself the reported token.
    QTest::newRow("line break between keywords")
        << QByteArray("do shell\nscript \"x\"")
        << QByteArray(R"(8:9: syntax error: Expected "script" but found end of line. (-2741))");
    QTest::newRow("no command") << QByteArray(
        "do shell script") << QByteArray("15:15: syntax error: Expected a string but found end of script. (-2741)");
    QTest::newRow("command not a string")
        << QByteArray("do shell script vm_stat")
        << QByteArray("16:23: syntax error: Expected a string but found identifier. (-2741)");
}

// The description is compared as a whole, so a change of wording or a shift of an offset by one
// fails the row.
void OsascriptTest::rejectsScript()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, description);

    const ParsedScript parsed(script);
    QVERIFY(!parsed.parsed);
    QCOMPARE(parsed.errorDescription(), description);
}

// The conversion drops one line ending at the end, turns each remaining line feed or CRLF into a
// carriage return and adds a single line feed. For "a\n\n" that means "a\n", then "a\r", then
// "a\r\n".
void OsascriptTest::convertsOutput_data()
{
    QTest::addColumn<QByteArray>("shellOutput");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("no output") << QByteArray() << QByteArray("\n");
    QTest::newRow("one line") << QByteArray("abc\n") << QByteArray("abc\n");
    QTest::newRow("no trailing line ending") << QByteArray("abc") << QByteArray("abc\n");
    QTest::newRow("line feeds") << QByteArray("a\nb\nc\n") << QByteArray("a\rb\rc\n");
    // CRLF must be taken as one ending. Converting the line feed alone would leave two carriage
    // returns between a and b.
    QTest::newRow("CRLF line endings") << QByteArray("a\r\nb\r\n") << QByteArray("a\rb\n");
    QTest::newRow("only one trailing line ending removed") << QByteArray("a\n\n") << QByteArray("a\r\n");
    QTest::newRow("empty lines inside") << QByteArray("a\n\nb") << QByteArray("a\r\rb\n");
    QTest::newRow("lone carriage return kept") << QByteArray("a\rb\n") << QByteArray("a\rb\n");
}

void OsascriptTest::convertsOutput()
{
    QFETCH(QByteArray, shellOutput);
    QFETCH(QByteArray, printed);

    QCOMPARE(ShellResultText(shellOutput), printed);
}

// These rows go through parser, shell and output conversion together, so an escape may be resolved
// more than once on its way.
void OsascriptTest::printsShellOutput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("escaped quotes reach the shell")
        << QByteArray(R"(do shell script "printf '%s' \"a  b\"")") << QByteArray("a  b\n");
    // The parser makes \n of \\n, printf makes a line feed of that, and the conversion makes it a
    // carriage return. Of the two line feeds at the end one is dropped and one becomes the last
    // carriage return.
    QTest::newRow("lines end in carriage returns")
        << QByteArray(R"(do shell script "printf 'one\\ntwo\\n\\n'")") << QByteArray("one\rtwo\r\n");
    QTest::newRow("silent command prints an empty line") << QByteArray(R"(do shell script "true")") << QByteArray("\n");
    // The helper reads its script from standard input, so the command must be given another one
    // and not the rest of that pipe.
    QTest::newRow("standard input is /dev/null")
        << QByteArray(R"(do shell script "readlink /proc/self/fd/0")") << QByteArray("/dev/null\n");
    // Far more than a pipe holds, so the helper has to keep reading while the command runs;
    // waiting for its end first would block both. tr turns each NUL byte into an x, and the line
    // feed at the end is the one the conversion adds.
    QTest::newRow("megabytes of output come through whole")
        << QByteArray(R"(do shell script "head -c 3000000 /dev/zero | tr -c x x")") << QByteArray(3000000, 'x') + '\n';
}

// The error text is compared before exit code and output, so that a failing row shows what the
// helper complained about.
void OsascriptTest::printsShellOutput()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, output);

    const std::optional<InterpreterRun> run = RunInterpreter(script);
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(run->output, output);
}

// Each command but the last prints "partial" before it fails, so that the test can see that this
// output is held back.
void OsascriptTest::reportsFailingCommand_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("errorText");

    QTest::newRow("non-zero exit status")
        << QByteArray(R"(do shell script "echo partial; echo broken >&2; exit 3")") << QByteArray("broken\n");
    QTest::newRow("status in the summary")
        << QByteArray(R"(do shell script "echo partial; exit 3")") << QByteArray("non-zero status. (3)");
    // In the shell $$ is its own process id, so the shell kills itself and there is no exit status
    // to report, just the signal.
    QTest::newRow("killed by a signal") << QByteArray(R"(do shell script "echo partial; kill -KILL $$")")
                                        << QByteArray("killed by signal 9");
    QTest::newRow("command not found") << QByteArray(R"(do shell script "kestrova_no_such_command")")
                                       << QByteArray("not found");
}

// However the command ended, the helper itself must exit normally with 1. The command's status 3
// shows up in the error text alone, and nothing of its output is printed. The error text is
// searched and not compared, since the rows name different parts of it.
void OsascriptTest::reportsFailingCommand()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, errorText);

    const std::optional<InterpreterRun> run = RunInterpreter(script);
    QVERIFY(run);
    QCOMPARE(run->exitStatus, QProcess::NormalExit);
    QCOMPARE(run->exitCode, 1);
    QCOMPARE(run->output, QByteArray());
    QVERIFY2(run->errors.contains(errorText), run->errors.constData());
}

void OsascriptTest::wordsSystemErrorsAsBefore_data()
{
    // How the interpreter ("$0") is started; musl words both errors
    // differently from the system's C library.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("errors");

    // The limit outlasts exec and leaves room for descriptors 0, 1 and 2, which are taken by the
    // standard streams. The first pipe the helper asks for then fails.
    QTest::newRow("no descriptor left for the pipe") << QStringLiteral("ulimit -n 3; exec \"$0\" -l AppleScript")
                                                     << QByteArray("osascript: creating a pipe: Too many open files\n");
    // An ignored SIGCHLD outlasts exec too. The kernel then reaps the helper's children by itself,
    // and waiting for the shell finds no child left.
    QTest::newRow("the shell reaped before it is waited for")
        << QStringLiteral("exec perl -e '$SIG{CHLD} = \"IGNORE\"; exec @ARGV' \"$0\" -l AppleScript")
        << QByteArray("osascript: waiting for the shell: No child processes\n");
}

void OsascriptTest::wordsSystemErrorsAsBefore()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, errors);

    // A shell has to prepare the process before the helper replaces it, so this test starts
    // QProcess itself. With sh -c the argument after the command text becomes $0, which is how the
    // helper's path gets into each start line without quoting trouble.
    QProcess interpreter;
    interpreter.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), start, ResourcesFolder() + QStringLiteral("/osascript")});
    interpreter.write("do shell script \"true\"");
    // Ends the script; the channel closes once the buffered bytes are written.
    interpreter.closeWriteChannel();
    QVERIFY(interpreter.waitForFinished(10000));
    QCOMPARE(interpreter.exitCode(), 1);
    QCOMPARE(interpreter.readAllStandardOutput(), QByteArray());
    QCOMPARE(interpreter.readAllStandardError(), errors);
}

// %1 is replaced by the path of a marker file. Each script contains a complete touch command, and
// the error lies after it or in the words before it, so a helper that acted while still parsing
// could be caught.
void OsascriptTest::runsNothingForBadScript_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("unterminated string") << QStringLiteral("do shell script \"touch %1");
    QTest::newRow("trailing garbage") << QStringLiteral("do shell script \"touch %1\" extra");
    QTest::newRow("unknown script") << QStringLiteral("run script \"touch %1\"");
}

// A syntax error has to be found before anything is started. Exit code and message show that the
// script was refused, the absent marker shows that its command did not run.
void OsascriptTest::runsNothingForBadScript()
{
    QFETCH(QString, script);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("ran"));

    const std::optional<InterpreterRun> run = RunInterpreter(script.arg(marker).toUtf8());
    QVERIFY(run);
    QCOMPARE(run->exitCode, 1);
    QCOMPARE(run->output, QByteArray());
    QVERIFY2(run->errors.contains(": syntax error: "), run->errors.constData());
    QVERIFY(!QFile::exists(marker));
}

// The one accepted command line is -l AppleScript, spelt exactly so and with nothing after it.
void OsascriptTest::rejectsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("script on the command line")
        << QStringList{QStringLiteral("-e"), QStringLiteral("do shell script \"true\"")};
    QTest::newRow("other language") << QStringList{QStringLiteral("-l"), QStringLiteral("JavaScript")};
    QTest::newRow("language in lower case") << QStringList{QStringLiteral("-l"), QStringLiteral("applescript")};
    QTest::newRow("language without option") << QStringList{QStringLiteral("AppleScript")};
    QTest::newRow("script file after the language")
        << QStringList{QStringLiteral("-l"), QStringLiteral("AppleScript"), QStringLiteral("script.scpt")};
}

// The script on standard input is valid and would print "ran", so the empty output shows that the
// arguments are judged before the script is carried out.
void OsascriptTest::rejectsCommandLine()
{
    QFETCH(QStringList, arguments);

    const std::optional<InterpreterRun> run = RunInterpreter("do shell script \"echo ran\"", arguments);
    QVERIFY(run);
    QCOMPARE(run->exitCode, 1);
    QCOMPARE(run->output, QByteArray());
    QVERIFY2(run->errors.contains("usage: osascript -l AppleScript"), run->errors.constData());
}

void OsascriptTest::putsResourcesFirstOnPath_data()
{
    // "{other}" stands for a folder that holds a vm_stat of its own.
    QTest::addColumn<QString>("inheritedPath");
    // The part of PATH expected behind the Resources folder and its colon. Without an inherited
    // PATH it is a fixed list of system folders.
    QTest::addColumn<QString>("pathAfterResources");

    QTest::newRow("inherited PATH with another vm_stat")
        << QStringLiteral("{other}:/usr/bin:/bin") << QStringLiteral("{other}:/usr/bin:/bin");
    QTest::newRow("no PATH") << QString() << QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");
}

// The script prints which vm_stat the shell finds and then its PATH. The line feed between the two
// arrives as a carriage return, which is why the expected text has \r after the first path.
void OsascriptTest::putsResourcesFirstOnPath()
{
    QFETCH(QString, inheritedPath);
    QFETCH(QString, pathAfterResources);

    QTemporaryDir otherTools;
    QVERIFY(otherTools.isValid());
    QFile otherVmStat(otherTools.filePath(QStringLiteral("vm_stat")));
    QVERIFY(otherVmStat.open(QIODevice::WriteOnly));
    otherVmStat.write("#!/bin/sh\necho other\n");
    // Linux refuses to execute a file that is still open for writing, and the contents may still
    // be in the buffer, so the file is closed before the helper starts.
    otherVmStat.close();
    QVERIFY(otherVmStat.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString placeholder = QStringLiteral("{other}");

    // The rest of the environment stays as it is. PATH is taken out first, so that a null
    // inheritedPath leaves it unset.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PATH"));
    if (!inheritedPath.isNull())
        environment.insert(QStringLiteral("PATH"), inheritedPath.replace(placeholder, otherTools.path()));

    const std::optional<InterpreterRun> run =
        RunInterpreter(R"(do shell script "command -v vm_stat; echo \"$PATH\"")", kArguments, environment);
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    const QString resources = ResourcesFolder();
    const QString expected = resources + QStringLiteral("/vm_stat\r") + resources + QLatin1Char(':')
        + pathAfterResources.replace(placeholder, otherTools.path()) + QLatin1Char('\n');
    QCOMPARE(QString::fromUtf8(run->output), expected);
}

// Runs the real vm_stat through the interpreter. The figures differ from run to run, so the fixed
// text around them is checked. The inner line feeds arrive as carriage returns, which leaves
// exactly one line feed, at the end.
void OsascriptTest::runsVmStatFromResources()
{
    const std::optional<InterpreterRun> run = RunInterpreter("do shell script \"vm_stat\"");
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    QVERIFY2(run->output.startsWith("Mach Virtual Memory Statistics: (page size of 4096 bytes)\rPages free:"),
             run->output.constData());
    QVERIFY(run->output.endsWith(".\n"));
    QCOMPARE(run->output.count('\n'), 1);
    QVERIFY(run->output.contains("\rPages wired down:"));
}

// Two scripts are crossed with two places for the planted program. A script that consists of
// vm_stat alone must still get the bundle's own report; one that needs the shell must see the
// inherited PATH unchanged and find no vm_stat on it, which supposes that /usr/bin and /bin have
// none.
void OsascriptTest::keepsSplitBundlePathOffPath_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("outputStart");
    QTest::addColumn<QString>("plantedIn");

    const QByteArray ownVmStat = R"(do shell script "vm_stat")";
    const QByteArray report = "Mach Virtual Memory Statistics: (page size of 4096 bytes)\rPages free:";
    const QByteArray shellSearch = R"(do shell script "echo \"$PATH\"; command -v vm_stat || echo none")";
    const QByteArray inheritedOnly = "/usr/bin:/bin\rnone\n";
    const QString besideBundleFolder = QStringLiteral("apps");
    // The test runs with <root>/work as working directory, so this is where the relative half of
    // the split path would lead.
    const QString underWorkingDirectory = QStringLiteral("work/v1/Kestrova.app/Contents/Resources");

    QTest::newRow("own vm_stat, other one beside the bundle folder") << ownVmStat << report << besideBundleFolder;
    QTest::newRow("own vm_stat, other one under the working directory") << ownVmStat << report << underWorkingDirectory;
    QTest::newRow("shell, other one beside the bundle folder") << shellSearch << inheritedOnly << besideBundleFolder;
    QTest::newRow("shell, other one under the working directory")
        << shellSearch << inheritedOnly << underWorkingDirectory;
}

// A ':' in the bundle's path would split its Resources folder on PATH into
// "<root>/apps" and the relative "v1/Kestrova.app/Contents/Resources"; a
// vm_stat planted in either must never run.
void OsascriptTest::keepsSplitBundlePathOffPath()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, outputStart);
    QFETCH(QString, plantedIn);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString resources = root.filePath(QStringLiteral("apps:v1/Kestrova.app/Contents/Resources"));
    QVERIFY(CopyHelpers(resources));
    const QString workingDirectory = root.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(workingDirectory));
    // The name has blanks, hence the single quotes around it in the planted program. The marker is
    // needed besides the output, since a planted program might run without its text being seen.
    const QString marker = root.filePath(QStringLiteral("planted vm_stat ran"));
    QVERIFY(WriteProgram(root.filePath(plantedIn + QStringLiteral("/vm_stat")),
                         "touch '" + marker.toUtf8() + "'; echo planted"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const std::optional<InterpreterRun> run =
        RunInterpreter(script, kArguments, environment, resources, workingDirectory);
    QVERIFY(run);
    QCOMPARE(run->errors, QByteArray());
    QCOMPARE(run->exitCode, 0);
    // The report goes on with changing figures, so its beginning is compared. For the shell rows
    // the expected text is the entire output.
    QVERIFY2(run->output.startsWith(outputStart), run->output.constData());
    QVERIFY(!QFile::exists(marker));
}

void OsascriptTest::commandsEndWithTheInterpreter_data()
{
    QTest::addColumn<bool>("parentDies");
    QTest::newRow("whoever started it dies") << true;
    QTest::newRow("told to end") << false;
}

// A command must not outlive the helper, whether the helper is told to end or loses its parent.
// The test learns two process ids, the helper's from the parent shell and the command's from a
// file, makes sure the command runs, ends one side and waits for the command to go.
void OsascriptTest::commandsEndWithTheInterpreter()
{
    QFETCH(bool, parentDies);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("script"));
    const QString recorded = folder.filePath(QStringLiteral("command"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The id is written under another name and then moved, so the file is complete as soon as it
    // exists. exec keeps the process id, which makes the recorded one that of sleep, and 300
    // seconds outlast the waits below, so sleep does not end by itself in time.
    file.write("do shell script \"echo $$ > " + recorded.toUtf8() + ".part; mv " + recorded.toUtf8() + ".part "
               + recorded.toUtf8() + "; exec sleep 300\"");
    file.close();

    // A parent that starts the interpreter as the leader of a process group
    // of its own, as the program does, and says which process it is.
    QProcess parent;
    // A background job of a shell without job control is no group leader, so setsid needs no fork
    // and $! is the helper's own id. The redirection is spelt out because such a job would
    // otherwise read /dev/null. wait keeps the shell alive as the helper's parent.
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("setsid \"$0\" -l AppleScript < \"$1\" & echo $!; wait"),
                  ResourcesFolder() + QStringLiteral("/osascript"), script});
    QVERIFY(parent.waitForReadyRead(10000));
    const qint64 interpreter = parent.readAllStandardOutput().trimmed().toLongLong();
    QTRY_VERIFY(QFile::exists(recorded));
    QFile commandFile(recorded);
    QVERIFY(commandFile.open(QIODevice::ReadOnly));
    const qint64 command = commandFile.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for text that is no number, and kill with 0 would signal the test's own
    // process group.
    QVERIFY(interpreter > 0 && command > 0);
    QVERIFY(!HasEnded(command));

    // QProcess::kill sends SIGKILL, so the shell has no chance to pass anything on and the helper
    // must notice the loss itself. In the other case the signal goes to the helper alone, not to
    // its group, and the helper must see to the command.
    if (parentDies)
        parent.kill();
    else
        ::kill(pid_t(interpreter), SIGTERM);
    QTRY_VERIFY(HasEnded(command));
    // Ends the shell if it is still there and collects it before the QProcess is destroyed.
    parent.kill();
    parent.waitForFinished();
}

// The starter is shell text: $$ is the id of the shell that becomes the helper's parent, $PPID
// that of the process above it, here the test.
void OsascriptTest::runsOnlyWhileItsStarterLives_data()
{
    QTest::addColumn<QString>("starter");
    QTest::addColumn<bool>("runs");
    QTest::newRow("its parent") << QStringLiteral("$$") << true;
    // What a reaper that took over from a starter already dead looks like.
    QTest::newRow("not its parent") << QStringLiteral("$PPID") << false;
}

// The helper compares the id in KESTROVA_INTERPRETER_STARTER with its parent. The echo after it
// keeps the shell from giving way to the helper, so $$ stays the parent's id, and prints how the
// helper ended. A shell reports death by a signal as 128 plus its number, so 137 is 128 + 9,
// SIGKILL, and the script's command must not have run by then.
void OsascriptTest::runsOnlyWhileItsStarterLives()
{
    QFETCH(QString, starter);
    QFETCH(bool, runs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("ran"));

    QProcess parent;
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("KESTROVA_INTERPRETER_STARTER=%1 setsid \"$0\" -l AppleScript; echo $?").arg(starter),
                  ResourcesFolder() + QStringLiteral("/osascript")});
    parent.write("do shell script \"touch " + marker.toUtf8() + "\"");
    parent.closeWriteChannel();
    QVERIFY(parent.waitForFinished(10000));
    QCOMPARE(parent.readAllStandardOutput().trimmed(), runs ? QByteArray("0") : QByteArray("137"));
    QCOMPARE(QFile::exists(marker), runs);
}

QTEST_GUILESS_MAIN(OsascriptTest)
#include "tst_osascript.moc"
