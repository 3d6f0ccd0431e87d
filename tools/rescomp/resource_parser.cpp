/*
 * Parses one resource text file into a ResourceSet of strings, dialogs, menus, bitmaps and icons,
 * each tagged with the file's language and the file and line it came from. Run splits the content
 * into lines, decodes each as UTF-8 and hands it to LineTokenizer, which yields words, numbers,
 * quoted texts with escapes resolved, '|' bars and %-conversions, and stops at '#'. FileParser
 * keeps at most one open block (dialog, menu, or bitmap or icon) and routes each line to that
 * block's handler until its 'end', or else to a top-level statement; the language must be set
 * before the first resource. Any error throws ResourceError with the location, and
 * ParseResourceFile adds a file's entries to the set only once the whole file has parsed.
 */
#include "tools/rescomp/resource_parser.h"

#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "tools/rescomp/printf_format.h"
#include "tools/rescomp/style_names.h"
#include "tools/rescomp/utf8.h"

namespace rescomp {
namespace {

// Conversion is a bare word starting with '%', which only a 'format' clause accepts.
enum class TokenKind { Word, Number, Text, Bar, Conversion };

// Each token sets only the field of its own kind; the others keep their defaults.
struct Token {
    TokenKind kind = TokenKind::Word;
    std::string word;      // Word and Conversion
    long long number = 0;  // Number
    std::u32string text;   // Text, escapes resolved
};

bool IsWordStart(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
}
bool IsWordChar(char32_t c) {
    return IsWordStart(c) || (c >= U'0' && c <= U'9');
}
bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}
// Only these characters end a number, so "12abc" is read as one malformed number rather than a
// number followed by a word. '|' and '#' end it, so "0x10|0x20" splits at the bar.
bool IsDelimiter(char32_t c) {
    return IsBlank(c) || c == U'|' || c == U'#';
}

// Used in messages; the text is re-encoded as UTF-8 so the message stays a narrow string.
std::string Quoted(std::u32string_view text) {
    return "'" + EncodeUtf8(text) + "'";
}

// Turns one decoded line into tokens, moving pos forward. `where` is held by reference, so a
// tokenizer must not outlive the parser whose location it reports.
class LineTokenizer {
public:
    LineTokenizer(std::u32string_view line, const SourceLocation& where)
        : line(line), where(where) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        while (true) {
            while (pos < line.size() && IsBlank(line[pos]))
                ++pos;
            // A '#' outside quotes starts a comment to the end of the line; inside a text,
            // ReadText consumes it as an ordinary character.
            if (pos >= line.size() || line[pos] == U'#') break;
            const char32_t c = line[pos];
            if (c == U'"') {
                tokens.push_back(ReadText());
            } else if (c == U'|') {
                ++pos;
                tokens.push_back(Token{TokenKind::Bar, "|", 0, {}});
            } else if (c == U'-' || (c >= U'0' && c <= U'9')) {
                tokens.push_back(ReadNumber());
            } else if (IsWordStart(c)) {
                const std::size_t start = pos;
                while (pos < line.size() && IsWordChar(line[pos]))
                    ++pos;
                tokens.push_back(
                    Token{TokenKind::Word, EncodeUtf8(line.substr(start, pos - start)), 0, {}});
            } else if (c == U'%') {
                // A conversion runs to the next blank and takes any '|' or '#' along with it, so
                // "%d#x" is one token.
                const std::size_t start = pos;
                while (pos < line.size() && !IsBlank(line[pos]))
                    ++pos;
                tokens.push_back(Token{
                    TokenKind::Conversion, EncodeUtf8(line.substr(start, pos - start)), 0, {}});
            } else {
                throw ResourceError(where, "unexpected character " + Quoted(line.substr(pos, 1)) +
                                               " (texts go in double quotes)");
            }
        }
        return tokens;
    }

private:
    // Accepts decimal or 0x/0X hexadecimal with an optional leading '-': "-0x10" gives -16.
    // Out-of-range values make from_chars fail and are reported as malformed.
    Token ReadNumber() {
        const std::size_t start = pos;
        while (pos < line.size() && !IsDelimiter(line[pos]))
            ++pos;
        const std::string digits = EncodeUtf8(line.substr(start, pos - start));
        const bool negative = !digits.empty() && digits[0] == '-';
        std::string_view rest(digits);
        if (negative) rest.remove_prefix(1);
        int base = 10;
        // The size test keeps a bare "0x" in base 10, where it fails as malformed because the 'x'
        // is left unparsed.
        if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
            rest.remove_prefix(2);
            base = 16;
        }
        long long value = 0;
        const auto [end, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
        // An empty rest covers a lone "-".
        if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
            throw ResourceError(where, "malformed number '" + digits + "'");
        return Token{TokenKind::Number, {}, negative ? -value : value, {}};
    }

