// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ErrorText.h"

#include <QtTest>

#include <cstring>

// The helpers on musl word their errors as the system's C library (glibc)
// does; this test runs on glibc, so it holds the table to the real wording.
class ErrorTextTest : public QObject
{
    Q_OBJECT

private slots:
    void wordsErrorsAsGlibc_data();
    void wordsErrorsAsGlibc();
};

void ErrorTextTest::wordsErrorsAsGlibc_data()
{
    QTest::addColumn<int>("error");

    // Past the last error number Linux has, and below the first.
    for (int error = -1; error <= 140; ++error)
        QTest::newRow(QByteArray::number(error).constData()) << error;
}

void ErrorTextTest::wordsErrorsAsGlibc()
{
    QFETCH(int, error);
    TextBuffer text = TEXT_BUFFER_INIT;
    TextBufferAppendText(&text, "at: ");
    ErrorTextAppend(&text, error);
    const QByteArray appended(TextBufferText(&text), qsizetype(text.length));
    TextBufferRelease(&text);
    QCOMPARE(appended, QByteArray("at: ") + std::strerror(error));
}

QTEST_GUILESS_MAIN(ErrorTextTest)
#include "tst_errortext.moc"
