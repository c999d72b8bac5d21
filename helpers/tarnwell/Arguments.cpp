// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include <charconv>
#include <cstring>

std::optional<std::uint64_t> Tarnwell::ParseByteCount(int argc, const char* const* argv)
{
    if (argc != 2)
        return std::nullopt;
    const char* const text = argv[1];
    const char* const end = text + std::strlen(text);
    // from_chars would take a leading minus for a signed type only, but it
    // also stops quietly at the first non-digit; both ends are checked.
    if (text == end || *text < '0' || *text > '9')
        return std::nullopt;
    std::uint64_t count = 0;
    const auto [stop, error] = std::from_chars(text, end, count);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return count;
}
