// SPDX-License-Identifier: GPL-3.0-or-later
#include "vm_stat/Command.h"
#include "vm_stat/MemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// Every page list a whole number of 4 KiB pages, so the expected counts are
// exact: 262144 pages in all, 31744 of them on no list.
const QByteArray kMemInfoFixture = "MemTotal:        1048576 kB\n"
                                   "MemFree:          409600 kB\n"
                                   "MemAvailable:     600000 kB\n"
                                   "Buffers:           10000 kB\n"
                                   "Cached:           200000 kB\n"
                                   "Active:           307200 kB\n"
                                   "Inactive:         204800 kB\n"
                                   "Active(anon):     102400 kB\n"
                                   "Inactive(anon):    51200 kB\n"
                                   "Active(file):     204800 kB\n"
                                   "Inactive(file):   153600 kB\n"
                                   "AnonPages:        153600 kB\n"
                                   "Slab:              40000 kB\n"
                                   "HugePages_Total:       0\n"
                                   "Hugepagesize:       2048 kB\n";

// pgpgin and pgpgout count kibibytes, so 40000 and 8000 become 10000 and 2000 pages of 4 KiB. The
// swap counters are in kernel pages already and stay 30 and 50 when those are 4 KiB.
const QByteArray kVmStatFixture = "nr_free_pages 102400\n"
                                  "pgpgin 40000\n"
                                  "pgpgout 8000\n"
                                  "pswpin 30\n"
                                  "pswpout 50\n"
                                  "pgfault 123456\n"
                                  "pgmajfault 77\n";

// The buffer's bytes; the buffer is released.
QByteArray Take(TextBuffer& buffer)
{
    // The bytes are copied before the release, which ends the life of the buffer's text. The
    // length is given, so a NUL in the text would not cut it short.
    const QByteArray bytes(TextBufferText(&buffer), static_cast<qsizetype>(buffer.length));
    TextBufferRelease(&buffer);
    return bytes;
}

QByteArray Report(const MemoryPages& memory, const PagingCounts& paging)
{
    TextBuffer report = TEXT_BUFFER_INIT;
    VmStatFormatReport(&memory, &paging, &report);
    return Take(report);
}

// A parse can succeed and still leave a text in error, so a caller that wants a clean result has
// to look at both; ParseFixture does.
struct MemInfoParse
{
    bool parsed = false;
    MemoryPages pages{};
    QByteArray error;
};

// The size is passed along with the text, which lets the cases with a NUL inside reach the parser
// whole. Take releases the error buffer whether the parse worked or not.
MemInfoParse ParseMemInfo(const QByteArray& text)
{
    MemInfoParse parse;
    TextBuffer error = TEXT_BUFFER_INIT;
    parse.parsed = VmStatParseMemInfo(text.constData(), static_cast<size_t>(text.size()), &parse.pages, &error);
    parse.error = Take(error);
    return parse;
}

// kernelPageSize is in bytes and matters for the swap counters, which the kernel keeps in its own
// pages and the report gives in 4 KiB ones.
PagingCounts ParseVmStat(const QByteArray& text, unsigned long long kernelPageSize)
{
    return VmStatParseVmStat(text.constData(), static_cast<size_t>(text.size()), kernelPageSize);
}

// canonicalPath gives an empty string for a folder that does not exist; the program is then looked
// for at the root, and the tests that start it fail.
QString ResourcesFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).canonicalPath();
}

