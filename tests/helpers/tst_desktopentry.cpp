// SPDX-License-Identifier: GPL-3.0-or-later
#include "osascript/DesktopEntry.h"

#include <QtTest>

namespace {

QByteArray TakeText(TextBuffer& buffer)
{
    // Copies the bytes first, so the result outlives the buffer released on the next line.
    QByteArray text(TextBufferText(&buffer), qsizetype(buffer.length));
    TextBufferRelease(&buffer);
    return text;
}

// The values are appended to a line already begun, as in an entry.
const QByteArray LineStart = "Key=";

// Takes the function under test as a pointer, since the string and the Exec variant share one
// signature. Comparing with LineStart in front also shows that the text already in the buffer was
// kept.
QByteArray Appended(void (*append)(const char*, TextBuffer*), const QByteArray& text)
{
    TextBuffer buffer = TEXT_BUFFER_INIT;
    TextBufferAppendText(&buffer, LineStart.constData());
    append(text.constData(), &buffer);
    return TakeText(buffer);
}

}

// The escaping and checks that decide what a desktop reads from the entries
// we write; the tests of the interpreter start the entries through GLib.
class DesktopEntryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a _data slot first and then runs the slot of the same name once for each row
    // it added.
    void problemWithProgram_data();
    void problemWithProgram();
    void stringValue_data();
    void stringValue();
    void execValue_data();
    void execValue();
    void loginItemEntry();
    void isLoginItemEntry_data();
    void isLoginItemEntry();
};

void DesktopEntryTest::problemWithProgram_data()
{
    QTest::addColumn<QByteArray>("program");
    // Null when a desktop can be trusted to start it.
    QTest::addColumn<QByteArray>("problem");

    // The messages are compared whole, so a change of wording in the helper has to be made here
    // too.
    const QByteArray notAbsolute = "the path is not absolute";
    const QByteArray notUtf8 = "the path is not UTF-8 text";
    const QByteArray control = "the path holds a line break or another control character";
    const QByteArray equals = "the path holds '=', which a desktop entry cannot name in its program";
    const QByteArray percent = "the path holds '%', which desktops take for a field code";

    QTest::newRow("plain") << QByteArray("/opt/Kestrova.app/Contents/MacOS/Kestrova") << QByteArray();
    QTest::newRow("blanks, quotes and shell characters")
        << QByteArray(R"(/a b/"q"/`x`/$HOME/\/;&|*~'#)") << QByteArray();
    // Holds sequences of two bytes (c3 bc), three (e2 98 83) and four (f0 9f 98 80).
    QTest::newRow("non-ASCII, up to four bytes")
        << QByteArray("/Gr\xc3\xbc\xc3\x9f\xe2\x98\x83\xf0\x9f\x98\x80") << QByteArray();
    // c2 a0 is U+00A0, the first character after the C1 range; the row with c2 9f, U+009F, is the
    // last one inside it. Together they pin the edge.
    QTest::newRow("no-break space, just past the C1 controls") << QByteArray("/a\xc2\xa0") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << notAbsolute;
    QTest::newRow("relative") << QByteArray("apps/Kestrova") << notAbsolute;
    QTest::newRow("line break") << QByteArray("/a\nb") << control;
    QTest::newRow("DEL") << QByteArray("/a\x7f") << control;
    QTest::newRow("C1 control") << QByteArray("/a\xc2\x9f") << control;
    // c0 af would decode to 0x2f, the '/', in two bytes where one is enough; UTF-8 forbids such
    // forms.
    QTest::newRow("overlong '/'") << QByteArray("/a\xc0\xaf") << notUtf8;
    // ed a0 80 would be U+D800, the first surrogate.
    QTest::newRow("surrogate") << QByteArray("/a\xed\xa0\x80") << notUtf8;
    // f4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("/a\xf4\x90\x80\x80") << notUtf8;
    // e2 announces three bytes and only two are there, so a check must not read on past the end.
    QTest::newRow("sequence cut short at the end") << QByteArray("/a\xe2\x98") << notUtf8;
    QTest::newRow("stray continuation byte") << QByteArray("/a\x80") << notUtf8;
    QTest::newRow("equals sign") << QByteArray("/a=b") << equals;
    QTest::newRow("percent") << QByteArray("/100%") << percent;
    // Holds '%', '=' and a line break in that order; the answer follows the place in the path, not
    // a ranking of the problems.
    QTest::newRow("the first problem is the one told") << QByteArray("/%=\n") << percent;
}

void DesktopEntryTest::problemWithProgram()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, problem);
    const char* found = DesktopEntryProblemWithProgram(program.constData());
    // A null QByteArray stands for no problem; an empty but non-null one would not, which is why
    // the good rows use QByteArray().
    QCOMPARE(found == nullptr, problem.isNull());
    if (found)
        QCOMPARE(QByteArray(found), problem);
}

void DesktopEntryTest::stringValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("plain") << QByteArray("Kestrova") << QByteArray("Kestrova");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    // A reader drops blanks after the '=', so a leading one has to be written as \s.
    QTest::newRow("leading blank") << QByteArray(" Kestrova") << QByteArray(R"(\sKestrova)");
    // After \s the second blank is no longer leading and stays as it is, as do the inner and the
    // last one.
    QTest::newRow("only the first blank") << QByteArray("  a b ") << QByteArray(R"(\s a b )");
    // Three backslashes go in and six come out.
    QTest::newRow("backslashes") << QByteArray(R"(a\b\\)") << QByteArray(R"(a\\b\\\\)");
    QTest::newRow("line breaks and tabs") << QByteArray("a\nb\tc\rd") << QByteArray(R"(a\nb\tc\rd)");
    QTest::newRow("non-ASCII and '\"'") << QByteArray("K\xc3\xa9s \"t\"") << QByteArray("K\xc3\xa9s \"t\"");
}

