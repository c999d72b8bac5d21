/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "AppleScript.h"

#include <string.h>

// The platform interpreter's codes: a token that cannot stand where it is,
// and a token other than the one the grammar expects there.
enum { UnknownTokenCode = -2740, ExpectedTokenCode = -2741 };

typedef enum TokenKind { WordToken, StringToken, SymbolToken, LineBreakToken, EndToken } TokenKind;

// A word's or a symbol's text is where it stands in the script; a string's
// text, unescaped, is the parser's currentString.
typedef struct Token {
    TokenKind kind;
    const char* text;
    size_t length;
    SourceRange range;
} Token;

// The parser looks one token ahead: current has been read but not yet matched, and position stands
// just past it. Matching a token calls Advance, so its range or string must be taken before that.
typedef struct Parser {
    const char* script;
    size_t length;
    size_t position;
    Token current;
    TextBuffer currentString;
    SyntaxError* error;
} Parser;

static bool IsWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

static bool IsWordPart(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

static char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool IsSymbol(char c)
{
    return c == '{' || c == '}' || c == ':' || c == ',';
}

// AppleScript keywords ignore case.
static bool IsKeyword(const Token* token, const char* keyword, size_t length)
{
    // Both texts may lie inside longer strings, so the lengths must agree before characters are
    // compared. Only the token is lowered: keyword has to be given in lower case.
    if (token->kind != WordToken || token->length != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(token->text[i]) != keyword[i])
            return false;
    }
    return true;
}

// Returns false so that a caller can return the call itself. The message is appended, yet stays a
// single text, because a failure is passed straight up and nothing is parsed after it.
static bool Fail(Parser* parser, int code, SourceRange range, const char* message)
{
    TextBufferAppendText(&parser->error->message, message);
    parser->error->code = code;
    parser->error->range = range;
    return false;
}

// Names what the grammar wanted and what current is. Words and strings are named by kind alone; a
// symbol is shown itself.
static bool Expected(Parser* parser, const char* what, size_t whatLength)
{
    const Token* found = &parser->current;
    SyntaxError* error = parser->error;
    TextBufferAppendText(&error->message, "Expected ");
    TextBufferAppend(&error->message, what, whatLength);
    TextBufferAppendText(&error->message, " but found ");
    switch (found->kind) {
    case WordToken:
        TextBufferAppendText(&error->message, "identifier");
        break;
    case StringToken:
        TextBufferAppendText(&error->message, "string");
        break;
    case SymbolToken:
        TextBufferAppendFormat(&error->message, "\"%c\"", found->text[0]);
        break;
    case LineBreakToken:
        TextBufferAppendText(&error->message, "end of line");
        break;
    case EndToken:
        TextBufferAppendText(&error->message, "end of script");
        break;
    }
    TextBufferAppendChar(&error->message, '.');
    error->code = ExpectedTokenCode;
    error->range = found->range;
    return false;
}

static bool ExpectedText(Parser* parser, const char* what)
{
    return Expected(parser, what, strlen(what));
}

// The escaped character for the one after a backslash at, or 0 for none.
static char Unescape(const Parser* parser, size_t at)
{
    if (at >= parser->length)
        return '\0';
    switch (parser->script[at]) {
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
        return '\0';
    }
}

static bool ReadString(Parser* parser)
{
    // The opening quote is the start of the token's range, which runs to behind the closing one,
    // while currentString gets only the text between them.
    const size_t begin = parser->position++;
    TextBufferClear(&parser->currentString);
    while (parser->position < parser->length) {
        const size_t at = parser->position;
        const char c = parser->script[at];
        if (c == '"') {
            parser->position = at + 1;
            parser->current = (Token){StringToken, parser->script + begin, 0, {begin, parser->position}};
            return true;
        }
        if (c == '\0')
            return Fail(parser, UnknownTokenCode, (SourceRange){at, at + 1}, "A string can't hold a NUL character.");
        if (c != '\\') {
            TextBufferAppendChar(&parser->currentString, c);
            ++parser->position;
            continue;
        }
        const char escaped = Unescape(parser, at + 1);
        // No accepted escape yields a NUL, so 0 can mean an unknown escape or a backslash that
        // ends the script.
        if (!escaped) {
            // The range covers the backslash and the character after it, cut at the script's end:
            // a backslash at 9 in a script of 10 bytes gives 9 to 10.
            const size_t end = at + 2 < parser->length ? at + 2 : parser->length;
            return Fail(parser, ExpectedTokenCode, (SourceRange){at, end},
                        "Expected an escape of \\\", \\\\, \\n, \\t or \\r in a string but found unknown token.");
        }
        TextBufferAppendChar(&parser->currentString, escaped);
        parser->position += 2;
    }
    return Fail(parser, ExpectedTokenCode, (SourceRange){parser->length, parser->length},
                "Expected '\"' but found end of script.");
}