// A report ends in a line feed, so split leaves one empty piece at the end: "a\nb\n" gives "a",
// "b" and "". Only that piece is dropped; an empty line elsewhere stays and would be noticed. An
// empty report gives an empty list.
QList<QByteArray> ReportLines(const QByteArray& report)
{
    QList<QByteArray> lines = report.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The count on the line that starts with label, read the way the program
// reads it: between the label and the next ".".
std::optional<qulonglong> CountAfter(const QList<QByteArray>& lines, const QByteArray& label)
{
    for (const QByteArray& line : lines) {
        if (!line.startsWith(label))
            continue;
        const QByteArray rest = line.mid(label.size());
        bool ok = false;
        const qulonglong count = rest.left(rest.indexOf('.')).trimmed().toULongLong(&ok);
        // A line with the right label but no readable count is passed over. If none is found the
        // result is nullopt, which the callers can tell from a count of 0.
        if (ok)
            return count;
    }
    return std::nullopt;
}

// Stops the whole test program on a fixture the parser refuses or complains about, since the
// counts compared afterwards would mean nothing. Texts that are meant to be refused go through
// ParseMemInfo instead.
MemoryPages ParseFixture(const QByteArray& text)
{
    const MemInfoParse parse = ParseMemInfo(text);
    if (!parse.parsed)
        qFatal("fixture rejected: %s", parse.error.constData());
    if (!parse.error.isEmpty())
        qFatal("fixture taken with a complaint: %s", parse.error.constData());
    return parse.pages;
}

// Just the four lines the parser insists on, with sizes in kB. Tests append optional lines to it
// or replace parts of it to build their cases.
QByteArray MemInfoText(qulonglong total, qulonglong free, qulonglong active, qulonglong inactive)
{
    return "MemTotal: " + QByteArray::number(total) + " kB\nMemFree: " + QByteArray::number(free)
        + " kB\nActive: " + QByteArray::number(active) + " kB\nInactive: " + QByteArray::number(inactive) + " kB\n";
}

}

// Slots come in pairs, the one ending in _data giving the rows for the other. Most of them hand
// fixed text to the linked-in parsers, and some pass the result on to the formatter, so they don't
// depend on the machine. realReportAddsUpToMemTotal reads the real /proc/meminfo, both through the
// program and through the linked-in command, and the last two pairs start the program to check its
// exit status and messages.
class VmStatTest : public QObject
{
    Q_OBJECT

private slots:
    void formatsLines_data();
    void formatsLines();
    void listsLinesInPlatformOrder();
    void mapsFixture_data();
    void mapsFixture();
    void inactiveIsWhatFreeingGivesBack_data();
    void inactiveIsWhatFreeingGivesBack();
    void computesWiredDown_data();
    void computesWiredDown();
    void rejectsMemInfo_data();
    void rejectsMemInfo();
    void convertsPagingCounters_data();
    void convertsPagingCounters();
    void realReportAddsUpToMemTotal_data();
    void realReportAddsUpToMemTotal();
    void rejectsArguments_data();
    void rejectsArguments();
    void reportsFailures_data();
    void reportsFailures();
};

// index counts the lines of the report from 0, which is the header.
void VmStatTest::formatsLines_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("header") << 0 << QByteArray("Mach Virtual Memory Statistics: (page size of 4096 bytes)");
    QTest::newRow("one-digit count") << 1 << QByteArray("Pages free:                                   1.");
    QTest::newRow("quoted label") << 8 << QByteArray("\"Translation faults\":                         7.");
    // A line is 48 characters wide: a count of sixteen digits ends in column 47 and the stop
    // stands in column 48.
    QTest::newRow("sixteen digits fill the column")
        << 13 << QByteArray("File-backed pages:             1234567890123456.");
    // The largest 64-bit count has twenty digits, four more than the column holds, so the stop
    // moves to column 52 and no digit is cut off.
    QTest::newRow("wider count pushes the stop out")
        << 14 << QByteArray("Anonymous pages:               18446744073709551615.");
    QTest::newRow("longest label") << 16 << QByteArray("Pages occupied by compressor:                 0.");
    QTest::newRow("last line") << 22 << QByteArray("Swapouts:                                    12.");
}

void VmStatTest::formatsLines()
{
    QFETCH(int, index);
    QFETCH(QByteArray, line);

    // The fields not set stay 0. Those set all differ, so a figure printed on the wrong line would
    // show.
    MemoryPages memory{};
    memory.free = 1;
    memory.fileBacked = 1234567890123456ULL;
    memory.anonymous = 18446744073709551615ULL;
    PagingCounts paging{};
    paging.translationFaults = 7;
    paging.swapouts = 12;

    const QByteArray report = Report(memory, paging);
    QVERIFY(report.endsWith('\n'));
    const QList<QByteArray> lines = ReportLines(report);
    // at() must not be given an index past the end, so a report that is too short fails here
    // first.
    QVERIFY(index < lines.size());
    QCOMPARE(lines.at(index), line);
}

