/*
 * Makes and recognises login item entries as whole strings, keeping nothing between calls.
 * Checking a path and writing it are separate steps: the text is built from whatever is passed in,
 * so ProblemWithProgram has to come before LoginItemEntry. The constants below serve both the
 * writing and the recognising side, which keeps the two in step.
 */
#include "DesktopEntry.h"

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kMarker = "X-Kestrova-Login-Item=true";

// The length of the UTF-8 sequence starting at text[at] and the code point
// it encodes; nothing for a malformed, overlong or surrogate sequence.
std::optional<std::pair<std::size_t, char32_t>> DecodeUtf8(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return std::pair<std::size_t, char32_t>{1, lead};
    std::size_t length = 4;
    char32_t code = lead & 0x07;
    char32_t smallest = 0x10000;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
        smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
        smallest = 0x800;
    } else if ((lead & 0xf8) != 0xf0) {
        return std::nullopt;
    }
    // Tested before the loop reads on, so a sequence cut off by the end of the text is refused,
    // not read past it.
    if (at + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3f);
    }
    // Surrogates are halves of UTF-16 pairs and no characters of their own, so UTF-8 may not
    // encode them.
    if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return std::nullopt;
    return std::pair<std::size_t, char32_t>{length, code};
}

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

}

std::optional<std::string> DesktopEntry::ProblemWithProgram(std::string_view program)
{
    // The test for emptiness must stay first: front() on an empty view is undefined.
    if (program.empty() || program.front() != '/')
        return "the path is not absolute";
    for (std::size_t at = 0; at < program.size();) {
        const auto decoded = DecodeUtf8(program, at);
        if (!decoded)
            return "the path is not UTF-8 text";
        const char32_t code = decoded->second;
        if (IsControl(code))
            return "the path holds a line break or another control character";
        if (code == '=')
            return "the path holds '=', which a desktop entry cannot name in its program";
        if (code == '%')
            return "the path holds '%', which desktops take for a field code";
        // A decoded length is at least 1, so the loop always moves on.
        at += decoded->first;
    }
    return std::nullopt;
}

std::string DesktopEntry::StringValue(std::string_view text)
{
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        // Every character adds something to value, so it is empty only at the first one; later
        // blanks stay as they are.
        case ' ':
            // A blank right after '=' would be taken for layout.
            value += value.empty() ? "\\s" : " ";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string DesktopEntry::ExecValue(std::string_view program)
{
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The opening quote is now the first character, so a blank in the path is never written as \s,
    // while each backslash added above is doubled.
    return StringValue(quoted);
}

std::string DesktopEntry::LoginItemEntry(std::string_view name, std::string_view program)
{
    // Adjacent literals join before any + is applied. The view is made a std::string first because
    // a string_view cannot be added to a literal.
    return std::string(kGroup) + "\n"
           "Type=Application\n"
           "Name=" + StringValue(name) + "\n"
           "Exec=" + ExecValue(program) + "\n"
           "TryExec=" + StringValue(program) + "\n"
           "Terminal=false\n"
           + std::string(kMarker) + "\n";
}

bool DesktopEntry::IsLoginItemEntry(std::string_view text)
{
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line feed the rest is the last line and all of it is dropped; npos + 1 would
        // wrap to 0 and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The whole line must match, so "[Desktop Entry] " with a trailing blank does not open the
        // group.
        if (!line.empty() && line.front() == '[')
            inGroup = line == kGroup;
        else if (inGroup && line == kMarker)
            return true;
    }
    return false;
}
