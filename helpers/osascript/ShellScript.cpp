/*
 * Parses a script that holds a single do shell script statement, and words syntax errors and shell
 * output for printing. The Parser pulls tokens from the Lexer one at a time and keeps just the
 * current one; the first error from either ends the parse and is returned in place of the
 * statement. Ranges are byte offsets into the script, with the end exclusive.
 */
#include "ShellScript.h"

#include <algorithm>
#include <optional>

namespace {

using AppleScript::SourceRange;
using AppleScript::SyntaxError;

// The platform interpreter's codes: a token that cannot stand where it is,
// and a token other than the one the grammar expects there.
constexpr int kUnknownTokenCode = -2740;
constexpr int kExpectedTokenCode = -2741;

// Line breaks are tokens of their own because they may surround the statement but not split it.
enum class TokenKind { Word, String, LineBreak, End };

// For a string, text holds the content with escapes resolved while range covers the source
// including both quotes, so their lengths can differ.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    SourceRange range;
};

// Plain ASCII ranges keep this independent of the locale; a byte of a multi-byte character is
// never part of a word.
bool IsWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordPart(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// AppleScript keywords ignore case.
bool IsKeyword(const Token& token, std::string_view keyword)
{
    // Only the token is lowered below, so keyword must be passed in lower case.
    if (token.kind != TokenKind::Word || token.text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (LowerAscii(token.text[i]) != keyword[i])
            return false;
    }
    return true;
}

std::string_view Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Word:
        return "identifier";
    case TokenKind::String:
        return "string";
    case TokenKind::LineBreak:
        return "end of line";
    case TokenKind::End:
        break;
    }
    return "end of script";
}

SyntaxError Expected(std::string_view what, const Token& found)
{
    return SyntaxError{"Expected " + std::string(what) + " but found " + std::string(Describe(found)) + ".",
                       kExpectedTokenCode, found.range};
}

class Lexer {
public:
    explicit Lexer(std::string_view script) : script_(script) {}

    std::variant<Token, SyntaxError> Next()
    {
        while (position_ < script_.size() && (script_[position_] == ' ' || script_[position_] == '\t'))
            ++position_;
        const std::size_t begin = position_;
        if (position_ == script_.size())
            return Token{TokenKind::End, {}, {begin, begin}};

        const char c = script_[position_];
        if (c == '\n' || c == '\r') {
            // A "\r\n" pair is one line break. At the end of the script compare sees just the one
            // remaining byte, so a final '\r' counts as one.
            position_ += script_.compare(position_, 2, "\r\n") == 0 ? 2 : 1;
            return Token{TokenKind::LineBreak, {}, {begin, position_}};
        }
        if (IsWordStart(c)) {
            while (position_ < script_.size() && IsWordPart(script_[position_]))
                ++position_;
            return Token{TokenKind::Word, std::string(script_.substr(begin, position_ - begin)), {begin, position_}};
        }
        if (c == '"')
            return ReadString();
        return SyntaxError{"A unknown token can't go here.", kUnknownTokenCode, {begin, begin + 1}};
    }

private:
    std::variant<Token, SyntaxError> ReadString()
    {
        // begin stays on the opening quote while position_ moves past it. Line breaks inside the
        // quotes are taken as ordinary text.
        const std::size_t begin = position_++;
        std::string text;
        while (position_ < script_.size()) {
            const char c = script_[position_];
            if (c == '"') {
                ++position_;
                return Token{TokenKind::String, std::move(text), {begin, position_}};
            }
            // The command may be handed on as a C string, which would end at this byte and drop
            // the rest.
            if (c == '\0')
                return SyntaxError{"A string can't hold a NUL character.", kUnknownTokenCode,
                                   {position_, position_ + 1}};
            if (c != '\\') {
                text += c;
                ++position_;
                continue;
            }
            // For a backslash that is the script's last byte, Unescape gets an index past the end
            // and returns nothing; the min below then keeps the error's range inside the script.
            const std::optional<char> escaped = Unescape(position_ + 1);
            if (!escaped)
                return SyntaxError{"Expected an escape of \\\", \\\\, \\n, \\t or \\r in a string but found "
                                   "unknown token.",
                                   kExpectedTokenCode, {position_, std::min(position_ + 2, script_.size())}};
            text += *escaped;
            position_ += 2;
        }
        return SyntaxError{"Expected '\"' but found end of script.", kExpectedTokenCode,
                           {script_.size(), script_.size()}};
    }