void VmStatTest::listsLinesInPlatformOrder()
{
    const QList<QByteArray> expected{"Pages free:",
                                     "Pages active:",
                                     "Pages inactive:",
                                     "Pages speculative:",
                                     "Pages throttled:",
                                     "Pages wired down:",
                                     "Pages purgeable:",
                                     "\"Translation faults\":",
                                     "Pages copy-on-write:",
                                     "Pages zero filled:",
                                     "Pages reactivated:",
                                     "Pages purged:",
                                     "File-backed pages:",
                                     "Anonymous pages:",
                                     "Pages stored in compressor:",
                                     "Pages occupied by compressor:",
                                     "Decompressions:",
                                     "Compressions:",
                                     "Pageins:",
                                     "Pageouts:",
                                     "Swapins:",
                                     "Swapouts:"};

    QList<QByteArray> labels;
    const QList<QByteArray> lines = ReportLines(Report(MemoryPages{}, PagingCounts{}));
    // Starts at 1 to leave out the header, which has no label and no count.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).size(), 48);
        QVERIFY(lines.at(i).endsWith("0."));
        // The longest label has 29 characters, so 30 hold any of them whole, and the 0 in column
        // 47 stays out.
        labels.append(lines.at(i).left(30).trimmed());
    }
    // Compares the number of labels as well as their order, so a missing, extra or moved line
    // fails.
    QCOMPARE(labels, expected);
}

void VmStatTest::mapsFixture_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<qulonglong>("count");

    // 409600 kB at 4 kB a page.
    QTest::newRow("free is MemFree") << QByteArray("Pages free:") << 102400ULL;
    // Active is 76800 pages. The fixture has no SwapFree line, so the 12800 pages of
    // Inactive(anon) have nowhere to go and are counted as active: 89600.
    QTest::newRow("active takes the anonymous pages no swap can hold") << QByteArray("Pages active:") << 89600ULL;
    // Only the file half is left on this line: 153600 kB are 38400 pages.
    QTest::newRow("inactive is Inactive(file) without swap") << QByteArray("Pages inactive:") << 38400ULL;
    QTest::newRow("no speculative list") << QByteArray("Pages speculative:") << 0ULL;
    // What the other three leave of the total: 262144 - 102400 - 89600 - 38400 = 31744.
    QTest::newRow("wired is the rest of MemTotal") << QByteArray("Pages wired down:") << 31744ULL;
    // 51200 active and 38400 inactive file pages. The sum equals the active count above only
    // through the fixture's numbers; the two are worked out from different lines.
    QTest::newRow("file-backed is both file lists") << QByteArray("File-backed pages:") << 89600ULL;
    QTest::newRow("anonymous is AnonPages") << QByteArray("Anonymous pages:") << 38400ULL;
    QTest::newRow("faults are pgfault") << QByteArray("\"Translation faults\":") << 123456ULL;
    QTest::newRow("pageins from kibibytes") << QByteArray("Pageins:") << 10000ULL;
    QTest::newRow("pageouts from kibibytes") << QByteArray("Pageouts:") << 2000ULL;
    QTest::newRow("swapins in pages") << QByteArray("Swapins:") << 30ULL;
    QTest::newRow("swapouts in pages") << QByteArray("Swapouts:") << 50ULL;
    QTest::newRow("no compressor") << QByteArray("Pages stored in compressor:") << 0ULL;
}

void VmStatTest::mapsFixture()
{
    QFETCH(QByteArray, label);
    QFETCH(qulonglong, count);

    const QByteArray report = Report(ParseFixture(kMemInfoFixture), ParseVmStat(kVmStatFixture, 4096));
    const std::optional<qulonglong> found = CountAfter(ReportLines(report), label);
    // Has to come before the dereference below: a label that is not in the report leaves the
    // optional empty.
    QVERIFY(found);
    QCOMPARE(*found, count);
}

