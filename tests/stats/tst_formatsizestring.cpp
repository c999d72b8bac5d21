// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/FormatSizeString.h"

#include <QLocale>
#include <QTest>

// Checks the text FormatSizeString() gives for a byte count, in a locale with a decimal point and
// in one with a decimal comma. Each test function sets the process-wide default locale before the
// call, because the text follows it, and cleanup() puts the C locale back after every row. The
// rows sit on both sides of the powers of 1024 where the unit changes.
class TestFormatSizeString : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void english_data();
    void english();
    void decimalComma_data();
    void decimalComma();
};

void TestFormatSizeString::english_data()
{
    // The values streamed into a row must have exactly the column's type, hence the qint64()
    // around the literals.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0 bytes";
    QTest::newRow("one, no singular") << qint64(1) << "1 bytes";
    QTest::newRow("just under a KB") << qint64(1023) << "1,023 bytes";
    QTest::newRow("one KB") << qint64(1024) << "1 KB";
    // 1048575 / 1024 is 1023.999, and whole KB are cut off, not rounded, to 1,023.
    QTest::newRow("KB rounded down") << qint64(1048575) << "1,023 KB";
    QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("unreported constant") << qint64(5368709) << "5.1 MB";
    // The unit is chosen from the byte count before rounding: 1073741823 is still below 2^30, so
    // it stays in MB, where 1023.999999 rounds to 1,024.0. The count just under a TB does the same
    // in GB.
    QTest::newRow("just under a GB rounds up") << qint64(1073741823) << "1,024.0 MB";
    QTest::newRow("one GB") << qint64(1073741824) << "1.00 GB";
    QTest::newRow("two GB") << qint64(2147483648) << "2.00 GB";
    QTest::newRow("just under a TB") << qint64(1099511627775) << "1,024.00 GB";
    QTest::newRow("one TB") << qint64(1099511627776) << "1.000 TB";
    QTest::newRow("three and a half TB") << qint64(3848290697216) << "3.500 TB";
    QTest::newRow("minus one") << qint64(-1) << "-1 bytes";
    // Only positive counts reach the larger units; a negative one stays in bytes, whatever its
    // size, and is merely grouped.
    QTest::newRow("negative never scales") << qint64(-5000000) << "-5,000,000 bytes";
    // 2^63 - 1 bytes over 2^40 is 8388608 to three decimals. TB is the last unit, so the number
    // before it just grows.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << "8,388,608.000 TB";
}

void TestFormatSizeString::english()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // Set explicitly, so that the expected commas do not depend on the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(FormatSizeString(bytes), text);
}

void TestFormatSizeString::decimalComma_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // The dot groups thousands here: this is one thousand and twenty-three bytes, not a fraction.
    // The unit words stay the same in both locales.
    QTest::newRow("bytes grouped") << qint64(1023) << "1.023 bytes";
    QTest::newRow("KB grouped") << qint64(1048575) << "1.023 KB";
    QTest::newRow("MB") << qint64(1048576) << "1,0 MB";
    QTest::newRow("MB grouped") << qint64(1073741823) << "1.024,0 MB";
    QTest::newRow("GB") << qint64(2147483648) << "2,00 GB";
    QTest::newRow("TB") << qint64(3848290697216) << "3,500 TB";
}

void TestFormatSizeString::decimalComma()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FormatSizeString(bytes), text);
}

QTEST_GUILESS_MAIN(TestFormatSizeString)
#include "tst_formatsizestring.moc"
