/*
 * Parses a script into one statement value or a syntax error, and builds the printed text for
 * errors and shell results. Lexer cuts the script into tokens that own their text; Parser keeps
 * one token of look-ahead and descends through the grammar, each step consuming what it wants or
 * handing back an error. Steps that yield a value return a variant with SyntaxError, while plain
 * checks return an optional that is empty on success. The first error ends the parse. The script
 * is only viewed, so its bytes must outlive the parse.
 */
#include "AppleScript.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

using AppleScript::SourceRange;
using AppleScript::SyntaxError;

// The platform interpreter's codes: a token that cannot stand where it is,
// and a token other than the one the grammar expects there.
constexpr int kUnknownTokenCode = -2740;
constexpr int kExpectedTokenCode = -2741;

// LineBreak is a token of its own because the grammar demands breaks between the lines of a tell
// block, while blanks and tabs are dropped.
enum class TokenKind { Word, String, Symbol, LineBreak, End };

// For a word or a symbol, text is what stands in the script; for a string it is the unescaped
// content without quotes, so range can be longer than text. Line breaks and the end carry a range
// alone.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    SourceRange range;
};

// Plain comparisons, so the result doesn't hang on the locale and negative char values need no
// special care.
bool IsWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordPart(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

// Changes A to Z and nothing else: 'T' becomes 't', while digits, underscores and non-ASCII bytes
// come back as they are.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// AppleScript keywords ignore case.
bool IsKeyword(const Token& token, std::string_view keyword)
{
    // The size test also bounds the loop, which indexes both texts with the same i.
    if (token.kind != TokenKind::Word || token.text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        // keyword isn't folded, so callers have to write it in lower case; "Tell" in a script then
        // matches "tell".
        if (LowerAscii(token.text[i]) != keyword[i])
            return false;
    }
    return true;
}

bool IsSymbol(char c)
{
    return c == '{' || c == '}' || c == ':' || c == ',';
}

// Names the kind of token and not its text, except for symbols, which are quoted as they stand.
std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Word:
        return "identifier";
    case TokenKind::String:
        return "string";
    case TokenKind::Symbol:
        return "\"" + token.text + "\"";
    case TokenKind::LineBreak:
        return "end of line";
    case TokenKind::End:
        break;
    }
    return "end of script";
}

// The range is that of the token found, so the error points at what stands in the way. Wanting
// "then" and meeting a line break gives: Expected "then" but found end of line.
SyntaxError Expected(std::string_view what, const Token& found)
{
    return SyntaxError{"Expected " + std::string(what) + " but found " + Describe(found) + ".",
                       kExpectedTokenCode, found.range};
}

// Hands out tokens one at a time, moving position_ past each. After an error position_ isn't moved
// on to a place where reading could resume, so the parse has to end there.
class Lexer {
public:
    explicit Lexer(std::string_view script) : script_(script) {}

    std::variant<Token, SyntaxError> Next()
    {
        while (position_ < script_.size() && (script_[position_] == ' ' || script_[position_] == '\t'))
            ++position_;
        const std::size_t begin = position_;
        // position_ stays at the end, so further calls give End again with the same empty range.
        if (position_ == script_.size())
            return Token{TokenKind::End, {}, {begin, begin}};

        const char c = script_[position_];
        if (c == '\n' || c == '\r') {
            // compare cuts its count to what is left of the script, so a carriage return as the
            // last byte is handled without a bounds test and counts as a break of one byte.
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
        if (IsSymbol(c))
            return Token{TokenKind::Symbol, std::string(1, c), {begin, ++position_}};
        // Reached by bytes that start no token, such as a digit, a bracket or a non-ASCII byte
        // outside a string.
        return SyntaxError{"A unknown token can't go here.", kUnknownTokenCode, {begin, begin + 1}};
    }

private:
    // Entered with position_ on the opening quote. The range includes both quotes: for "a\n" typed
    // with a backslash and an n, it spans five bytes while text holds two. A raw line break is
    // accepted as part of the text.
    std::variant<Token, SyntaxError> ReadString()
    {
        const std::size_t begin = position_++;
        std::string text;
        while (position_ < script_.size()) {
            const char c = script_[position_];
            if (c == '"') {
                ++position_;
                return Token{TokenKind::String, std::move(text), {begin, position_}};
            }
            // Tested on the raw byte alone, which is enough because no escape yields a NUL.
            if (c == '\0')
                return SyntaxError{"A string can't hold a NUL character.", kUnknownTokenCode,
                                   {position_, position_ + 1}};
            if (c != '\\') {
                text += c;
                ++position_;
                continue;
            }
            const std::optional<char> escaped = Unescape(position_ + 1);
            // The marked range is the backslash and the byte after it, held to the script's size
            // for a backslash that comes last.
            if (!escaped)
                return SyntaxError{"Expected an escape of \\\", \\\\, \\n, \\t or \\r in a string but found "
                                   "unknown token.",
                                   kExpectedTokenCode, {position_, std::min(position_ + 2, script_.size())}};
            text += *escaped;
            position_ += 2;
        }
        // A string left open is reported as an empty range at the script's end, not at its opening
        // quote.
        return SyntaxError{"Expected '\"' but found end of script.", kExpectedTokenCode,
                           {script_.size(), script_.size()}};
    }

    // The bounds test covers a backslash at the very end. An empty result means the escape isn't
    // one of the five accepted, and the caller turns it into an error.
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

    // A view, not a copy: it must not outlive the caller's script.
    std::string_view script_;
    std::size_t position_ = 0;
};

// Once Advance has succeeded, current_ is the first token not yet consumed. The Expect methods
// test it and then advance, so each grammar step starts and ends with the next token already read.
class Parser {
public:
    explicit Parser(std::string_view script) : lexer_(script) {}