void VmStatTest::inactiveIsWhatFreeingGivesBack_data()
{
    QTest::addColumn<QByteArray>("lists");
    QTest::addColumn<qulonglong>("inactivePages");
    QTest::addColumn<qulonglong>("activePages");

    // Active 4000 kB and Inactive 6000 kB, of which 2000 kB anonymous.
    const QByteArray split = "Inactive(anon): 2000 kB\nInactive(file): 4000 kB\n";
    // The 2000 kB of anonymous pages move over to active: inactive is 4000 / 4 = 1000 pages and
    // active (4000 + 2000) / 4 = 1500.
    QTest::newRow("no swap") << split << 1000ULL << 1500ULL;
    QTest::newRow("swap full") << split + "SwapFree: 0 kB\n" << 1000ULL << 1500ULL;
    // Swap can take 800 of the 2000 kB, so these stay inactive: (4000 + 800) / 4 = 1200. The other
    // 1200 kB count as active: (4000 + 1200) / 4 = 1300.
    QTest::newRow("swap room for part") << split + "SwapFree: 800 kB\n" << 1200ULL << 1300ULL;
    // With more free swap than anonymous pages nothing moves, and both counts are those of the
    // plain Active and Inactive lines.
    QTest::newRow("swap room for all") << split + "SwapFree: 8000000 kB\n" << 1500ULL << 1000ULL;
    // Without the two halves there is no telling how much of Inactive is anonymous, so it stays
    // whole even though swap has no room.
    QTest::newRow("lists not split") << QByteArray("SwapFree: 0 kB\n") << 1500ULL << 1000ULL;
    // The halves add up to 8000 kB while Inactive says 6000 kB. The count must not go past the
    // Inactive line, so it stays at 1500 pages.
    QTest::newRow("halves moved on meanwhile")
        << QByteArray("Inactive(anon): 3000 kB\nInactive(file): 5000 kB\nSwapFree: 8000000 kB\n") << 1500ULL << 1000ULL;
}

void VmStatTest::inactiveIsWhatFreeingGivesBack()
{
    QFETCH(QByteArray, lists);
    QFETCH(qulonglong, inactivePages);
    QFETCH(qulonglong, activePages);

    const MemoryPages pages = ParseFixture(MemInfoText(20000, 4000, 4000, 6000) + lists);
    QCOMPARE(pages.inactive, inactivePages);
    QCOMPARE(pages.active, activePages);
    // Pages only move between active and inactive, so the sum stays at the total, 20000 / 4 =
    // 5000, and wired memory is not touched by the swap rule.
    QCOMPARE(pages.free + pages.active + pages.inactive + pages.wiredDown, 5000ULL);
}

void VmStatTest::computesWiredDown_data()
{
    QTest::addColumn<qulonglong>("totalKiB");
    QTest::addColumn<qulonglong>("freeKiB");
    QTest::addColumn<qulonglong>("activeKiB");
    QTest::addColumn<qulonglong>("inactiveKiB");
    QTest::addColumn<qulonglong>("wiredPages");

    // 4000 - 400 - 800 - 1200 leaves 1600 kB, which are 400 pages.
    QTest::newRow("remainder of the total") << 4000ULL << 400ULL << 800ULL << 1200ULL << 400ULL;
    QTest::newRow("lists fill the total") << 1200ULL << 400ULL << 400ULL << 400ULL << 0ULL;
    // The lists hold 1100 kB of a 1000 kB total. The counts are unsigned, so a plain subtraction
    // would wrap to a huge number; the result has to be 0.
    QTest::newRow("lists overshoot the total") << 1000ULL << 600ULL << 300ULL << 200ULL << 0ULL;
    // Each size is rounded down by itself: 4003 kB give 1000 pages and each 3 kB gives 0, so all
    // 1000 are wired.
    QTest::newRow("sizes below a page round down") << 4003ULL << 3ULL << 3ULL << 3ULL << 1000ULL;
}