void DesktopEntryTest::stringValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, value);
    QCOMPARE(Appended(DesktopEntryStringValue, text), LineStart + value);
}

void DesktopEntryTest::execValue_data()
{
    QTest::addColumn<QByteArray>("program");
    // As it stands after "Exec=": quoted for the Exec rules, then escaped
    // as a string value, which doubles every backslash.
    QTest::addColumn<QByteArray>("value");

    // The quotes are there even when nothing in the path needs them.
    QTest::newRow("plain") << QByteArray("/usr/bin/kestrova") << QByteArray(R"("/usr/bin/kestrova")");
    // The value begins with the quote, so the blank behind it is not leading and gets no \s.
    QTest::newRow("blanks stay inside the quotes") << QByteArray(" /my apps/k") << QByteArray(R"(" /my apps/k")");
    // Quoting turns " into \" and the string escaping then doubles that backslash, giving \\".
    QTest::newRow("double quotes") << QByteArray(R"(/say "hi")") << QByteArray(R"("/say \\"hi\\"")");
    QTest::newRow("dollar and backticks") << QByteArray("/$HOME/`id`") << QByteArray(R"("/\\$HOME/\\`id\\`")");
    // One backslash becomes two by quoting and four by escaping.
    QTest::newRow("backslash") << QByteArray(R"(/back\slash)") << QByteArray(R"("/back\\\\slash")");
    // Left single, the backslash would escape the closing quote.
    QTest::newRow("ends in a backslash") << QByteArray(R"(/end\)") << QByteArray(R"("/end\\\\")");
    // Inside double quotes these characters have no special meaning, so they pass unchanged.
    QTest::newRow("single quote, semicolon, pipe") << QByteArray("/it's;a|b") << QByteArray(R"("/it's;a|b")");
}

void DesktopEntryTest::execValue()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, value);
    QCOMPARE(Appended(DesktopEntryExecValue, program), LineStart + value);
}

void DesktopEntryTest::loginItemEntry()
{
    TextBuffer entry = TEXT_BUFFER_INIT;
    // The path with quotes in it tells the two keys apart: Exec is quoted and then escaped,
    // TryExec only escaped as a string, so its quotes stay bare. The name covers both \s and a
    // doubled backslash.
    DesktopEntryLoginItemEntry(" Kes\\trova", "/my apps/K \"1\".app/Contents/MacOS/K \"1\"", &entry);
    // The whole text is compared, so the order of the keys and the final line break count too.
    QCOMPARE(TakeText(entry),
             QByteArray("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=\\sKes\\\\trova\n"
                        R"(Exec="/my apps/K \\"1\\".app/Contents/MacOS/K \\"1\\"")"
                        "\n"
                        "TryExec=/my apps/K \"1\".app/Contents/MacOS/K \"1\"\n"
                        "Terminal=false\n"
                        "X-Kestrova-Login-Item=true\n"));
}

void DesktopEntryTest::isLoginItemEntry_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ours");

    // Made by the writer itself, so the writer and the check that recognises its entries cannot
    // drift apart unnoticed.
    TextBuffer written = TEXT_BUFFER_INIT;
    DesktopEntryLoginItemEntry("Kestrova", "/opt/Kestrova.app/Contents/MacOS/Kestrova", &written);
    QTest::newRow("the entry we write") << TakeText(written) << true;
    // Neither the carriage returns nor the missing last line break may hide the marker.
    QTest::newRow("CRLF lines, no final line break")
        << QByteArray("[Desktop Entry]\r\nName=K\r\nX-Kestrova-Login-Item=true") << true;
    QTest::newRow("back in the group after another")
        << QByteArray("[Desktop Entry]\nName=K\n[Other]\n[Desktop Entry]\nX-Kestrova-Login-Item=true\n") << true;
    const char withNul[] = "[Desktop Entry]\nName=a\0b\nX-Kestrova-Login-Item=true\n";
    // The explicit size carries the text past the NUL, where the marker stands; sizeof minus 1
    // leaves out only the literal's own terminator.
    QTest::newRow("a NUL on an earlier line") << QByteArray(withNul, sizeof withNul - 1) << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no marker") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n") << false;
    // The marker counts only inside [Desktop Entry], so one above the first group header does not.
    QTest::newRow("marker before any group") << QByteArray("X-Kestrova-Login-Item=true\n[Desktop Entry]\n") << false;
    QTest::newRow("marker in another group")
        << QByteArray("[Desktop Entry]\nType=Application\n[Other]\nX-Kestrova-Login-Item=true\n") << false;
    // Headers and the marker line must match exactly; a trailing blank is enough to make the entry
    // not ours.
    QTest::newRow("group name with a trailing blank")
        << QByteArray("[Desktop Entry] \nX-Kestrova-Login-Item=true\n") << false;
    QTest::newRow("marker with a trailing blank")
        << QByteArray("[Desktop Entry]\nX-Kestrova-Login-Item=true \n") << false;
    QTest::newRow("marker set to false") << QByteArray("[Desktop Entry]\nX-Kestrova-Login-Item=false\n") << false;
}

void DesktopEntryTest::isLoginItemEntry()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ours);
    // Passes the size rather than relying on a terminator, which the row with the NUL needs.
    QCOMPARE(DesktopEntryIsLoginItemEntry(text.constData(), size_t(text.size())), ours);
}

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_desktopentry.moc"