    Token ReadText() {
        // open is the quote's index, reported 1-based as a column in the error.
        const std::size_t open = pos++;
        Token token{TokenKind::Text, {}, 0, {}};
        while (true) {
            if (pos >= line.size())
                throw ResourceError(where, "text starting at column " + std::to_string(open + 1) +
                                               " has no closing quote");
            const char32_t c = line[pos++];
            if (c == U'"') return token;
            // Raw tabs and other control characters must be written as escapes, so the text is
            // visible in the file.
            if (c < 0x20 || c == 0x7F)
                throw ResourceError(where, "control character in a text; write \\t, \\n or \\r");
            if (c != U'\\') {
                token.text += c;
                continue;
            }
            if (pos >= line.size()) throw ResourceError(where, "text ends in a lone backslash");
            const char32_t e = line[pos++];
            switch (e) {
                case U'n':
                    token.text += U'\n';
                    break;
                case U't':
                    token.text += U'\t';
                    break;
                case U'r':
                    token.text += U'\r';
                    break;
                case U'"':
                    token.text += U'"';
                    break;
                case U'\\':
                    token.text += U'\\';
                    break;
                case U'u':
                    token.text += ReadCodePoint();
                    break;
                default:
                    throw ResourceError(where, "unknown escape \\" + EncodeUtf8({&e, 1}) +
                                                   " (known: \\n \\t \\r \\\" \\\\ \\u{HEX})");
            }
        }
    }

    // \u{HEX}: any scalar value but NUL, for characters that are hard to see or type.
    char32_t ReadCodePoint() {
        const std::size_t close = line.find(U'}', pos);
        if (pos >= line.size() || line[pos] != U'{' || close == std::u32string_view::npos)
            throw ResourceError(where, "\\u takes a hexadecimal code point in braces: \\u{FF08}");
        const std::string hex = EncodeUtf8(line.substr(pos + 1, close - pos - 1));
        unsigned long value = 0;
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        if (hex.empty() || error != std::errc() || end != hex.data() + hex.size() || value == 0 ||
            value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            throw ResourceError(where, "\\u{" + hex + "} is not a valid character");
        // Continues the text after the '}'.
        pos = close + 1;
        return char32_t(value);
    }

    std::u32string_view line;
    const SourceLocation& where;
    std::size_t pos = 0;
};

// Names the language for messages; any value other than English or Japanese reads "neutral".
const char* LanguageName(std::uint16_t language) {
    switch (language) {
        case LanguageEnglish:
            return "en";
        case LanguageJapanese:
            return "ja";
        default:
            return "neutral";
    }
}

// Ids the plug-in maps to the user-interface language: English strings 10000-19999 have
// their Japanese twins at 50000-59999, English dialogs and menus 9100-9199 at 9500-9599.
struct MappedRange {
    int englishFirst;
    int japaneseFirst;
    int count;
};
// English string 10005 has its twin at 50005; English dialog 9120 has its twin at 9520.
constexpr MappedRange StringRange{10000, 50000, 10000};
constexpr MappedRange TemplateRange{9100, 9500, 100};

// An id in the English range needs an English file, and an id in the Japanese range needs a
// Japanese file; ids outside both ranges fit any language. String 10005 in a 'ja' file fails and
// names 50005 as its twin.
void CheckLanguageRange(const char* kind, int id, std::uint16_t language, const MappedRange& range,
                        const SourceLocation& where) {
    const bool inEnglish = id >= range.englishFirst && id < range.englishFirst + range.count;
    const bool inJapanese = id >= range.japaneseFirst && id < range.japaneseFirst + range.count;
    const std::string name = std::string(kind) + " " + std::to_string(id);
    if (inEnglish && language != LanguageEnglish)
        throw ResourceError(where,
                            name +
                                " lies in the English range of mapped ids but the file's "
                                "language is " +
                                LanguageName(language) + "; its Japanese twin is " +
                                std::to_string(id - range.englishFirst + range.japaneseFirst));
    if (inJapanese && language != LanguageJapanese)
        throw ResourceError(where, name +
                                       " lies in the Japanese range of mapped ids but the "
                                       "file's language is " +
                                       LanguageName(language));
}

class FileParser {
public:
    explicit FileParser(const std::string& fileName) { where.file = fileName; }