void VmStatTest::computesWiredDown()
{
    QFETCH(qulonglong, totalKiB);
    QFETCH(qulonglong, freeKiB);
    QFETCH(qulonglong, activeKiB);
    QFETCH(qulonglong, inactiveKiB);
    QFETCH(qulonglong, wiredPages);

    const MemoryPages pages = ParseFixture(MemInfoText(totalKiB, freeKiB, activeKiB, inactiveKiB));
    QCOMPARE(pages.wiredDown, wiredPages);
    const qulonglong lists = pages.free + pages.active + pages.inactive;
    // Normally the four add up to the total. When the lists overshoot, wired is 0 and the sum is
    // that of the lists: 150 + 75 + 50 = 275 pages against a total of 250.
    QCOMPARE(lists + pages.wiredDown, std::max(lists, totalKiB / 4));
}

void VmStatTest::rejectsMemInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty text") << QByteArray() << QByteArray("no MemTotal line");
    QTest::newRow("no MemTotal") << QByteArray("MemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n")
                                 << QByteArray("no MemTotal line");
    QTest::newRow("no MemFree") << QByteArray("MemTotal: 9 kB\nActive: 1 kB\nInactive: 1 kB\n")
                                << QByteArray("no MemFree line");
    // "Active(anon)" and "Active(file)" begin like the wanted name but must not be taken for it.
    QTest::newRow("only the anon and file halves of Active")
        << QByteArray("MemTotal: 9 kB\nMemFree: 1 kB\nActive(anon): 1 kB\nActive(file): 1 kB\nInactive: 1 kB\n")
        << QByteArray("no Active line");
    QTest::newRow("no Inactive") << QByteArray("MemTotal: 9 kB\nMemFree: 1 kB\nActive: 1 kB\n")
                                 << QByteArray("no Inactive line");
    QTest::newRow("count is not a number") << MemInfoText(9, 1, 1, 1).replace("MemFree: 1", "MemFree: lots")
                                           << QByteArray("the MemFree line does not hold a size in kB");
    // replace minds the case, so the Inactive line, with its small "a", keeps its unit and only
    // Active loses it.
    QTest::newRow("count without unit") << MemInfoText(9, 1, 1, 1).replace("Active: 1 kB", "Active: 1")
                                        << QByteArray("the Active line does not hold a size in kB");
    QTest::newRow("count out of range")
        << MemInfoText(9, 1, 1, 1).replace("MemTotal: 9", "MemTotal: 99999999999999999999")
        << QByteArray("the MemTotal line does not hold a size in kB");
    // 18446744073709551615 is the largest value 64 bits hold. This is the closest one that must be
    // refused, where a sum that wraps would come out as 0.
    QTest::newRow("count one past the largest")
        << MemInfoText(9, 1, 1, 1).replace("MemTotal: 9", "MemTotal: 18446744073709551616")
        << QByteArray("the MemTotal line does not hold a size in kB");
    QTest::newRow("signed count") << MemInfoText(9, 1, 1, 1).replace("MemFree: 1", "MemFree: +1")
                                  << QByteArray("the MemFree line does not hold a size in kB");
    // The length of 11 is needed because a QByteArray made from a plain literal would end at the
    // NUL. The number after the NUL must not be read as the size.
    QTest::newRow("count past a NUL") << MemInfoText(9, 1, 1, 1).replace("MemFree: 1", QByteArray("MemFree:\0 1", 11))
                                      << QByteArray("the MemFree line does not hold a size in kB");
    // The NUL takes the place of the line feed after Active, so that line runs on into the
    // Inactive one and is refused as malformed. Ending the line at the NUL would let it through.
    QTest::newRow("NUL does not end a line")
        << MemInfoText(9, 1, 1, 1).replace("\nInactive", QByteArray("\0Inactive", 9))
        << QByteArray("the Active line does not hold a size in kB");
}