    std::variant<AppleScript::Statement, SyntaxError> ParseScript()
    {
        // current_ is End by default, so the first token must be read before anything tests it.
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
        // A script is a single statement; a second one after it is refused here, even if it is
        // valid by itself.
        if (current_.kind != TokenKind::End)
            return Expected("end of script", current_);
        return statement;
    }

private:
    // Looks at one word without consuming it, since the chosen method expects that word again as
    // its first keyword.
    std::variant<AppleScript::Statement, SyntaxError> ParseStatement()
    {
        if (IsKeyword(current_, "do"))
            return ParseDoShellScript();
        if (IsKeyword(current_, "tell"))
            return ParseTellSystemEvents();
        return Expected("\"do shell script\" or \"tell\"", current_);
    }

    // For do shell script "ls" the statement gets the text ls and the range 0 to 20, closing quote
    // included.
    std::variant<AppleScript::Statement, SyntaxError> ParseDoShellScript()
    {
        const std::size_t begin = current_.range.begin;
        if (std::optional<SyntaxError> error = ExpectWords({"do", "shell", "script"}))
            return *error;
        std::variant<Token, SyntaxError> command = ExpectString();
        if (auto* error = std::get_if<SyntaxError>(&command))
            return std::move(*error);
        Token& string = std::get<Token>(command);
        return AppleScript::DoShellScript{std::move(string.text), {begin, string.range.end}};
    }

    // Only the two login-item scripts: the block names no other application
    // and holds nothing else.
    std::variant<AppleScript::Statement, SyntaxError> ParseTellSystemEvents()
    {
        if (std::optional<SyntaxError> error = ExpectWords({"tell", "application"}))
            return *error;
        // The name is compared exactly, case included, though the keywords around it may be in any
        // case.
        if (current_.kind != TokenKind::String || current_.text != "System Events")
            return Expected("\"System Events\"", current_);
        if (std::optional<SyntaxError> error = Advance())
            return *error;
        if (std::optional<SyntaxError> error = ExpectLineBreaks())
            return *error;

        // Starts as a default Statement that is replaced in both branches that go on.
        std::variant<AppleScript::Statement, SyntaxError> statement;
        if (IsKeyword(current_, "make"))
            statement = ParseMakeLoginItem();
        else if (IsKeyword(current_, "get"))
            statement = ParseDeleteLoginItem();
        else
            return Expected("\"make login item\" or \"get the name of every login item\"", current_);
        // An error from the inner statement goes up before the closing lines are checked;
        // otherwise a second mismatch could hide the first.
        if (std::holds_alternative<SyntaxError>(statement))
            return statement;

        std::optional<SyntaxError> error = ExpectLineBreaks();
        if (!error)
            error = ExpectWords({"end", "tell"});
        if (error)
            return *error;
        return statement;
    }

    std::variant<AppleScript::Statement, SyntaxError> ParseMakeLoginItem()
    {
        const std::size_t begin = current_.range.begin;
        std::optional<SyntaxError> error =
            ExpectWords({"make", "login", "item", "at", "end", "with", "properties"});
        // A step runs only while error is empty, so the first mismatch is the one kept and the
        // remaining parts are passed over.
        for (std::string_view part : {"{", "path", ":"}) {
            if (!error)
                error = ExpectWordOrSymbol(part);
        }
        if (error)
            return *error;
        std::variant<Token, SyntaxError> path = ExpectString();
        if (auto* pathError = std::get_if<SyntaxError>(&path))
            return std::move(*pathError);
        for (std::string_view part : {",", "kind", ":", "application"}) {
            if (!error)
                error = ExpectWordOrSymbol(part);
        }
        // Read before the brace is consumed, as current_ is the next token afterwards. With an
        // error already set the value goes unused.
        const std::size_t end = current_.range.end;
        if (!error)
            error = ExpectWordOrSymbol("}");
        if (error)
            return *error;
        return AppleScript::MakeLoginItem{std::move(std::get<Token>(path).text), {begin, end}};
    }

