#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of the autostart entries we write, by freedesktop.org's rules for
// desktop entries.
namespace DesktopEntry {

// Why no desktop can be trusted to start the program at this path, if so:
// it must be absolute UTF-8 without control characters, '=' (which the
// rules forbid in the program of an Exec line) or '%' (a field code
// to every reader, and GLib will not load an entry whose program holds the
// escaped "%%").
std::optional<std::string> ProblemWithProgram(std::string_view program);

// A value of type string: backslash, line breaks, tabs and a leading blank
// escaped.
std::string StringValue(std::string_view text);

// The Exec value that runs program with no arguments: quoted, with '"', '`',
// '$' and '\' escaped inside the quotes, then escaped as a string value.
std::string ExecValue(std::string_view program);

// An entry that starts program at login, carrying our marker.
std::string LoginItemEntry(std::string_view name, std::string_view program);

// Whether text is an entry of ours: its [Desktop Entry] group carries the
// marker.
bool IsLoginItemEntry(std::string_view text);

}