void VmStatTest::rejectsMemInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    const MemInfoParse parse = ParseMemInfo(text);
    QVERIFY(!parse.parsed);
    QCOMPARE(parse.error, message);
}

// The list holds the expected counts in the order its name gives: faults, pageins, pageouts,
// swapins, swapouts.
void VmStatTest::convertsPagingCounters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("kernelPageSize");
    QTest::addColumn<QList<qulonglong>>("faultsInsOutsSwapinsSwapouts");

    QTest::newRow("4 KiB kernel pages") << kVmStatFixture << 4096ULL << QList<qulonglong>{123456, 10000, 2000, 30, 50};
    // One 16 KiB kernel page is four of 4 KiB, so 30 and 50 swapped pages become 120 and 200. The
    // pagein and pageout counters are in kibibytes whatever the page size and give the same 10000
    // and 2000.
    QTest::newRow("16 KiB kernel pages") << kVmStatFixture << 16384ULL
                                         << QList<qulonglong>{123456, 10000, 2000, 120, 200};
    QTest::newRow("unreadable file leaves 0") << QByteArray() << 4096ULL << QList<qulonglong>{0, 0, 0, 0, 0};
    // One bad line spoils only its own counter: pgfault stays 0, while the 8 KiB of pgpgin after
    // it still give 2 pages.
    QTest::newRow("malformed counter leaves 0")
        << QByteArray("pgfault many\npgpgin 8\n") << 4096ULL << QList<qulonglong>{0, 2, 0, 0, 0};
    QTest::newRow("largest counter") << QByteArray("pgfault 18446744073709551615\n") << 4096ULL
                                     << QList<qulonglong>{18446744073709551615ULL, 0, 0, 0, 0};
    // The end of the text ends a line as well, so the 3 must be read.
    QTest::newRow("last line without a line feed")
        << QByteArray("pgfault 5\npswpout 3") << 4096ULL << QList<qulonglong>{5, 0, 0, 0, 3};
}

void VmStatTest::convertsPagingCounters()
{
    QFETCH(QByteArray, text);
    QFETCH(qulonglong, kernelPageSize);
    QFETCH(QList<qulonglong>, faultsInsOutsSwapinsSwapouts);

    const PagingCounts counts = ParseVmStat(text, kernelPageSize);
    const QList<qulonglong> actual{counts.translationFaults, counts.pageins, counts.pageouts, counts.swapins,
                                   counts.swapouts};
    QCOMPARE(actual, faultsInsOutsSwapinsSwapouts);
}

// Both ways of running must give the same kind of report: as a program of its own, and as a
// function called in this process.
void VmStatTest::realReportAddsUpToMemTotal_data()
{
    QTest::addColumn<bool>("linkedIn");

    QTest::newRow("program") << false;
    QTest::newRow("linked into the caller") << true;
}