    ResourceSet Run(std::string_view content) {
        // A UTF-8 byte order mark at the start is dropped.
        if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
        while (!content.empty()) {
            // The line is counted before anything can fail on it, so each error names the right
            // line. A final '\n' ends the content and adds no empty extra line.
            ++where.line;
            const std::size_t newline = content.find('\n');
            std::string_view raw = content.substr(0, newline);
            content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
            // Both LF and CRLF line ends are accepted.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            const std::optional<std::u32string> line = DecodeUtf8(raw);
            if (!line) throw ResourceError(where, "the line is not valid UTF-8");
            // The tokenizer is made and run within one statement, so its reference to `where`
            // stays valid.
            const std::vector<Token> tokens = LineTokenizer(*line, where).Run();
            // Blank lines and comment-only lines yield no tokens and are skipped, even inside a
            // block.
            if (!tokens.empty()) Statement(tokens);
        }
        // A block still open at the end of the file is reported at the line that opened it.
        if (dialog) throw ResourceError(dialog->where, Name() + " has no 'end'");
        if (menu) throw ResourceError(menu->where, Name() + " has no 'end'");
        if (image) throw ResourceError(image->entry.where, Name() + " has no 'end'");
        // Moves the result out, so Run is meant for one call per FileParser.
        return std::move(parsed);
    }

private:
    // An open block takes every line, so a top-level keyword such as 'dialog' inside a dialog
    // reaches DialogStatement and fails there.
    void Statement(const std::vector<Token>& tokens) {
        if (dialog) return DialogStatement(tokens);
        if (menu) return MenuStatement(tokens);
        if (image) return ImageStatement(tokens);
        const Token& first = tokens[0];
        // A line that starts with a number is a string entry, such as 10001 "Open".
        if (first.kind == TokenKind::Number) return StringStatement(tokens);
        if (first.kind != TokenKind::Word)
            throw ResourceError(where,
                                "a line starts with a string id, 'language', 'dialog', "
                                "'menu', 'bitmap' or 'icon'");
        if (first.word == "language") return LanguageStatement(tokens);
        if (first.word == "dialog") {
            DialogEntry entry;
            entry.id = BlockId(tokens, "dialog", TemplateRange);
            // BlockId has already called RequireLanguage, which throws when no language is set, so
            // value_or(0) never supplies the 0.
            entry.language = language.value_or(0);
            entry.where = where;
            dialog = std::move(entry);
            return;
        }
        if (first.word == "menu") {
            MenuEntry entry;
            entry.id = BlockId(tokens, "menu", TemplateRange);
            entry.language = language.value_or(0);
            entry.where = where;
            menu = std::move(entry);
            return;
        }
        if (first.word == "bitmap" || first.word == "icon") {
            // Checked before the arguments, so a file without a language line reports that first.
            // Bitmap and icon ids are not range-checked against the mapped ranges.
            RequireLanguage();
            if (tokens.size() != 2) throw ResourceError(where, "expected: " + first.word + " <id>");
            ImageBlock block;
            block.icon = first.word == "icon";
            block.entry.id = ResourceId(tokens[1], first.word.c_str());
            block.entry.language = *language;
            block.entry.where = where;
            image = std::move(block);
            return;
        }
        if (first.word == "end")
            throw ResourceError(where, "'end' without an open dialog, menu, bitmap or icon");
        throw ResourceError(where, "unknown statement '" + first.word + "'");
    }