// Moves to the next token; false with the parser's error on one that cannot
// be read.
static bool Advance(Parser* parser)
{
    const char* script = parser->script;
    // Line breaks are not skipped with the blanks, since the grammar asks for them between the
    // lines of a tell block.
    while (parser->position < parser->length && (script[parser->position] == ' ' || script[parser->position] == '\t'))
        ++parser->position;
    const size_t begin = parser->position;
    if (begin == parser->length) {
        parser->current = (Token){EndToken, script + begin, 0, {begin, begin}};
        return true;
    }

    const char c = script[begin];
    if (c == '\n' || c == '\r') {
        // CR LF counts as one break: at offset 5 its range is 5 to 7.
        const bool crlf = c == '\r' && begin + 1 < parser->length && script[begin + 1] == '\n';
        parser->position += crlf ? 2 : 1;
        parser->current = (Token){LineBreakToken, script + begin, parser->position - begin, {begin, parser->position}};
        return true;
    }
    if (IsWordStart(c)) {
        while (parser->position < parser->length && IsWordPart(script[parser->position]))
            ++parser->position;
        parser->current = (Token){WordToken, script + begin, parser->position - begin, {begin, parser->position}};
        return true;
    }
    if (c == '"')
        return ReadString(parser);
    if (IsSymbol(c)) {
        parser->position = begin + 1;
        parser->current = (Token){SymbolToken, script + begin, 1, {begin, begin + 1}};
        return true;
    }
    // A digit that does not continue a word ends up here as well, as does non-ASCII text outside a
    // string.
    return Fail(parser, UnknownTokenCode, (SourceRange){begin, begin + 1}, "A unknown token can't go here.");
}

// parts is the words and symbols the grammar wants next, separated by
// blanks, as in "with properties {": a part of one symbol character is that
// symbol, any other a keyword.
static bool ExpectParts(Parser* parser, const char* parts)
{
    while (*parts) {
        // The blanks only separate the parts and ask for none in the script: "{ path :" matches
        // {path: too, since tokens are compared.
        const size_t length = strcspn(parts, " ");
        const bool symbol = length == 1 && IsSymbol(parts[0]);
        const Token* current = &parser->current;
        const bool found = symbol ? current->kind == SymbolToken && current->text[0] == parts[0]
                                  : IsKeyword(current, parts, length);
        if (!found) {
            TextBuffer quoted = TEXT_BUFFER_INIT;
            TextBufferAppendChar(&quoted, '"');
            TextBufferAppend(&quoted, parts, length);
            TextBufferAppendChar(&quoted, '"');
            Expected(parser, quoted.data, quoted.length);
            TextBufferRelease(&quoted);
            return false;
        }
        // This also runs after the last part, so on success current is the token behind the whole
        // phrase.
        if (!Advance(parser))
            return false;
        parts += length;
        parts += strspn(parts, " ");
    }
    return true;
}

// The string's token is consumed; its text is moved into text and its range
// handed back in range.
static bool ExpectString(Parser* parser, TextBuffer* text, SourceRange* range)
{
    if (parser->current.kind != StringToken)
        return ExpectedText(parser, "a string");
    *text = parser->currentString;
    // The memory now belongs to text. Without the reset, Advance could write the next string into
    // it, and the parser would release it as well.
    parser->currentString = (TextBuffer)TEXT_BUFFER_INIT;
    if (range)
        *range = parser->current.range;
    return Advance(parser);
}