void VmStatTest::realReportAddsUpToMemTotal()
{
    QFETCH(bool, linkedIn);

    QFile memInfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(memInfo.open(QIODevice::ReadOnly));
    const QByteArray memInfoText = memInfo.readAll();
    const QByteArray totalLine = memInfoText.left(memInfoText.indexOf('\n'));
    QVERIFY(totalLine.startsWith("MemTotal:"));
    bool ok = false;
    // Skips the nine characters of "MemTotal:" and turns kB into 4 KiB pages, rounding down. The
    // check of ok comes after, so a line that holds no number can't pass as 0 pages.
    const qulonglong totalPages = totalLine.mid(9).replace("kB", "").trimmed().toULongLong(&ok) / 4;
    QVERIFY(ok);

    int status = -1;
    QByteArray output;
    QByteArray errors;
    if (linkedIn) {
        // The result carries two buffers; Take empties and releases each of them, so neither may
        // be used again.
        VmStatCommandResult result = VmStatRunCommand();
        status = result.status;
        output = Take(result.output);
        errors = Take(result.errors);
    } else {
        QProcess vmStat;
        vmStat.start(ResourcesFolder() + QStringLiteral("/vm_stat"), {});
        // Also false when the program could not be started, so a missing file fails here and not
        // at the exit status.
        QVERIFY(vmStat.waitForFinished(10000));
        QCOMPARE(vmStat.exitStatus(), QProcess::NormalExit);
        status = vmStat.exitCode();
        output = vmStat.readAllStandardOutput();
        errors = vmStat.readAllStandardError();
    }
    QCOMPARE(status, 0);
    QCOMPARE(errors, QByteArray());

    const QList<QByteArray> lines = ReportLines(output);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QByteArray("Mach Virtual Memory Statistics: (page size of 4096 bytes)"));
    qulonglong sum = 0;
    // These four share out all memory between them; the other lines, such as the file-backed one,
    // count some of the same pages again.
    for (const char* label : {"Pages free:", "Pages active:", "Pages inactive:", "Pages wired down:"}) {
        const std::optional<qulonglong> count = CountAfter(lines, label);
        QVERIFY2(count, label);
        sum += *count;
    }
    // Both numbers are unsigned, so the smaller is taken from the larger to keep the difference
    // from wrapping.
    const qulonglong difference = sum > totalPages ? sum - totalPages : totalPages - sum;
    QVERIFY2(difference <= 4, qPrintable(QStringLiteral("%1 pages listed, %2 in MemTotal").arg(sum).arg(totalPages)));
}

// Arguments are refused whatever their form, a plain number or an option with its value.
void VmStatTest::rejectsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("interval") << QStringList{QStringLiteral("1")};
    QTest::newRow("count and interval") << QStringList{QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("1")};
}

void VmStatTest::rejectsArguments()
{
    QFETCH(QStringList, arguments);

    QProcess vmStat;
    vmStat.start(ResourcesFolder() + QStringLiteral("/vm_stat"), arguments);
    QVERIFY(vmStat.waitForFinished(10000));
    QCOMPARE(vmStat.exitCode(), 1);
    // Nothing may reach standard output, so a caller that reads it can't take the complaint or the
    // usage text for a report.
    QCOMPARE(vmStat.readAllStandardOutput(), QByteArray());
    QCOMPARE(vmStat.readAllStandardError(), QByteArray("vm_stat: takes no arguments\nusage: vm_stat\n"));
}

// Each setUp is a shell command that spoils one thing and then uses exec to become the program.
// "$0" is the program's path, and with exec the exit status seen is the program's own.
void VmStatTest::reportsFailures_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QByteArray>("complaint");

    // Standard input, output and error take all three descriptors allowed.
    QTest::newRow("no descriptor left for /proc/meminfo")
        << QStringLiteral("ulimit -n 3; exec \"$0\"") << QByteArray("vm_stat: /proc/meminfo: Too many open files\n");
    // /dev/full refuses each write as if the disk were full, so the program has to notice that its
    // report did not get out.
    QTest::newRow("full standard output") << QStringLiteral("exec \"$0\" > /dev/full")
                                          << QByteArray("vm_stat: standard output: No space left on device\n");
    QTest::newRow("closed standard output")
        << QStringLiteral("exec \"$0\" >&-") << QByteArray("vm_stat: standard output: Bad file descriptor\n");
}

// The complaints keep the system C library's wording, though the program
// is built on musl.
void VmStatTest::reportsFailures()
{
    QFETCH(QString, setUp);
    QFETCH(QByteArray, complaint);

    QProcess vmStat;
    // The first argument after the command text of sh -c becomes $0, which is how the path gets
    // into setUp without any quoting of its own.
    vmStat.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), setUp, ResourcesFolder() + QStringLiteral("/vm_stat")});
    QVERIFY(vmStat.waitForFinished(10000));
    // Checked first, because the exit code says nothing after a crash.
    QCOMPARE(vmStat.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vmStat.exitCode(), 1);
    QCOMPARE(vmStat.readAllStandardOutput(), QByteArray());
    QCOMPARE(vmStat.readAllStandardError(), complaint);
}

QTEST_GUILESS_MAIN(VmStatTest)
#include "tst_vm_stat.moc"
