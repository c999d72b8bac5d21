// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace HelperText {

// Calls visit(line) for every line of text, without its line feed.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// Calls visit(name, value) for "name<separator>value" lines, as in
// /proc/meminfo ("Name:   1234 kB") and /proc/vmstat ("name 1234"); lines
// without the separator are skipped.
template <typename Visit>
void ForEachField(std::string_view text, char separator, Visit visit)
{
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t split = line.find(separator);
        if (split != std::string_view::npos)
            visit(line.substr(0, split), line.substr(split + 1));
    });
}

}