static bool SkipLineBreaks(Parser* parser)
{
    while (parser->current.kind == LineBreakToken) {
        if (!Advance(parser))
            return false;
    }
    return true;
}

// One line break or more: lines may be left blank.
static bool ExpectLineBreaks(Parser* parser)
{
    if (parser->current.kind != LineBreakToken)
        return ExpectedText(parser, "end of line");
    return SkipLineBreaks(parser);
}

static bool ParseDoShellScript(Parser* parser, AppleScriptStatement* statement)
{
    const size_t begin = parser->current.range.begin;
    SourceRange string = {0, 0};
    if (!ExpectParts(parser, "do shell script") || !ExpectString(parser, &statement->command, &string))
        return false;
    statement->kind = AppleScriptDoShellScript;
    // For do shell script "ls" the range is 0 to 20, closing quote included. Its end comes from
    // ExpectString, as current is already the token after the string.
    statement->range = (SourceRange){begin, string.end};
    return true;
}

static bool ParseMakeLoginItem(Parser* parser, AppleScriptStatement* statement)
{
    const size_t begin = parser->current.range.begin;
    if (!ExpectParts(parser, "make login item at end with properties { path :")
        || !ExpectString(parser, &statement->bundlePath, NULL) || !ExpectParts(parser, ", kind : application"))
        return false;
    // Taken before the brace is matched, because current moves on then. If current is no brace,
    // the match fails and the value goes unused.
    const size_t end = parser->current.range.end;
    if (!ExpectParts(parser, "}"))
        return false;
    statement->kind = AppleScriptMakeLoginItem;
    statement->range = (SourceRange){begin, end};
    return true;
}

static bool IsCurrentString(const Parser* parser, const char* text, size_t length)
{
    // Unlike keywords, strings are compared with their case. TextBufferText gives "" where the
    // buffer has no data yet, as memcmp must not get a null pointer.
    return parser->current.kind == StringToken && parser->currentString.length == length
           && memcmp(TextBufferText(&parser->currentString), text, length) == 0;
}

// Accepts four lines in fixed order: get, if, delete and end if. The name is kept from the if, and
// the statement's range covers only the delete phrase up to its closing quote.
static bool ParseDeleteLoginItem(Parser* parser, AppleScriptStatement* statement)
{
    if (!ExpectParts(parser, "get the name of every login item") || !ExpectLineBreaks(parser)
        || !ExpectParts(parser, "if login item") || !ExpectString(parser, &statement->name, NULL)
        || !ExpectParts(parser, "exists then") || !ExpectLineBreaks(parser))
        return false;

    const size_t begin = parser->current.range.begin;
    if (!ExpectParts(parser, "delete login item"))
        return false;
    const TextBuffer* tested = &statement->name;
    // The comparison has to come before ExpectString moves the string out of currentString. A
    // token that is no string passes by here, so that ExpectString reports it.
    if (parser->current.kind == StringToken && !IsCurrentString(parser, TextBufferText(tested), tested->length))
        return Fail(parser, ExpectedTokenCode, parser->current.range,
                    "Expected the login item that the \"if\" tests but found another one.");
    TextBuffer deleted = TEXT_BUFFER_INIT;
    SourceRange deletedRange = {0, 0};
    const bool deletedRead = ExpectString(parser, &deleted, &deletedRange);
    // Released before the result is looked at, since ExpectString may have moved the string out
    // and then failed on the token after it.
    TextBufferRelease(&deleted);
    if (!deletedRead || !ExpectLineBreaks(parser) || !ExpectParts(parser, "end if"))
        return false;
    statement->kind = AppleScriptDeleteLoginItem;
    statement->range = (SourceRange){begin, deletedRange.end};
    return true;
}

