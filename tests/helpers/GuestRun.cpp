// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuestRun.h"

#include <QProcess>

namespace {

// 300000 ms is five minutes; the failure text divides by 1000 and so says "300 s".
constexpr int kBootLimitMs = 300000;
constexpr int kConsoleLinesShown = 40;

// Boot() cuts each line at its blanks, so neither the case nor the word it stores holds one, and
// two different pairs cannot end up under the same key.
QString Key(const QString& caseName, const QString& word)
{
    return caseName + QLatin1Char(' ') + word;
}

QString LastLines(const QString& text)
{
    return text.split(QLatin1Char('\n')).mid(-kConsoleLinesShown).join(QLatin1Char('\n'));
}

}

bool GuestRun::Boot(const QString& script, const QStringList& programs, const QString& workFolder)
{
    QProcess guest;
    guest.start(QStringLiteral(KESTROVA_GUEST_RUN),
                QStringList{QStringLiteral(KESTROVA_GUEST_KERNEL_CACHE), workFolder, script} + programs);
    if (!guest.waitForFinished(kBootLimitMs)) {
        guest.kill();
        guest.waitForFinished();
        failure_ = QStringLiteral("the guest did not power off within %1 s").arg(kBootLimitMs / 1000);
        return false;
    }
    // A carriage return left in place would end up in the last value of its line, and a test
    // comparing that value would fail.
    const QString console = QString::fromLocal8Bit(guest.readAllStandardOutput()).remove(QLatin1Char('\r'));
    for (const QString& line : console.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("@@ ")))
            continue;
        // mid(3) drops the "@@ " marker: "@@ disk run a=1 b=2" becomes disk, run, a=1, b=2, and
        // the first two make the key.
        const QStringList words = line.mid(3).split(QLatin1Char(' '));
        if (words.size() < 2)
            continue;
        // A second line with the same case and word adds to the same report: its pairs replace
        // those of the same name, and the other old ones stay.
        QMap<QString, QString>& report = reports_[Key(words[0], words[1])];
        report.insert(QStringLiteral("text"), words.mid(2).join(QLatin1Char(' ')));
        for (const QString& pair : words.mid(2)) {
            // The cut is at the first '=', so "path=a=b" stores "a=b" under "path". A word without
            // '=' or with nothing before it is found only in "text".
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals > 0)
                report.insert(pair.left(equals), pair.mid(equals + 1));
        }
    }
    // Exit code 0 is not enough; the script must also have reported "@@ guest done". That report
    // is never empty once the line was seen, since "text" is inserted even when nothing follows
    // the word.
    if (guest.exitStatus() != QProcess::NormalExit || guest.exitCode() != 0 || Report("guest", "done").isEmpty()) {
        failure_ = QStringLiteral("the guest ended with status %1 before finishing its script:\n%2\n%3")
                       .arg(guest.exitCode())
                       .arg(QString::fromLocal8Bit(guest.readAllStandardError()), LastLines(console));
        return false;
    }
    return true;
}

QMap<QString, QString> GuestRun::Report(const QString& caseName, const QString& word) const
{
    // value() gives an empty map for an unknown key and, unlike operator[], adds nothing to
    // reports_.
    return reports_.value(Key(caseName, word));
}