    // The range in the result starts at the delete keyword and ends with its string, leaving out
    // the if that wraps it.
    std::variant<AppleScript::Statement, SyntaxError> ParseDeleteLoginItem()
    {
        std::optional<SyntaxError> error = ExpectWords({"get", "the", "name", "of", "every", "login", "item"});
        if (!error)
            error = ExpectLineBreaks();
        if (!error)
            error = ExpectWords({"if", "login", "item"});
        if (error)
            return *error;
        std::variant<Token, SyntaxError> tested = ExpectString();
        if (auto* testedError = std::get_if<SyntaxError>(&tested))
            return std::move(*testedError);
        error = ExpectWords({"exists", "then"});
        if (!error)
            error = ExpectLineBreaks();
        if (error)
            return *error;

        const std::size_t begin = current_.range.begin;
        if ((error = ExpectWords({"delete", "login", "item"})))
            return *error;
        // Comparing before ExpectString lets the error carry the second string's range. If the
        // token is no string at all, ExpectString reports that instead.
        if (current_.kind == TokenKind::String && current_.text != std::get<Token>(tested).text)
            return SyntaxError{"Expected the login item that the \"if\" tests but found another one.",
                               kExpectedTokenCode, current_.range};
        std::variant<Token, SyntaxError> deleted = ExpectString();
        if (auto* deletedError = std::get_if<SyntaxError>(&deleted))
            return std::move(*deletedError);
        const std::size_t end = std::get<Token>(deleted).range.end;

        error = ExpectLineBreaks();
        if (!error)
            error = ExpectWords({"end", "if"});
        if (error)
            return *error;
        // Both names are equal by now, so the tested one serves as the operand.
        return AppleScript::DeleteLoginItem{std::move(std::get<Token>(tested).text), {begin, end}};
    }

    // Consumes the keywords in order and stops at the first that doesn't match. The token after
    // the last one is read too, so an error in it, such as a bad escape in a following string, is
    // returned from here.
    std::optional<SyntaxError> ExpectWords(std::initializer_list<std::string_view> keywords)
    {
        for (std::string_view keyword : keywords) {
            if (!IsKeyword(current_, keyword))
                return Expected("\"" + std::string(keyword) + "\"", current_);
            if (std::optional<SyntaxError> error = Advance())
                return error;
        }
        return std::nullopt;
    }

    std::optional<SyntaxError> ExpectWordOrSymbol(std::string_view part)
    {
        // A one-character part counts as a symbol only if IsSymbol accepts it; "{" is matched by
        // its text, "kind" as a keyword.
        const bool symbol = part.size() == 1 && IsSymbol(part.front());
        const bool found = symbol ? current_.kind == TokenKind::Symbol && current_.text == part
                                  : IsKeyword(current_, part);
        if (!found)
            return Expected("\"" + std::string(part) + "\"", current_);
        return Advance();
    }

    // The string's token is consumed; its text and range are handed back.
    std::variant<Token, SyntaxError> ExpectString()
    {
        if (current_.kind != TokenKind::String)
            return Expected("a string", current_);
        // Moved out before Advance overwrites current_. If Advance fails, the string is dropped
        // and current_ is left moved from, which is harmless only because errors end the parse.
        Token string = std::move(current_);
        if (std::optional<SyntaxError> error = Advance())
            return std::move(*error);
        return string;
    }

    // One line break or more: lines may be left blank.
    std::optional<SyntaxError> ExpectLineBreaks()
    {
        if (current_.kind != TokenKind::LineBreak)
            return Expected("end of line", current_);
        return SkipLineBreaks();
    }

    // current_ is replaced only when a token was read; on an error it keeps its former value.
    std::optional<SyntaxError> Advance()
    {
        std::variant<Token, SyntaxError> next = lexer_.Next();
        if (auto* error = std::get_if<SyntaxError>(&next))
            return std::move(*error);
        current_ = std::get<Token>(std::move(next));
        return std::nullopt;
    }

    // Succeeds when there is nothing to skip; callers that need at least one break use
    // ExpectLineBreaks.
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

// An empty script gives: 0:0: syntax error: Expected "do shell script" or "tell" but found end of
// script. (-2741)
std::string AppleScript::DescribeSyntaxError(const SyntaxError& error)
{
    return std::to_string(error.range.begin) + ":" + std::to_string(error.range.end) + ": syntax error: "
           + error.message + " (" + std::to_string(error.code) + ")";
}

std::string AppleScript::ShellResultText(std::string_view shellOutput)
{
    // The longer ending has to be tried first, because a text ending in CR LF also ends in LF and
    // would keep its carriage return.
    if (shellOutput.size() >= 2 && shellOutput.substr(shellOutput.size() - 2) == "\r\n")
        shellOutput.remove_suffix(2);
    else if (!shellOutput.empty() && shellOutput.back() == '\n')
        shellOutput.remove_suffix(1);

    std::string text;
    // The text can't outgrow this: line endings shrink or keep their size, and one line feed is
    // added.
    text.reserve(shellOutput.size() + 1);
    for (std::size_t i = 0; i < shellOutput.size(); ++i) {
        // Skips to the line feed of a pair, which the next statement turns into a single carriage
        // return: "a\r\nb\n" comes out as "a\rb\n".
        if (shellOutput[i] == '\r' && i + 1 < shellOutput.size() && shellOutput[i + 1] == '\n')
            ++i;
        text += shellOutput[i] == '\n' ? '\r' : shellOutput[i];
    }
    // Follows the conversion loop so that this line feed isn't itself turned into a carriage
    // return. Empty output gives just "\n".
    text += '\n';
    return text;
}