// Only the two login-item scripts: the block names no other application and
// holds nothing else.
static bool ParseTellSystemEvents(Parser* parser, AppleScriptStatement* statement)
{
    static const char systemEvents[] = "System Events";
    if (!ExpectParts(parser, "tell application"))
        return false;
    // The name is checked in place and passed with Advance, as its text is not needed later. The -
    // 1 leaves out the array's NUL.
    if (!IsCurrentString(parser, systemEvents, sizeof systemEvents - 1))
        return ExpectedText(parser, "\"System Events\"");
    if (!Advance(parser) || !ExpectLineBreaks(parser))
        return false;

    bool parsed;
    // This only looks at the word; the chosen function matches it again as the first of its own
    // parts.
    if (IsKeyword(&parser->current, "make", 4))
        parsed = ParseMakeLoginItem(parser, statement);
    else if (IsKeyword(&parser->current, "get", 3))
        parsed = ParseDeleteLoginItem(parser, statement);
    else
        return ExpectedText(parser, "\"make login item\" or \"get the name of every login item\"");
    return parsed && ExpectLineBreaks(parser) && ExpectParts(parser, "end tell");
}

static bool ParseStatement(Parser* parser, AppleScriptStatement* statement)
{
    if (IsKeyword(&parser->current, "do", 2))
        return ParseDoShellScript(parser, statement);
    if (IsKeyword(&parser->current, "tell", 4))
        return ParseTellSystemEvents(parser, statement);
    return ExpectedText(parser, "\"do shell script\" or \"tell\"");
}

bool AppleScriptParse(const char* script, size_t length, AppleScriptStatement* statement, SyntaxError* error)
{
    *statement = (AppleScriptStatement){.kind = AppleScriptDoShellScript, .command = TEXT_BUFFER_INIT};
    *error = (SyntaxError){.message = TEXT_BUFFER_INIT};
    Parser parser = {.script = script, .length = length, .currentString = TEXT_BUFFER_INIT, .error = error};
    // Each step runs only if the one before succeeded, so error describes the first failure. Blank
    // lines may stand around the one statement; a second statement fails with "Expected end of
    // script".
    const bool parsed = Advance(&parser) && SkipLineBreaks(&parser) && ParseStatement(&parser, statement)
                        && SkipLineBreaks(&parser)
                        && (parser.current.kind == EndToken || ExpectedText(&parser, "end of script"));
    // A string that no ExpectString took, such as "System Events", is still held here.
    TextBufferRelease(&parser.currentString);
    if (!parsed)
        AppleScriptReleaseStatement(statement);
    return parsed;
}

void AppleScriptReleaseStatement(AppleScriptStatement* statement)
{
    TextBufferRelease(&statement->command);
}

void AppleScriptReleaseSyntaxError(SyntaxError* error)
{
    TextBufferRelease(&error->message);
}

void AppleScriptDescribeSyntaxError(const SyntaxError* error, TextBuffer* into)
{
    // The script foo gives: 0:3: syntax error: Expected "do shell script" or "tell" but found
    // identifier. (-2741)
    TextBufferAppendFormat(into, "%zu:%zu: syntax error: %s (%d)", error->range.begin, error->range.end,
                           TextBufferText(&error->message), error->code);
}

void AppleScriptShellResultText(const char* shellOutput, size_t length, TextBuffer* into)
{
    // Just one line ending is dropped: of "a\n\n" the first LF stays and becomes a CR below.
    if (length >= 2 && shellOutput[length - 2] == '\r' && shellOutput[length - 1] == '\n')
        length -= 2;
    else if (length > 0 && shellOutput[length - 1] == '\n')
        length -= 1;

    for (size_t i = 0; i < length; ++i) {
        // Skipping the CR lets the LF after it stand for the pair, which then yields one CR. A
        // lone CR is copied as it is.
        if (shellOutput[i] == '\r' && i + 1 < length && shellOutput[i + 1] == '\n')
            ++i;
        TextBufferAppendChar(into, shellOutput[i] == '\n' ? '\r' : shellOutput[i]);
    }
    // The result ends in a line feed even for empty output: "a\r\nb\n" becomes "a\rb\n", and ""
    // becomes "\n".
    TextBufferAppendChar(into, '\n');
}