    // The language may be given once, and only before any resource; seenResource is set by
    // RequireLanguage.
    void LanguageStatement(const std::vector<Token>& tokens) {
        if (language) throw ResourceError(where, "the file gives its language twice");
        if (seenResource)
            throw ResourceError(where, "'language' must come before the first resource");
        if (tokens.size() != 2 || tokens[1].kind != TokenKind::Word)
            throw ResourceError(where, "expected: language en | ja | neutral");
        if (tokens[1].word == "en") {
            language = LanguageEnglish;
        } else if (tokens[1].word == "ja") {
            language = LanguageJapanese;
        } else if (tokens[1].word == "neutral") {
            language = LanguageNeutral;
        } else {
            throw ResourceError(
                where, "unknown language '" + tokens[1].word + "' (known: en, ja, neutral)");
        }
    }

    void RequireLanguage() {
        if (!language)
            throw ResourceError(where,
                                "the file must start with 'language en', 'language ja' or "
                                "'language neutral'");
        // Marks that a resource has begun, so a later 'language' line fails.
        seenResource = true;
    }

    // The token must be a number from 0 to 65535; `what` names the kind of id in the message.
    int ResourceId(const Token& token, const char* what) const {
        if (token.kind != TokenKind::Number || token.number < 0 || token.number > 0xFFFF)
            throw ResourceError(where, std::string(what) + " id must be a number from 0 to 65535");
        return int(token.number);
    }

    // Checks the language, the line's shape, the id's range and the mapped-range rule, in that
    // order.
    int BlockId(const std::vector<Token>& tokens, const char* kind, const MappedRange& range) {
        RequireLanguage();
        if (tokens.size() != 2)
            throw ResourceError(where, std::string("expected: ") + kind + " <id>");
        const int id = ResourceId(tokens[1], kind);
        CheckLanguageRange(kind, id, *language, range, where);
        return id;
    }

    void StringStatement(const std::vector<Token>& tokens) {
        RequireLanguage();
        StringEntry entry;
        entry.id = ResourceId(tokens[0], "a string");
        entry.language = *language;
        entry.where = where;
        // This runs before the text is read, so a wrongly placed id is reported even when the rest
        // of the line is also wrong.
        CheckLanguageRange("string", entry.id, entry.language, StringRange, where);
        std::size_t i = 1;
        if (i >= tokens.size() || tokens[i].kind != TokenKind::Text)
            throw ResourceError(
                where, "expected a quoted text after string id " + std::to_string(entry.id));
        // Adjacent quoted pieces join, as in C.
        while (i < tokens.size() && tokens[i].kind == TokenKind::Text)
            entry.text += tokens[i++].text;
        // Only a 'format' clause may follow the joined texts.
        if (i < tokens.size()) {
            if (tokens[i].kind != TokenKind::Word || tokens[i].word != "format")
                throw ResourceError(where,
                                    "unexpected text after the string; only 'format ...' "
                                    "may follow it");
            entry.format = FormatClause(tokens, i + 1);
        }
        parsed.strings.push_back(std::move(entry));
    }

    // "format none" gives an empty list; otherwise each token must be a Conversion, and their
    // argument lists are concatenated: "format %s %*d" gives %s %d %d. "format none x" fails in
    // the loop because 'none' is a Word.
    std::vector<std::string> FormatClause(const std::vector<Token>& tokens, std::size_t i) const {
        if (i + 1 == tokens.size() && tokens[i].kind == TokenKind::Word && tokens[i].word == "none")
            return {};
        if (i >= tokens.size())
            throw ResourceError(where,
                                "'format' takes the conversions, e.g. format %s %d, or none");
        std::vector<std::string> conversions;
        for (; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind != TokenKind::Conversion)
                throw ResourceError(where, "'format' takes conversions such as %s or %d");
            std::vector<std::string> one;
            try {
                // t.word was encoded from a line that had already been decoded, so decoding it
                // again succeeds and the optional is dereferenced unchecked.
                one = PrintfConversions(*DecodeUtf8(t.word));
            } catch (const std::invalid_argument& e) {
                throw ResourceError(where, "bad conversion in 'format': " + std::string(e.what()));
            }
            // A token such as "%%" takes no argument and is refused, so each token contributes at
            // least one entry.
            if (one.empty())
                throw ResourceError(where, "'" + t.word + "' in 'format' takes no argument");
            conversions.insert(conversions.end(), one.begin(), one.end());
        }
        return conversions;
    }

