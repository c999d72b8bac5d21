#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace AppleScript {

// Byte offsets into the script, as the interpreter's messages quote them.
struct SourceRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct DoShellScript {
    std::string command;
    SourceRange range;
};

// tell application "System Events"
//     make login item at end with properties {path:"P", kind:application}
// end tell
struct MakeLoginItem {
    std::string bundlePath;
    SourceRange range;
};

// tell application "System Events"
//     get the name of every login item
//     if login item "N" exists then
//         delete login item "N"
//     end if
// end tell
struct DeleteLoginItem {
    std::string name;
    SourceRange range;
};

// One alternative per statement the interpreter can run; the parser picks
// the statement by its first words, so a new one is a new alternative and a
// new branch there.
using Statement = std::variant<DoShellScript, MakeLoginItem, DeleteLoginItem>;

struct SyntaxError {
    std::string message;
    int code = 0;
    SourceRange range;
};

std::variant<Statement, SyntaxError> ParseScript(std::string_view script);

// "begin:end: syntax error: message (code)", the platform interpreter's form.
std::string DescribeSyntaxError(const SyntaxError& error);

// What the interpreter prints for a shell command's output: one trailing
// line ending dropped, the others turned into carriage returns, as
// `do shell script` hands results back, then the line feed that ends
// every printed result.
std::string ShellResultText(std::string_view shellOutput);

}
