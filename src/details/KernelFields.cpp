// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/KernelFields.h"

#include <limits>

namespace {

// Finds the line of a kernel text that starts with a key, reads the decimal count after it, and
// turns kibibytes into bytes that fit a signed figure.
constexpr quint64 LargestBytes = quint64(std::numeric_limits<qint64>::max());

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The count at the start of text, after blanks; nothing when no digit comes
// or the count passes 64 bits.
std::optional<quint64> LeadingCount(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at == text.size() || !IsDigit(text[at]))
        return std::nullopt;
    quint64 count = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        if (qMulOverflow(count, quint64(10), &count) || qAddOverflow(count, quint64(text[at] - '0'), &count))
            return std::nullopt;
    }
    // The count must end at a blank, a line break or the text's end: "12 kB" gives 12, "12kB"
    // nothing.
    if (at < text.size() && !IsBlank(text[at]) && text[at] != '\n')
        return std::nullopt;
    return count;
}

}

std::optional<quint64> KernelField(QByteArrayView text, QByteArrayView key)
{
    qsizetype lineAt = 0;
    while (lineAt < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineAt);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QByteArrayView line = text.sliced(lineAt, lineEnd - lineAt);
        // Matching only at a line's start keeps "Cached:" from finding "SwapCached:". The first
        // match decides, even when its count cannot be read.
        if (line.startsWith(key))
            return LeadingCount(line.sliced(key.size()));
        lineAt = lineEnd + 1;
    }
    return std::nullopt;
}

qint64 KibibytesToBytes(quint64 kibibytes)
{
    quint64 bytes = 0;
    // 2^53 KiB make 2^63 bytes, which fit the unsigned product but pass the signed limit by one.
    if (qMulOverflow(kibibytes, quint64(1024), &bytes) || bytes > LargestBytes)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes);
}