    // NAME | NAME | 0x10 from tokens[i] up to the end of the line or the word 'exstyle'.
    std::uint32_t StyleExpression(const std::vector<Token>& tokens, std::size_t& i) const {
        // Terms are OR-ed into value, and expectTerm alternates between a term and a '|':
        // "WS_CHILD | 0x10" gives StyleValue("WS_CHILD") | 0x10. An empty expression or a trailing
        // bar leaves expectTerm true and fails. On return, i is at the end of the line or at
        // 'exstyle'.
        std::uint32_t value = 0;
        bool expectTerm = true;
        for (; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == TokenKind::Word && t.word == "exstyle") break;
            if (!expectTerm) {
                if (t.kind != TokenKind::Bar)
                    throw ResourceError(where, "styles are joined with '|'");
                expectTerm = true;
                continue;
            }
            if (t.kind == TokenKind::Number) {
                // Numbers are taken from 0 to 0xFFFFFFFF.
                if (t.number < 0 || t.number > 0xFFFFFFFFLL)
                    throw ResourceError(where, "a style number must fit 32 bits");
                value |= std::uint32_t(t.number);
            } else if (t.kind == TokenKind::Word) {
                const std::optional<std::uint32_t> named = StyleValue(t.word);
                if (!named) throw ResourceError(where, "unknown style name '" + t.word + "'");
                value |= *named;
            } else {
                throw ResourceError(where, "expected a style name or number");
            }
            expectTerm = false;
        }
        if (expectTerm) throw ResourceError(where, "a style is missing");
        return value;
    }

    // x and y may be -32768 to 32767, width and height 0 to 32767: "-5 -5 0 10" is valid.
    Rect ReadRect(const std::vector<Token>& tokens, std::size_t first) const {
        if (first + 4 > tokens.size())
            throw ResourceError(where, "a rectangle takes four numbers: x y width height");
        int values[4] = {};
        for (int k = 0; k < 4; ++k) {
            const Token& t = tokens[first + std::size_t(k)];
            const long long lowest = k < 2 ? -32768 : 0;
            if (t.kind != TokenKind::Number || t.number < lowest || t.number > 32767)
                throw ResourceError(where,
                                    "a rectangle takes four numbers: x y width height "
                                    "(width and height not negative)");
            values[k] = int(t.number);
        }
        return Rect{values[0], values[1], values[2], values[3]};
    }

    // Needs an open block: it names the dialog, else the menu, else the image.
    std::string Name() const {
        if (dialog) return "dialog " + std::to_string(dialog->id);
        if (menu) return "menu " + std::to_string(menu->id);
        return (image->icon ? "icon " : "bitmap ") + std::to_string(image->entry.id);
    }

    // Throws when the property was already given in this block; otherwise records it.
    void SetOnce(bool& seen, const char* property) const {
        if (seen) throw ResourceError(where, Name() + " gives '" + property + "' twice");
        seen = true;
    }

    // 'end' needs 'style' and 'rect'; font, title and exstyle may be left out.
    void DialogStatement(const std::vector<Token>& tokens) {
        const Token& first = tokens[0];
        const std::string keyword = first.kind == TokenKind::Word ? first.word : "";
        if (keyword == "end") {
            if (tokens.size() != 1) throw ResourceError(where, "'end' stands alone");
            if (!seen.style) throw ResourceError(dialog->where, Name() + " has no 'style'");
            if (!seen.rect) throw ResourceError(dialog->where, Name() + " has no 'rect'");
            parsed.dialogs.push_back(std::move(*dialog));
            dialog.reset();
            // seen is cleared so the next dialog starts with no properties recorded.
            seen = {};
            return;
        }
        std::size_t i = 1;
        if (keyword == "style" || keyword == "exstyle") {
            // The duplicate check comes before parsing, so a second 'style' line fails even if its
            // expression is also bad.
            SetOnce(keyword == "style" ? seen.style : seen.exStyle, keyword.c_str());
            const std::uint32_t value = StyleExpression(tokens, i);
            // A style line's expression stops at the word 'exstyle'; the dialog takes its exstyle
            // on a line of its own, so any leftover token is that word.
            if (i != tokens.size()) throw ResourceError(where, "unexpected 'exstyle' here");
            (keyword == "style" ? dialog->style : dialog->exStyle) = value;
        } else if (keyword == "font") {
            SetOnce(seen.font, "font");
            // The font line needs a quoted name and a point size from 1 to 96.
            if (tokens.size() != 3 || tokens[1].kind != TokenKind::Text ||
                tokens[2].kind != TokenKind::Number || tokens[2].number < 1 ||
                tokens[2].number > 96)
                throw ResourceError(where, "expected: font \"<name>\" <points 1-96>");
            dialog->fontName = tokens[1].text;
            dialog->pointSize = int(tokens[2].number);
        } else if (keyword == "title") {
            SetOnce(seen.title, "title");
            if (tokens.size() != 2 || tokens[1].kind != TokenKind::Text)
                throw ResourceError(where, "expected: title \"<text>\"");
            dialog->title = tokens[1].text;
        } else if (keyword == "rect") {
            SetOnce(seen.rect, "rect");
            if (tokens.size() != 5)
                throw ResourceError(where, "expected: rect <x> <y> <width> <height>");
            dialog->rect = ReadRect(tokens, 1);
        } else if (keyword == "control") {
            dialog->controls.push_back(Control(tokens));
        } else {
            throw ResourceError(where,
                                "unknown dialog line; expected style, exstyle, font, "
                                "title, rect, control or end");
        }
    }

    // control <class> <id> <x> <y> <width> <height> "<text>" <style> [exstyle <style>]
    ControlEntry Control(const std::vector<Token>& tokens) const {
        const char* usage =
            "expected: control <class> <id> <x> <y> <width> <height> \"<text>\" <style> "
            "[exstyle <style>]";
        // Nine tokens is the least: keyword, class, id, four rectangle numbers, text and one style
        // term.
        if (tokens.size() < 9) throw ResourceError(where, usage);
        ControlEntry control;
        // The class may be a bare word or a non-empty quoted text.
        if (tokens[1].kind == TokenKind::Word) {
            control.className = *DecodeUtf8(tokens[1].word);
        } else if (tokens[1].kind == TokenKind::Text && !tokens[1].text.empty()) {
            control.className = tokens[1].text;
        } else {
            throw ResourceError(where, usage);
        }
        // Ids from -1 to 65535 are accepted.
        if (tokens[2].kind != TokenKind::Number || tokens[2].number < -1 ||
            tokens[2].number > 0xFFFF)
            throw ResourceError(where, "a control id must be a number from -1 to 65535");
        control.id = int(tokens[2].number);
        control.rect = ReadRect(tokens, 3);
        if (tokens[7].kind != TokenKind::Text) throw ResourceError(where, usage);
        control.text = tokens[7].text;
        std::size_t i = 8;
        control.style = StyleExpression(tokens, i);
        // When the style expression stopped early, it stopped at 'exstyle', which this step skips.
        if (i < tokens.size()) {
            ++i;  // exstyle
            control.exStyle = StyleExpression(tokens, i);
            // A second 'exstyle' stops the second expression early and leaves tokens unread.
            if (i != tokens.size()) throw ResourceError(where, "'exstyle' given twice");
        }
        return control;
    }

    void MenuStatement(const std::vector<Token>& tokens) {
        const Token& first = tokens[0];
        const std::string keyword = first.kind == TokenKind::Word ? first.word : "";
        // Resolved before dispatch: the children of the innermost open popup, else the menu's top
        // level. Only 'item' and 'separator' use it, and neither changes popups, so the reference
        // stays valid.
        std::vector<MenuItemEntry>& items = popups.empty() ? menu->items : popups.back().children;
        if (keyword == "end") {
            if (tokens.size() != 1) throw ResourceError(where, "'end' stands alone");
            // With no popup open, 'end' closes the menu itself, which must have at least one item.
            if (popups.empty()) {
                if (menu->items.empty()) throw ResourceError(menu->where, Name() + " is empty");
                parsed.menus.push_back(std::move(*menu));
                menu.reset();
            } else {
                // The popup is moved off the stack first, so the parent chosen next is the new
                // innermost popup or the menu.
                MenuItemEntry popup = std::move(popups.back());
                popups.pop_back();
                if (popup.children.empty())
                    throw ResourceError(where, "popup " + Quoted(popup.text) + " is empty");
                (popups.empty() ? menu->items : popups.back().children).push_back(std::move(popup));
            }
        } else if (keyword == "item") {
            MenuItemEntry item;
            if (tokens.size() < 3 || tokens[2].kind != TokenKind::Text)
                throw ResourceError(where, "expected: item <id> \"<text>\" [checked] [grayed]");
            item.id = ResourceId(tokens[1], "a menu item");
            item.text = tokens[2].text;
            for (std::size_t i = 3; i < tokens.size(); ++i) {
                const Token& t = tokens[i];
                if (t.kind == TokenKind::Word && t.word == "checked") {
                    item.checked = true;
                } else if (t.kind == TokenKind::Word && t.word == "grayed") {
                    item.grayed = true;
                } else {
                    throw ResourceError(where, "a menu item takes only 'checked' and 'grayed'");
                }
            }
            items.push_back(std::move(item));
        } else if (keyword == "separator") {
            if (tokens.size() != 1) throw ResourceError(where, "'separator' stands alone");
            // A separator has id 0, no text and no children.
            items.push_back(MenuItemEntry{MenuItemKind::Separator, 0, {}, false, false, {}});
        } else if (keyword == "popup") {
            if (tokens.size() != 2 || tokens[1].kind != TokenKind::Text)
                throw ResourceError(where, "expected: popup \"<text>\"");
            // The popup goes onto the stack, and later lines fill its children until its own
            // 'end'.
            popups.push_back(
                MenuItemEntry{MenuItemKind::Popup, 0, tokens[1].text, false, false, {}});
        } else {
            throw ResourceError(where, "unknown menu line; expected item, separator, popup or end");
        }
    }

    // size <width> <height>, then the palette (color "<c>" 0xRRGGBB | transparent), then one
    // row "<pixels>" per line of the picture, one palette character per pixel.
    void ImageStatement(const std::vector<Token>& tokens) {
        const Token& first = tokens[0];
        const std::string keyword = first.kind == TokenKind::Word ? first.word : "";
        // A reference into the open block. 'end' moves the entry out and resets image, and nothing
        // uses the reference after that.
        ImageEntry& entry = image->entry;
        if (keyword == "end") {
            if (tokens.size() != 1) throw ResourceError(where, "'end' stands alone");
            // A width of 0 means no 'size' yet, since 'size' requires at least 1.
            if (!entry.width) throw ResourceError(entry.where, Name() + " has no 'size'");
            if (int(image->rows) != entry.height)
                throw ResourceError(where, Name() + " has " + std::to_string(image->rows) +
                                               " rows but its size says " +
                                               std::to_string(entry.height));
            // Every icon pixel added a mask byte, but the mask is dropped when no pixel is
            // transparent; bitmaps never fill it.
            if (!image->anyTransparent) entry.mask.clear();
            (image->icon ? parsed.icons : parsed.bitmaps).push_back(std::move(entry));
            image.reset();
        } else if (keyword == "size") {
            if (entry.width) throw ResourceError(where, Name() + " gives 'size' twice");
            if (tokens.size() != 3 || tokens[1].kind != TokenKind::Number ||
                tokens[2].kind != TokenKind::Number || tokens[1].number < 1 ||
                tokens[1].number > MaxImageSide || tokens[2].number < 1 ||
                tokens[2].number > MaxImageSide)
                throw ResourceError(where, "expected: size <width> <height>, each 1 to " +
                                               std::to_string(MaxImageSide));
            entry.width = int(tokens[1].number);
            entry.height = int(tokens[2].number);
        } else if (keyword == "color") {
            // The key must be exactly one character, the one the rows use for this colour.
            if (tokens.size() != 3 || tokens[1].kind != TokenKind::Text ||
                tokens[1].text.size() != 1)
                throw ResourceError(where,
                                    "expected: color \"<one character>\" 0xRRGGBB | transparent");
            const char32_t key = tokens[1].text[0];
            // Each key may be defined once per image.
            if (image->palette.count(key))
                throw ResourceError(where, "colour " + Quoted(tokens[1].text) + " of " + Name() +
                                               " is defined twice");
            const Token& value = tokens[2];
            if (value.kind == TokenKind::Word && value.word == "transparent") {
                if (!image->icon) throw ResourceError(where, "only icons have transparent pixels");
                image->palette[key] = std::nullopt;
            } else if (value.kind == TokenKind::Number && value.number >= 0 &&
                       value.number <= 0xFFFFFF) {
                // Written as 0xRRGGBB; stored as Windows keeps colours, red in the low byte.
                const auto rgb = std::uint32_t(value.number);
                // 0x112233 is stored as 0x332211.
                image->palette[key] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
            } else {
                throw ResourceError(where, "a colour is 0xRRGGBB or 'transparent'");
            }
        } else if (keyword == "row") {
            // 'size' must come first so each row's width can be checked. Colours are looked up
            // when a row is read, so a colour must be defined before the rows that use it.
            if (!entry.width) throw ResourceError(where, "'size' must come before the rows");
            if (tokens.size() != 2 || tokens[1].kind != TokenKind::Text)
                throw ResourceError(where, "expected: row \"<pixels>\"");
            const std::u32string& row = tokens[1].text;
            if (int(row.size()) != entry.width)
                throw ResourceError(where, "the row has " + std::to_string(row.size()) +
                                               " pixels but " + Name() + " is " +
                                               std::to_string(entry.width) + " wide");
            // A row beyond the declared height is refused before any of its pixels are added.
            if (int(image->rows) == entry.height)
                throw ResourceError(where, Name() + " has more rows than its size says");
            for (char32_t c : row) {
                const auto found = image->palette.find(c);
                if (found == image->palette.end())
                    throw ResourceError(
                        where, "pixel " + Quoted({&c, 1}) + " is not in the colours of " + Name());
                // A transparent pixel stores colour 0 with mask 1, and an opaque icon pixel gets
                // mask 0. Pixels are appended row by row, top row first.
                entry.pixels.push_back(found->second.value_or(0));
                if (image->icon) entry.mask.push_back(found->second ? 0 : 1);
                if (!found->second) image->anyTransparent = true;
            }
            ++image->rows;
        } else {
            throw ResourceError(where, "unknown " + std::string(image->icon ? "icon" : "bitmap") +
                                           " line; expected size, color, row or end");
        }
    }

    // The largest width or height 'size' accepts.
    static constexpr int MaxImageSide = 1024;

    // Parse state of an open bitmap or icon: its palette, the rows read so far and whether any
    // pixel was transparent.
    struct ImageBlock {
        bool icon = false;
        ImageEntry entry;
        std::map<char32_t, std::optional<std::uint32_t>> palette;  // unset = transparent
        std::size_t rows = 0;
        bool anyTransparent = false;
    };

    // Which one-time dialog lines have appeared; only DialogStatement reads or clears it.
    struct SeenProperties {
        bool style = false;
        bool exStyle = false;
        bool font = false;
        bool title = false;
        bool rect = false;
    };

    SourceLocation where;
    std::optional<std::uint16_t> language;
    // Set by the first resource, after which 'language' is refused.
    bool seenResource = false;
    std::optional<DialogEntry> dialog;  // open dialog block
    SeenProperties seen;
    std::optional<MenuEntry> menu;      // open menu block
    std::vector<MenuItemEntry> popups;  // open popups of the menu, innermost last
    std::optional<ImageBlock> image;    // open bitmap or icon block
    ResourceSet parsed;
};

}  // namespace

// The file is parsed into a fresh set first, so a file with an error adds nothing to `set`.
// Entries are appended in file order, after those of earlier files.
void ParseResourceFile(std::string_view content, const std::string& fileName, ResourceSet& set) {
    ResourceSet parsed = FileParser(fileName).Run(content);
    for (StringEntry& s : parsed.strings)
        set.strings.push_back(std::move(s));
    for (DialogEntry& d : parsed.dialogs)
        set.dialogs.push_back(std::move(d));
    for (MenuEntry& m : parsed.menus)
        set.menus.push_back(std::move(m));
    for (ImageEntry& b : parsed.bitmaps)
        set.bitmaps.push_back(std::move(b));
    for (ImageEntry& i : parsed.icons)
        set.icons.push_back(std::move(i));
}

}  // namespace rescomp