    std::optional<char> Unescape(std::size_t at) const
    {
        if (at >= script_.size())
            return std::nullopt;
        switch (script_[at]) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        default:
            return std::nullopt;
        }
    }

    // A view only: the script's text must outlive the lexer. Token texts are copies.
    std::string_view script_;
    std::size_t position_ = 0;
};

class Parser {
public:
    explicit Parser(std::string_view script) : lexer_(script) {}

    std::variant<AppleScript::Statement, SyntaxError> ParseScript()
    {
        // current_ starts out as an End token, so the first real token has to be loaded before
        // anything looks at it.
        std::optional<SyntaxError> error = Advance();
        if (!error)
            error = SkipLineBreaks();
        if (error)
            return *error;
        std::variant<AppleScript::Statement, SyntaxError> statement = ParseStatement();
        if (std::holds_alternative<SyntaxError>(statement))
            return statement;
        if ((error = SkipLineBreaks()))
            return *error;
        // ParseStatement has already moved past the string, so anything left, on the same line or
        // a later one, is an error: a second statement is refused here.
        if (current_.kind != TokenKind::End)
            return Expected("end of script", current_);
        return statement;
    }

private:
    std::variant<AppleScript::Statement, SyntaxError> ParseStatement()
    {
        if (IsKeyword(current_, "do"))
            return ParseDoShellScript();
        return Expected("\"do shell script\"", current_);
    }

    std::variant<AppleScript::Statement, SyntaxError> ParseDoShellScript()
    {
        const std::size_t begin = current_.range.begin;
        // On entry current_ is still "do", so each round advances before it compares. A line break
        // between the words fails the comparison.
        for (std::string_view keyword : {"shell", "script"}) {
            if (std::optional<SyntaxError> error = Advance())
                return *error;
            if (!IsKeyword(current_, keyword))
                return Expected("\"" + std::string(keyword) + "\"", current_);
        }
        if (std::optional<SyntaxError> error = Advance())
            return *error;
        if (current_.kind != TokenKind::String)
            return Expected("a string", current_);
        // Built before the next Advance, which overwrites current_. For do shell script "ls" at
        // the start of a script, the range runs from 0 to 20, closing quote included.
        AppleScript::DoShellScript statement{std::move(current_.text), {begin, current_.range.end}};
        if (std::optional<SyntaxError> error = Advance())
            return *error;
        return statement;
    }

    std::optional<SyntaxError> Advance()
    {
        std::variant<Token, SyntaxError> next = lexer_.Next();
        if (auto* error = std::get_if<SyntaxError>(&next))
            return std::move(*error);
        // Reached only with a good token; after an error current_ keeps the previous one.
        current_ = std::get<Token>(std::move(next));
        return std::nullopt;
    }

    std::optional<SyntaxError> SkipLineBreaks()
    {
        while (current_.kind == TokenKind::LineBreak) {
            if (std::optional<SyntaxError> error = Advance())
                return error;
        }
        return std::nullopt;
    }

    Lexer lexer_;
    Token current_;
};

}

std::variant<AppleScript::Statement, AppleScript::SyntaxError> AppleScript::ParseScript(std::string_view script)
{
    return Parser(script).ParseScript();
}

std::string AppleScript::DescribeSyntaxError(const SyntaxError& error)
{
    // The script tell gives: 0:4: syntax error: Expected "do shell script" but found identifier.
    // (-2741)
    return std::to_string(error.range.begin) + ":" + std::to_string(error.range.end) + ": syntax error: "
           + error.message + " (" + std::to_string(error.code) + ")";
}

std::string AppleScript::ShellResultText(std::string_view shellOutput)
{
    // Drops one final line ending at most, so further blank lines survive: "a\n\n" comes out as
    // "a\r\n", the last '\n' being the one added at the end.
    if (shellOutput.size() >= 2 && shellOutput.substr(shellOutput.size() - 2) == "\r\n")
        shellOutput.remove_suffix(2);
    else if (!shellOutput.empty() && shellOutput.back() == '\n')
        shellOutput.remove_suffix(1);

    std::string text;
    text.reserve(shellOutput.size() + 1);
    for (std::size_t i = 0; i < shellOutput.size(); ++i) {
        // Skipping the '\r' of a pair lets its '\n' become the single '\r' written, so "a\r\nb"
        // and "a\nb" both give "a\rb". A lone '\r' stays as it is.
        if (shellOutput[i] == '\r' && i + 1 < shellOutput.size() && shellOutput[i + 1] == '\n')
            ++i;
        text += shellOutput[i] == '\n' ? '\r' : shellOutput[i];
    }
    // Added even to empty output, which therefore yields a single '\n'.
    text += '\n';
    return text;
}
