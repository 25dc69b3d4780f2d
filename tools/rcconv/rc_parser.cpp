// rc_parser.cpp: the resource script reader: a line preprocessor that yields tokens with their
// file and line, then a recursive-descent parser of the resource statements.
// [SECTION] text conversion, [SECTION] preprocessor and lexer, [SECTION] expressions,
// [SECTION] resource statements.
#include "rc_parser.h"

#include "ico_reader.h"
#include "win32_names.h"

#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace rcconv {

namespace {

// An error already worded as "file:line: error: ...".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ends the whole run, because nothing between here and ParseScriptFile swallows the exception.
// Being [[noreturn]], it lets functions such as Unary and NameValue end in a Fail with no return
// value after it.
[[noreturn]] void Fail(const SourceLocation& where, const std::string& message) {
    throw ScriptError(where.file + ":" + std::to_string(where.line) + ": error: " + message);
}

// Changes only a to z, whatever the locale, so keywords, class names and resource names compare
// the same on every build machine.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Bytes 0xA1 to 0xDF fall between the two ranges because they are single-byte katakana, which take
// no trail byte.
bool IsCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// ---- [SECTION] text conversion ----

bool Iconv(const char* to, const char* from, const std::string& text, std::string& out) {
    // The descriptor is opened and closed within each call, so no conversion state carries over
    // from one string to the next. An encoding that iconv does not know ends here with false.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string input = text;
    char* in = input.data();
    size_t inLeft = input.size();
    // Four output bytes for each input byte are enough both ways: a one-byte katakana grows to
    // three bytes of UTF-8, and UTF-8 does not grow on its way to code page 932. One iconv call
    // can therefore take the whole text.
    std::string result(text.size() * 4 + 4, '\0');
    char* outPtr = result.data();
    size_t outLeft = result.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // An invalid or cut-off sequence gives -1. The caller's out is assigned only after this test,
    // so a failed conversion leaves it as it was.
    if (done == static_cast<size_t>(-1) || inLeft != 0) return false;
    // outLeft counts the unused bytes at the end of the buffer, so the difference is the length
    // really written.
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

} // namespace

bool ConvertToCp932(const std::string& text, int codePage, std::string& out) {
    if (codePage == 65001) return Iconv("CP932", "UTF-8", text, out);
    if (codePage == 932) {
        // Text already in code page 932 is converted to UTF-8 just to prove it is valid. The
        // result is thrown away and the source bytes are passed on unchanged.
        std::string ignored;
        if (!Iconv("UTF-8", "CP932", text, ignored)) return false;
        out = text;
        return true;
    }
    return false;
}

namespace {

// ---- [SECTION] preprocessor and lexer ----

enum class TokenKind { Identifier, Number, String, Punct, End };

// A string carries two forms: text for what the program shows and raw for file names, resource
// names and class names. A token from a #define body keeps the location of the #define, not of the
// place that uses the name.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // identifier, punctuation, or a string's code page 932 bytes
    std::string raw;   // a string's bytes as the source has them (file names)
    int64_t value = 0; // numbers
    SourceLocation where;
};

// The body is split into tokens when the #define is read, but names inside it are looked up only
// when NameValue evaluates it. A body may thus mention a name that is defined further down.
struct Define {
    std::vector<Token> tokens;
    SourceLocation where;
};

// One open #ifdef, #ifndef or skipped #if. The entries form a stack, with the innermost last.
struct Conditional {
    // Whether the text around the conditional was being read. #else needs it, so that it cannot
    // switch on a branch inside a skipped region.
    bool parentActive;
    // Already combined with parentActive, so the innermost entry alone decides whether a line is
    // read.
    bool active;
    bool seenElse;
    SourceLocation where;
};

// Reads the script and, recursively, its includes into one token list. Macros are not expanded
// here: identifiers go into the list as they stand, and Parser looks them up in Defines() after
// all files are read, so it sees the table as it is at the end.
class Preprocessor {
  public:
    Preprocessor(const ParseOptions& options, Script& script) : options_(options), script_(script) {
        // Predefined so that headers and scripts can test for the resource compiler with #ifdef
        // RC_INVOKED.
        defines_["RC_INVOKED"] = Define{{Token{TokenKind::Number, "1", "", 1, {}}}, {}};
    }

    // includer is the location of the #include, or null for the script itself. The conditional
    // stack, the macros and the token list are shared by all files; the code page and comment
    // state belong to one file.
    void ProcessFile(const std::string& path, bool headerOnly, const SourceLocation* includer) {
        // The script enters at depth 0 and its includes at 1 to 15, so the sixteenth level is
        // refused. includer can be dereferenced without a test because a depth above zero means
        // that Include made the call.
        if (depth_ >= 16)
            Fail(*includer, "#include nested too deeply (is a file including itself?)");
        // Binary mode keeps the bytes as they are, which the multibyte text handling below relies
        // on.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            if (includer) Fail(*includer, "cannot open '" + path + "'");
            throw ScriptError(path + ": error: cannot open the script");
        }
        // Recorded only after the file has opened. A file included twice is listed twice.
        script_.dependencies.push_back(path);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        ++depth_;
        FileState state;
        state.path = path;
        state.headerOnly = headerOnly;
        // Marks where this file's own conditionals begin. Entries below the mark were opened by
        // the including files and are still open quite properly when this file ends.
        const size_t conditionalsAtStart = conditionals_.size();
        std::istringstream lines(content);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            // getline leaves the '\r' of a CRLF ending in place. Lex does not count it as white
            // space and would stop with byte 0x0D.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A directive continues over lines ending in a backslash.
            int firstLine = number;
            // Only directives are joined; other lines stand alone, whatever they end in. Inside a
            // block comment nothing is joined, because a '#' there is not a directive.
            while (!state.inComment && !line.empty() && line.back() == '\\' && IsDirective(line)) {
                std::string next;
                if (!std::getline(lines, next)) break;
                ++number;
                if (!next.empty() && next.back() == '\r') next.pop_back();
                // The backslash goes and the next line is appended directly, with no space added:
                // "#define A 1 |\" followed by "2" becomes "#define A 1 |2". Errors in the joined
                // text are reported at firstLine.
                line.pop_back();
                line += next;
            }
            const SourceLocation where{path, firstLine};
            // Comments go first, even in skipped regions and header-only files, so that a
            // directive inside a comment is not obeyed and a comment that spans lines is followed
            // to its end.
            ProcessLine(StripComments(line, state, where), state, where);
        }
        if (conditionals_.size() > conditionalsAtStart)
            Fail(conditionals_.back().where, "#if without #endif");
        if (state.inComment) Fail({path, number}, "comment not closed at the end of the file");
        --depth_;
    }

    // Call once, after ProcessFile, since the list is moved out. The End token added here is what
    // Parser relies on to stop, and it takes the location of the last line processed, so errors
    // about a missing END point at the end of the script.
    std::vector<Token> TakeTokens() {
        Token end;
        end.kind = TokenKind::End;
        end.text = "end of file";
        end.where = lastWhere_;
        tokens_.push_back(end);
        return std::move(tokens_);
    }

    const std::map<std::string, Define>& Defines() const { return defines_; }
    bool Win32NamesIncluded() const { return win32Names_; }

  private:
    struct FileState {
        std::string path;
        // Directives are obeyed but all other lines are dropped, so C declarations in a header do
        // not reach the parser.
        bool headerOnly = false;
        bool inComment = false;
        int codePage = 0; // 0 until a #pragma code_page
    };

    static bool IsDirective(const std::string& line) {
        const size_t first = line.find_first_not_of(" \t");
        return first != std::string::npos && line[first] == '#';
    }

    // The top entry is enough, because its active flag already takes the enclosing conditionals
    // into account.
    bool Active() const { return conditionals_.empty() || conditionals_.back().active; }

    // Removes /* */ and // comments, keeping string literals intact. In code page 932 a trail
    // byte may be '\\' or '"', so a lead byte always takes the next byte with it.
    static std::string StripComments(const std::string& line, FileState& state,
                                     const SourceLocation&) {
        std::string out;
        // Starts false on each line, in keeping with LexString, which refuses a string that is not
        // closed on its line.
        bool inString = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (state.inComment) {
                if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                    state.inComment = false;
                    ++i;
                    out += ' ';
                }
                continue;
            }
            if (inString) {
                out += c;
                // UTF-8 needs no such care, because the bytes of its multibyte characters are all
                // 0x80 or above and cannot be mistaken for a quote or a backslash.
                if (state.codePage == 932 && IsCp932Lead(static_cast<unsigned char>(c)) &&
                    i + 1 < line.size()) {
                    out += line[++i];
                } else if (c == '\\' && i + 1 < line.size()) {
                    // The escaped character is copied along with its backslash, so \" does not end
                    // the string here.
                    out += line[++i];
                } else if (c == '"') {
                    // A doubled "" closes the string and opens it again at once, which copies both
                    // quotes and leaves the state right for the text after them.
                    inString = false;
                }
                continue;
            }
            if (c == '"') inString = true;
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                state.inComment = true;
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
            out += c;
        }
        return out;
    }

    // Takes a line with its comments already removed. The location is noted even for blank and
    // skipped lines, since TakeTokens uses the last one for the End token.
    void ProcessLine(const std::string& line, FileState& state, const SourceLocation& where) {
        lastWhere_ = where;
        // Directives are handled before the Active test, because a skipped region can end only if
        // its #else and #endif are seen.
        if (IsDirective(line)) {
            Directive(line.substr(line.find('#') + 1), state, where);
            return;
        }
        if (!Active() || state.headerOnly) return;
        Lex(line, state, where, tokens_);
    }

    static std::string Trim(const std::string& s) {
        const size_t a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return "";
        const size_t b = s.find_last_not_of(" \t");
        return s.substr(a, b - a + 1);
    }

    // Cuts the leading run of letters, digits and underscores off rest and leaves the remainder
    // trimmed: "ifdef FOO" returns "ifdef" and leaves "FOO". Returns an empty word if rest starts
    // with any other character.
    static std::string TakeWord(std::string& rest) {
        rest = Trim(rest);
        size_t n = 0;
        while (n < rest.size() &&
               (std::isalnum(static_cast<unsigned char>(rest[n])) || rest[n] == '_'))
            ++n;
        std::string word = rest.substr(0, n);
        rest = Trim(rest.substr(n));
        return word;
    }

    // Handles the conditional directives first, in active and skipped text alike, to keep the
    // stack in step. The others act only in active text.
    void Directive(std::string rest, FileState& state, const SourceLocation& where) {
        const std::string name = TakeWord(rest);
        if (name == "ifdef" || name == "ifndef") {
            const std::string macro = TakeWord(rest);
            if (macro.empty()) Fail(where, "#" + name + " needs a name");
            const bool defined = defines_.count(macro) != 0;
            const bool active = Active() && (name == "ifdef" ? defined : !defined);
            conditionals_.push_back({Active(), active, false, where});
            return;
        }
        if (name == "if" || name == "elif") {
            if (!Active() && name == "if") {
                // A skipped #if is not evaluated, but it must be on the stack so that its #endif
                // does not close the outer conditional. With parentActive false, its #else stays
                // inactive too.
                conditionals_.push_back({false, false, false, where});
                return;
            }
            Fail(where, "#" + name + " is not supported; use #ifdef or #ifndef");
        }
        if (name == "else") {
            if (conditionals_.empty()) Fail(where, "#else without #if");
            Conditional& top = conditionals_.back();
            if (top.seenElse) Fail(where, "second #else for the same #if");
            top.seenElse = true;
            // Flips the branch only where the surrounding text is active: after an #ifdef that
            // failed in active text, true && !false switches reading on, while in a skipped region
            // the result stays false.
            top.active = top.parentActive && !top.active;
            return;
        }
        if (name == "endif") {
            if (conditionals_.empty()) Fail(where, "#endif without #if");
            conditionals_.pop_back();
            return;
        }
        // From here on a skipped region ignores the directive entirely, so an unknown or faulty
        // one there is no error.
        if (!Active()) return;
        if (name == "include") {
            Include(rest, where);
        } else if (name == "define") {
            DefineMacro(rest, state, where);
        } else if (name == "undef") {
            defines_.erase(TakeWord(rest));
        } else if (name == "pragma") {
            Pragma(rest, state, where);
        } else if (name == "error") {
            Fail(where, "#error " + rest);
        } else if (name.empty() && Trim(rest).empty()) {
            // A lone '#' is a null directive.
        } else {
            Fail(where, "unknown directive #" + name);
        }
    }

    void Include(const std::string& rest, const SourceLocation& where) {
        const std::string operand = Trim(rest);
        if (operand.size() >= 2 && operand.front() == '<' && operand.back() == '>') {
            const std::string header = operand.substr(1, operand.size() - 2);
            if (header == "windows.h" || header == "winresrc.h" || header == "winuser.h") {
                // The Win32 headers are not opened. Including one only allows the names that
                // LookupWin32Name knows, which NameValue refuses until then.
                win32Names_ = true;
                return;
            }
            Fail(where, "cannot include <" + header +
                            ">: only <windows.h>, <winresrc.h> and <winuser.h> are known");
        }
        if (operand.size() < 2 || operand.front() != '"' || operand.back() != '"')
            Fail(where, "#include needs \"file\" or <file>");
        const std::string name = operand.substr(1, operand.size() - 2);
        // where.file is the file that holds the #include, so a quoted name is tried beside that
        // file before the -I directories.
        const std::string found = FindFile(name, where.file, options_);
        if (found.empty()) Fail(where, "cannot find include file '" + name + "'");
        const std::string extension = std::filesystem::path(found).extension().string();
        // The extension decides whether the text of a file counts. The comparison is
        // case-sensitive, so only these lower-case spellings give a header-only file; anything
        // else is read as part of the script.
        const bool headerOnly = extension == ".h" || extension == ".hpp" || extension == ".c";
        ProcessFile(found, headerOnly, &where);
    }

    void DefineMacro(const std::string& rest, FileState& state, const SourceLocation& where) {
        std::string body = Trim(rest);
        size_t n = 0;
        while (n < body.size() &&
               (std::isalnum(static_cast<unsigned char>(body[n])) || body[n] == '_'))
            ++n;
        const std::string macro = body.substr(0, n);
        if (macro.empty() || std::isdigit(static_cast<unsigned char>(macro[0])))
            Fail(where, "#define needs a name");
        // Only a '(' directly after the name makes a macro function-like. "#define A (1)" has a
        // space before it and is an ordinary definition.
        if (n < body.size() && body[n] == '(')
            Fail(where, "function-like macro '" + macro + "' is not supported");
        Define define;
        define.where = where;
        // The body is split now, under this file's present code page, so a character that Lex
        // rejects is an error even if the macro is never used. An empty body is kept: it serves
        // #ifdef, but NameValue refuses it as a number.
        Lex(body.substr(n), state, where, define.tokens);
        // A later definition of the same name replaces the earlier one without complaint.
        defines_[macro] = std::move(define);
    }

    static void Pragma(const std::string& rest, FileState& state, const SourceLocation& where) {
        std::string text = Trim(rest);
        std::string word = TakeWord(text);
        // Accepted but without effect: a header included again is processed again, and its
        // #defines simply replace themselves. An include cycle is cut off by the depth limit in
        // ProcessFile.
        if (word == "once") return;
        if (word != "code_page") Fail(where, "unknown #pragma " + word);
        if (text.size() < 2 || text.front() != '(' || text.back() != ')')
            Fail(where, "#pragma code_page needs (number)");
        // The value is compared as text, so only these exact spellings pass. DEFAULT returns to
        // the starting state, in which strings must be ASCII.
        const std::string value = Trim(text.substr(1, text.size() - 2));
        if (value == "65001")
            state.codePage = 65001;
        else if (value == "932")
            state.codePage = 932;
        else if (value == "DEFAULT")
            state.codePage = 0;
        else
            Fail(where, "code page " + value + " is not supported; use 65001 (UTF-8) or 932");
    }

    // Appends the tokens of one comment-free line to out, which is the script's list for ordinary
    // lines and a macro's body for a #define.
    static void Lex(const std::string& line, const FileState& state, const SourceLocation& where,
                    std::vector<Token>& out) {
        size_t i = 0;
        while (i < line.size()) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++i;
                continue;
            }
            Token token;
            token.where = where;
            const bool wide = (c == 'L' || c == 'l') && i + 1 < line.size() && line[i + 1] == '"';
            if (c == '"' || wide) {
                // The L prefix is accepted and skipped, so that LexString starts at the quote.
                // L"x" and "x" give the same token.
                i += wide ? 1 : 0;
                token.kind = TokenKind::String;
                token.raw = LexString(line, i, state, where);
                token.text = ConvertText(token.raw, state.codePage, where);
            } else if (std::isalpha(c) || c == '_') {
                size_t n = i;
                while (n < line.size() &&
                       (std::isalnum(static_cast<unsigned char>(line[n])) || line[n] == '_'))
                    ++n;
                token.kind = TokenKind::Identifier;
                token.text = line.substr(i, n - i);
                i = n;
            } else if (std::isdigit(c)) {
                // A number has no sign of its own: -1 becomes the punctuation '-' and the number
                // 1, and Unary puts them together.
                token.kind = TokenKind::Number;
                token.value = LexNumber(line, i, where);
                token.text = "number";
            } else if (std::string(",|&()-+~{}*/").find(static_cast<char>(c)) !=
                       std::string::npos) {
                // '*' and '/' are split off as tokens though no expression accepts them. A header
                // may therefore define a macro that uses them, and the error comes only if the
                // script needs its value.
                token.kind = TokenKind::Punct;
                token.text = std::string(1, static_cast<char>(c));
                ++i;
            } else {
                // The longest form, "byte 0xFF" with its terminator, takes 10 of the 16 bytes.
                // Bytes that cannot be printed are shown in hexadecimal to keep the message
                // readable.
                char shown[16];
                std::snprintf(shown, sizeof shown, c >= 0x20 && c < 0x7F ? "'%c'" : "byte 0x%02X",
                              c);
                Fail(where, std::string("unexpected character ") + shown);
            }
            out.push_back(std::move(token));
        }
    }

    // Expects i at the opening quote and leaves it just past the closing one. The result holds the
    // source's own bytes with the escapes resolved; ConvertText changes the code page afterwards.
    static std::string LexString(const std::string& line, size_t& i, const FileState& state,
                                 const SourceLocation& where) {
        std::string bytes;
        ++i; // the opening quote
        while (true) {
            if (i >= line.size()) Fail(where, "string not closed on its line");
            const unsigned char c = static_cast<unsigned char>(line[i]);
            // The pair is copied whole, because a trail byte can equal a quote or a backslash:
            // 0x83 0x5C is one katakana character whose second byte is the code of '\\'.
            if (state.codePage == 932 && IsCp932Lead(c) && i + 1 < line.size()) {
                bytes += line.substr(i, 2);
                i += 2;
                continue;
            }
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') { // "" stands for one quote
                    bytes += '"';
                    i += 2;
                    continue;
                }
                ++i;
                return bytes;
            }
            if (c == '\\') {
                if (i + 1 >= line.size()) Fail(where, "string not closed on its line");
                const char e = line[i + 1];
                // Only these escapes exist, and any other is an error instead of being kept as
                // written. File names follow the same rule: "res\icon.ico" fails at \i and must be
                // written "res\\icon.ico" or with a forward slash.
                switch (e) {
                case 'n':
                    bytes += '\n';
                    break;
                case 't':
                    bytes += '\t';
                    break;
                case 'r':
                    bytes += '\r';
                    break;
                case 'a':
                    bytes += '\a';
                    break;
                case '\\':
                    bytes += '\\';
                    break;
                case '"':
                    bytes += '"';
                    break;
                default:
                    Fail(where, std::string("unknown escape \\") + e + " in a string");
                }
                i += 2;
                continue;
            }
            bytes += static_cast<char>(c);
            ++i;
        }
    }

    static std::string ConvertText(const std::string& raw, int codePage,
                                   const SourceLocation& where) {
        bool ascii = true;
        for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) return raw;
        std::string out;
        if (codePage == 0)
            Fail(where, "text outside ASCII needs #pragma code_page(65001) before it");
        if (!ConvertToCp932(raw, codePage, out))
            Fail(where, codePage == 65001
                            ? "text is not valid UTF-8 or has a character code page 932 lacks"
                            : "text is not valid in code page 932");
        return out;
    }

    static int64_t LexNumber(const std::string& line, size_t& i, const SourceLocation& where) {
        int64_t value = 0;
        // Without 0x the digits are read as decimal even after a leading zero, so 010 gives 10.
        const bool hex =
            line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X');
        size_t n = hex ? i + 2 : i;
        const size_t digitsStart = n;
        while (n < line.size()) {
            const char d = line[n];
            int digit;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + digit;
            // Testing after each digit keeps value within 32 bits before the next multiplication,
            // so the 64-bit arithmetic cannot overflow however long the number is.
            if (value > 0xFFFFFFFFll) Fail(where, "number does not fit in 32 bits");
            ++n;
        }
        if (n == digitsStart) Fail(where, "hexadecimal number without digits");
        // Suffixes are skipped in any number and order. They do not change the value, which is
        // held in 64 bits in any case.
        while (n < line.size() &&
               (line[n] == 'L' || line[n] == 'l' || line[n] == 'U' || line[n] == 'u'))
            ++n;
        // A letter or underscore directly after the number is an error, not the start of a new
        // token: 12ab is reported as malformed number '12a', up to the first character that does
        // not belong.
        if (n < line.size() &&
            (std::isalnum(static_cast<unsigned char>(line[n])) || line[n] == '_'))
            Fail(where, "malformed number '" + line.substr(i, n + 1 - i) + "'");
        i = n;
        return value;
    }

  public:
    // Returns the first regular file that matches, or an empty string. An absolute name is tried
    // as it stands; a relative one is tried in fromFile's directory and then in the -I directories
    // in the order given. Public and static because Parser::Icon finds icon files the same way.
    static std::string FindFile(const std::string& name, const std::string& fromFile,
                                const ParseOptions& options) {
        namespace fs = std::filesystem;
        // Using the overload with an error code makes a directory that cannot be examined count as
        // a miss, so the search goes on instead of throwing.
        std::error_code ec;
        const fs::path given(name);
        if (given.is_absolute()) return fs::is_regular_file(given, ec) ? given.string() : "";
        std::vector<fs::path> dirs{fs::path(fromFile).parent_path()};
        for (const std::string& dir : options.includeDirs) dirs.emplace_back(dir);
        for (const fs::path& dir : dirs) {
            const fs::path candidate = dir / given;
            // Normalizing works on the text of the path alone: "res/../app.h" becomes "app.h".
            // This path then appears in error messages and in the dependency list.
            if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
        }
        return "";
    }

  private:
    const ParseOptions& options_;
    Script& script_;
    std::map<std::string, Define> defines_;
    // Shared by all files being read, with the innermost conditional last.
    std::vector<Conditional> conditionals_;
    std::vector<Token> tokens_;
    SourceLocation lastWhere_;
    bool win32Names_ = false;
    // The number of files open at the moment, counting the script itself.
    int depth_ = 0;
};

// ---- [SECTION] expressions ----

bool KeywordIs(const Token& token, const char* keyword) {
    // keyword must be given in upper case; the token may have any case. A quoted string does not
    // match, even if its text is the same.
    return token.kind == TokenKind::Identifier && Upper(token.text) == keyword;
}

std::string Describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::Identifier:
        return "'" + token.text + "'";
    case TokenKind::Number:
        return "a number";
    case TokenKind::String:
        return "a string";
    case TokenKind::Punct:
        return "'" + token.text + "'";
    case TokenKind::End:
        return "the end of the file";
    }
    return "?";
}

// Works through the token list once, from front to back, and appends each finished resource to
// script_. A resource is stored only after its last token has been accepted, and the first error
// ends the parse by throwing.
class Parser {
  public:
    Parser(std::vector<Token> tokens, const Preprocessor& pre, const ParseOptions& options,
           Script& script)
        : tokens_(std::move(tokens)), pre_(pre), options_(options), script_(script) {}

    // Comes to an end because each Statement either consumes tokens or throws, and Next does not
    // move past the End token.
    void ParseAll() {
        while (Peek().kind != TokenKind::End) Statement();
    }

  private:
    // Looking beyond the list gives its last token, which is End, so callers need no bounds check.
    const Token& Peek(size_t ahead = 0) const {
        const size_t at = pos_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    // The reference returned points into the token list and remains usable after further calls,
    // since no token is added to or removed from the list while it is being read.
    const Token& Next() {
        const Token& token = Peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return token;
    }
    bool IsPunct(const char* p) const {
        return Peek().kind == TokenKind::Punct && Peek().text == p;
    }
    // what is put into the message as it is, so callers supply their own quotes around
    // punctuation.
    void Expect(const char* p, const char* what) {
        if (!IsPunct(p))
            Fail(Peek().where, std::string("expected ") + what + ", found " + Describe(Peek()));
        Next();
    }
    bool AtBegin() const { return KeywordIs(Peek(), "BEGIN") || IsPunct("{"); }
    bool AtEnd() const { return KeywordIs(Peek(), "END") || IsPunct("}"); }
    void ExpectBegin() {
        if (!AtBegin()) Fail(Peek().where, "expected BEGIN, found " + Describe(Peek()));
        Next();
    }

    // A #define body is evaluated by swapping it in as the token list (NameValue), so names
    // defined in terms of other names work like the script's own text.
    int64_t Expression() { return Or(); }

    // The operators bind from loosest to tightest as |, &, then + and -, then the unary ones. So 1
    // | 2 + 4 & 6 is worked out as 6 & 6 = 6, then 1 | 6 = 7.
    int64_t Or() {
        int64_t value = And();
        while (IsPunct("|")) {
            Next();
            value |= And();
        }
        return value;
    }
    int64_t And() {
        int64_t value = Sum();
        while (IsPunct("&")) {
            Next();
            value &= Sum();
        }
        return value;
    }
    int64_t Sum() {
        int64_t value = Unary();
        while (IsPunct("+") || IsPunct("-")) {
            // The operator is read before the right operand is parsed, and the loop groups from
            // the left: 10 - 3 - 2 gives 5.
            const bool plus = Next().text == "+";
            const int64_t rhs = Unary();
            value = plus ? value + rhs : value - rhs;
        }
        return value;
    }
    int64_t Unary() {
        const Token& token = Peek();
        if (IsPunct("-")) {
            Next();
            return -Unary();
        }
        if (IsPunct("~")) {
            Next();
            // Complementing 64 bits would set the upper half and make the value negative. The mask
            // keeps it a 32-bit pattern: ~1 gives 0xFFFFFFFE, which passes a check such as 0 to
            // 0xFFFFFFFF.
            return ~Unary() & 0xFFFFFFFFll;
        }
        if (IsPunct("(")) {
            Next();
            const int64_t value = Or();
            Expect(")", "')'");
            return value;
        }
        if (token.kind == TokenKind::Number) {
            Next();
            return token.value;
        }
        if (token.kind == TokenKind::Identifier) {
            Next();
            return NameValue(token);
        }
        Fail(token.where, "expected a number, found " + Describe(token));
    }

    // The script's own #defines come before the Win32 names, so a script may define one of those
    // itself. A body is evaluated as a unit, as if it were in parentheses: with A defined as 1 |
    // 2, A & 2 gives 2.
    int64_t NameValue(const Token& token) {
        const auto found = pre_.Defines().find(token.text);
        if (found != pre_.Defines().end()) {
            if (expansionDepth_ == 0) useWhere_ = token.where;
            // Report a runaway definition where the script uses it, not deep inside it.
            if (++expansionDepth_ > 32)
                Fail(useWhere_, "'" + token.text + "' is defined in terms of itself");
            // Evaluate the body in place of the name.
            std::vector<Token> body = found->second.tokens;
            if (body.empty()) Fail(token.where, "'" + token.text + "' is defined as nothing");
            Token end;
            end.kind = TokenKind::End;
            end.text = "end of the definition";
            end.where = token.where;
            // Without an End token of its own, Peek and Next could not tell where the body stops.
            body.push_back(end);
            // Swapping vectors leaves references to their elements valid, so token can still be
            // used here although the list it belongs to now sits in body.
            std::swap(body, tokens_);
            const size_t savedPos = pos_;
            pos_ = 0;
            int64_t value = 0;
            try {
                value = Or();
                // The whole body must be used up. A definition such as 1 2 would otherwise pass as
                // 1 with the rest silently dropped.
                if (Peek().kind != TokenKind::End)
                    Fail(token.where, "'" + token.text + "' is not a number");
            } catch (...) {
                // Puts back the outer list and position before the error goes on, just as the
                // normal path does below.
                std::swap(body, tokens_);
                pos_ = savedPos;
                --expansionDepth_;
                throw;
            }
            std::swap(body, tokens_);
            pos_ = savedPos;
            --expansionDepth_;
            return value;
        }
        int64_t value = 0;
        if (LookupWin32Name(token.text, value)) {
            // The name is looked up even when no Win32 header was included, so that the message
            // can name the missing #include instead of calling the name unknown.
            if (pre_.Win32NamesIncluded()) return value;
            Fail(token.where, "'" + token.text + "' needs #include <windows.h> first");
        }
        Fail(token.where, "unknown name '" + token.text + "'");
    }

    int64_t Number(const char* what, int64_t low, int64_t high) {
        // Taken before the expression is consumed, so a range error points at its first token.
        // Both limits are inclusive.
        const SourceLocation where = Peek().where;
        const int64_t value = Expression();
        if (value < low || value > high)
            Fail(where, std::string(what) + " " + std::to_string(value) + " is out of range (" +
                            std::to_string(low) + " to " + std::to_string(high) + ")");
        return value;
    }

    int16_t Coordinate(const char* what) {
        // The range check comes first, so the cast to 16 bits loses nothing.
        return static_cast<int16_t>(Number(what, -32768, 32767));
    }

    // A style: terms joined by '|', each optionally preceded by NOT, applied in order over the
    // defaults.
    uint32_t Style(uint32_t defaults) {
        // Each term is parsed with And, not Expression, so that the '|' comes back to this loop
        // and the next term may have its own NOT. With defaults of 6, NOT 2 | 1 gives 4 and then
        // 5. Order counts: NOT 2 | 2 leaves the bit set, 2 | NOT 2 clears it. NOT is known only
        // here, not inside a #define body.
        uint32_t style = defaults;
        while (true) {
            if (KeywordIs(Peek(), "NOT")) {
                Next();
                style &= ~static_cast<uint32_t>(And());
            } else {
                style |= static_cast<uint32_t>(And());
            }
            if (!IsPunct("|")) return style;
            Next();
        }
    }

    std::string Text(const char* what) {
        // Only a literal string will do; a name that is #defined as a string is not looked up.
        if (Peek().kind != TokenKind::String)
            Fail(Peek().where,
                 std::string("expected ") + what + " in quotes, found " + Describe(Peek()));
        return Next().text;
    }

    // ---- [SECTION] resource statements ----

    void Statement() {
        const Token& first = Peek();
        if (KeywordIs(first, "LANGUAGE")) {
            Next();
            // Outside a resource, LANGUAGE sets the default for all resources after it, until the
            // next such statement.
            language_ = Language();
            return;
        }
        if (first.kind == TokenKind::Punct) Fail(first.where, "unexpected " + Describe(first));
        ResourceName name = Name();
        const Token& type = Next();
        if (type.kind != TokenKind::Identifier)
            Fail(type.where, "expected a resource type after the name, found " + Describe(type));
        const std::string keyword = Upper(type.text);
        if (keyword == "MENU")
            Menu(std::move(name), type.where);
        else if (keyword == "DIALOG" || keyword == "DIALOGEX")
            Dialog(std::move(name), keyword == "DIALOGEX");
        else if (keyword == "ICON")
            Icon(std::move(name), type.where);
        else if (keyword == "MENUEX" || keyword == "STRINGTABLE" || keyword == "BITMAP" ||
                 keyword == "CURSOR" || keyword == "ACCELERATORS" || keyword == "VERSIONINFO" ||
                 keyword == "RCDATA" || keyword == "FONT" || keyword == "MESSAGETABLE")
            Fail(type.where, "resources of type " + keyword + " are not supported");
        else
            Fail(type.where, "unknown resource type '" + type.text + "'");
    }

    // Packs the sublanguage above the ten bits of the primary language: 0x11 and 1 give 1 << 10 |
    // 0x11 = 0x411. The ranges keep the two parts from overlapping.
    uint16_t Language() {
        const int64_t primary = Number("primary language", 0, 0x3FF);
        Expect(",", "',' between the primary language and the sublanguage");
        const int64_t sub = Number("sublanguage", 0, 0x3F);
        return static_cast<uint16_t>(sub << 10 | primary);
    }

    // A number, or an identifier the script has #defined, becomes an ordinal; any other identifier
    // becomes an upper-case name. Win32 names do not count as defined here. A mistyped or
    // undefined constant is therefore no error but turns into a name.
    ResourceName Name() {
        const Token& token = Peek();
        ResourceName name;
        if (token.kind == TokenKind::Number ||
            (token.kind == TokenKind::Identifier && pre_.Defines().count(token.text))) {
            // Zero is refused, and so is an empty quoted name below, because an empty name is the
            // sign that the ordinal applies.
            name.ordinal = static_cast<uint16_t>(Number("resource number", 1, 0xFFFF));
            return name;
        }
        if (token.kind == TokenKind::Identifier) {
            name.name = Upper(Next().text);
            return name;
        }
        if (token.kind == TokenKind::String && !token.raw.empty()) {
            name.name = Upper(Next().raw);
            return name;
        }
        Fail(token.where, "expected a resource name, found " + Describe(token));
    }

    // These words are accepted and dropped; nothing of them reaches the script model. Stops at the
    // first token that is not one of them.
    void MemoryOptions() {
        static const char* const kOptions[] = {"MOVEABLE",    "FIXED",   "PURE",
                                               "IMPURE",      "PRELOAD", "LOADONCALL",
                                               "DISCARDABLE", "SHARED",  "NONSHARED"};
        while (Peek().kind == TokenKind::Identifier) {
            bool known = false;
            for (const char* option : kOptions) known = known || KeywordIs(Peek(), option);
            if (!known) return;
            Next();
        }
    }

    // LANGUAGE, CHARACTERISTICS and VERSION may precede any resource's body.
    bool CommonStatement(uint16_t& language) {
        if (KeywordIs(Peek(), "LANGUAGE")) {
            Next();
            language = Language();
            return true;
        }
        if (KeywordIs(Peek(), "CHARACTERISTICS") || KeywordIs(Peek(), "VERSION")) {
            Next();
            // The value must be a valid number, but it is not kept.
            Number("value", 0, 0xFFFFFFFFll);
            return true;
        }
        return false;
    }

    void Menu(ResourceName name, const SourceLocation&) {
        // Qualified because inside this class the plain name means the method. Dialog and Icon do
        // the same.
        rcconv::Menu menu;
        menu.name = std::move(name);
        menu.language = language_;
        MemoryOptions();
        while (CommonStatement(menu.language)) {
        }
        ExpectBegin();
        menu.items = MenuItems();
        // The index is taken before the push_back, so it is the position the new menu is about to
        // get. Dialogs and icons follow the same order.
        script_.order.emplace_back(ResourceKind::Menu, script_.menus.size());
        script_.menus.push_back(std::move(menu));
    }

    // Called with BEGIN already consumed, and consumes the matching END itself. Submenus recurse
    // through here, each with its own BEGIN and END. If END is missing, Next hands back the End
    // token and the Fail below reports it.
    std::vector<MenuItem> MenuItems() {
        std::vector<MenuItem> items;
        while (!AtEnd()) {
            const Token& token = Next();
            MenuItem item;
            if (KeywordIs(token, "MENUITEM")) {
                if (KeywordIs(Peek(), "SEPARATOR")) {
                    Next();
                    // A separator is marked by its flag alone; its text stays empty and its id 0.
                    item.flags = kMfSeparator;
                } else {
                    item.text = Text("the item's text");
                    Expect(",", "',' and the item's id");
                    item.id = static_cast<uint32_t>(Number("menu id", 0, 0xFFFF));
                    item.flags = MenuOptions();
                }
            } else if (KeywordIs(token, "POPUP")) {
                item.text = Text("the submenu's title");
                item.flags = kMfPopup | MenuOptions();
                ExpectBegin();
                item.items = MenuItems();
            } else {
                Fail(token.where, "expected MENUITEM, POPUP or END, found " + Describe(token));
            }
            items.push_back(std::move(item));
        }
        Next(); // END
        return items;
    }

    uint32_t MenuOptions() {
        uint32_t flags = 0;
        while (true) {
            const bool comma = IsPunct(",");
            // Looks past an optional comma without consuming it. Options may be separated by
            // commas or just by spaces, and the list ends at the first token that is not an
            // option. After a comma, though, an option must follow.
            const Token& option = Peek(comma ? 1 : 0);
            uint32_t bit = 0;
            if (KeywordIs(option, "CHECKED"))
                bit = kMfChecked;
            else if (KeywordIs(option, "GRAYED"))
                bit = kMfGrayed;
            else if (KeywordIs(option, "INACTIVE"))
                bit = kMfDisabled;
            else if (KeywordIs(option, "MENUBARBREAK"))
                bit = kMfMenuBarBreak;
            else if (KeywordIs(option, "MENUBREAK"))
                bit = kMfMenuBreak;
            else if (KeywordIs(option, "HELP"))
                bit = kMfHelp;
            if (!bit) {
                if (comma) Fail(option.where, "unknown menu item option " + Describe(option));
                return flags;
            }
            if (comma) Next();
            Next();
            flags |= bit;
        }
    }

    void Dialog(ResourceName name, bool extended) {
        rcconv::Dialog dialog;
        dialog.name = std::move(name);
        dialog.language = language_;
        dialog.extended = extended;
        MemoryOptions();
        dialog.x = Coordinate("x");
        Expect(",", "',' after x");
        dialog.y = Coordinate("y");
        Expect(",", "',' after y");
        dialog.cx = Coordinate("width");
        Expect(",", "',' after the width");
        dialog.cy = Coordinate("height");
        if (extended && IsPunct(",")) {
            Next();
            // The help id is checked and dropped; Dialog has no field for it.
            Number("help id", 0, 0xFFFFFFFFll);
        }
        bool styleGiven = false, captionGiven = false, fontGiven = false;
        // The statements before BEGIN may come in any order, and a repeated one replaces the
        // earlier value.
        while (!AtBegin()) {
            const Token& token = Peek();
            if (CommonStatement(dialog.language)) continue;
            Next();
            if (KeywordIs(token, "STYLE")) {
                // Starts from 0 because a dialog's STYLE states the full style, whereas a
                // control's style builds on defaults.
                dialog.style = Style(0);
                styleGiven = true;
            } else if (KeywordIs(token, "EXSTYLE")) {
                dialog.exStyle = static_cast<uint32_t>(Expression());
            } else if (KeywordIs(token, "CAPTION")) {
                dialog.caption = Text("the caption");
                captionGiven = true;
            } else if (KeywordIs(token, "FONT")) {
                dialog.fontPointSize = static_cast<uint16_t>(Number("point size", 1, 0xFFFF));
                Expect(",", "',' and the font's name");
                dialog.fontFace = Text("the font's name");
                // Only DIALOGEX takes these values, and they go together: once the comma is there,
                // weight, italic flag and character set must all follow.
                if (extended && IsPunct(",")) {
                    Next();
                    dialog.fontWeight = static_cast<uint16_t>(Number("font weight", 0, 1000));
                    Expect(",", "',' and the italic flag");
                    dialog.fontItalic = static_cast<uint8_t>(Number("italic flag", 0, 1));
                    Expect(",", "',' and the character set");
                    dialog.fontCharset = static_cast<uint8_t>(Number("character set", 0, 255));
                }
                fontGiven = true;
            } else {
                Fail(token.where,
                     "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN, found " + Describe(token));
            }
        }
        // Without STYLE a dialog is a bordered popup with a window menu; a caption and a font
        // bring their style bits with them.
        if (!styleGiven) dialog.style = kWsPopup | kWsBorder | kWsSysMenu;
        // Added after all statements are read, so the result does not depend on whether STYLE
        // comes before or after CAPTION and FONT.
        if (captionGiven) dialog.style |= kWsCaption;
        if (fontGiven) dialog.style |= kDsSetFont;
        ExpectBegin();
        while (!AtEnd()) dialog.controls.push_back(Control(extended));
        Next();
        script_.order.emplace_back(ResourceKind::Dialog, script_.dialogs.size());
        script_.dialogs.push_back(std::move(dialog));
    }

    // The title of a control that may name a resource: a string, a number, or a name.
    void ControlTitle(DialogControl& control) {
        const Token& token = Peek();
        if (token.kind == TokenKind::String) {
            control.text = Next().text;
        } else if (token.kind == TokenKind::Number ||
                   (token.kind == TokenKind::Identifier && pre_.Defines().count(token.text))) {
            // A number goes to textOrdinal and leaves text empty. An undefined identifier is
            // instead kept as a name in text, in the case it was written.
            control.textOrdinal = static_cast<uint16_t>(Number("resource number", 1, 0xFFFF));
        } else if (token.kind == TokenKind::Identifier) {
            control.text = Next().text;
        } else {
            Fail(token.where, "expected the control's text, found " + Describe(token));
        }
    }

    // Reads one control: text, id, position and size, then optionally style, extended style and
    // help id. CONTROL differs in giving its class and a required style before the position.
    DialogControl Control(bool extended) {
        const Token& keywordToken = Next();
        // A token that is not an identifier gives an empty keyword, which matches no branch and
        // ends in the last Fail.
        const std::string keyword =
            keywordToken.kind == TokenKind::Identifier ? Upper(keywordToken.text) : "";
        DialogControl control;
        uint32_t defaults = kWsChild | kWsVisible;
        bool generic = false;
        if (keyword == "LTEXT" || keyword == "CTEXT" || keyword == "RTEXT") {
            control.className = "STATIC";
            defaults |= kWsGroup | (keyword == "LTEXT"   ? kSsLeft
                                    : keyword == "CTEXT" ? kSsCenter
                                                         : kSsRight);
        } else if (keyword == "PUSHBUTTON" || keyword == "DEFPUSHBUTTON") {
            control.className = "BUTTON";
            defaults |=
                kWsTabStop | (keyword == "DEFPUSHBUTTON" ? kBsDefPushButton : kBsPushButton);
        } else if (keyword == "ICON") {
            control.className = "STATIC";
            defaults |= kSsIcon;
        } else if (keyword == "CONTROL") {
            generic = true;
        } else if (!keyword.empty() &&
                   (keyword == "EDITTEXT" || keyword == "GROUPBOX" || keyword == "CHECKBOX" ||
                    keyword == "LISTBOX" || keyword == "COMBOBOX" || keyword == "RADIOBUTTON" ||
                    keyword == "AUTOCHECKBOX" || keyword == "SCROLLBAR" ||
                    keyword == "AUTORADIOBUTTON" || keyword == "STATE3")) {
            // Control types that are recognized but not converted get their own message, so the
            // user can tell them from a typing error.
            Fail(keywordToken.where, "control " + keyword + " is not supported");
        } else {
            Fail(keywordToken.where, "expected a control or END, found " + Describe(keywordToken));
        }
        if (keyword == "ICON" || generic)
            ControlTitle(control);
        else
            control.text = Text("the control's text");
        Expect(",", "',' and the control's id");
        // Negative ids are allowed because -1 is the usual id of a static control. The value is
        // kept in 32 bits, so -1 and 65535 remain different.
        control.id = static_cast<int32_t>(Number("control id", -32768, 0xFFFF));
        Expect(",", generic ? "',' and the class" : "',' and x");
        if (generic) {
            const Token& cls = Next();
            // The class is made upper case whether quoted or not, so "Static" and STATIC give the
            // same className. A #define is not looked up here.
            if (cls.kind == TokenKind::String)
                control.className = Upper(cls.raw);
            else if (cls.kind == TokenKind::Identifier)
                control.className = Upper(cls.text);
            else
                Fail(cls.where, "expected the control's class, found " + Describe(cls));
            if (control.className.empty()) Fail(cls.where, "the control's class is empty");
            Expect(",", "',' and the style");
            control.style = Style(defaults);
            Expect(",", "',' and x");
        }
        control.x = Coordinate("x");
        Expect(",", "',' after x");
        control.y = Coordinate("y");
        // ICON may stop after y, which leaves the width and height at 0. If a comma follows, both
        // must be given, and a style can come only after them.
        const bool sizeOptional = keyword == "ICON";
        if (!sizeOptional || IsPunct(",")) {
            Expect(",", "',' after y");
            control.cx = Coordinate("width");
            Expect(",", "',' after the width");
            control.cy = Coordinate("height");
        }
        if (!generic) {
            control.style = defaults;
            if (IsPunct(",")) {
                Next();
                // A text control that states its style loses the default WS_GROUP, as windres
                // compiles it, so that both builds read the same template.
                const bool text = keyword == "LTEXT" || keyword == "CTEXT" || keyword == "RTEXT";
                control.style = Style(text ? defaults & ~kWsGroup : defaults);
            }
        }
        if (IsPunct(",")) {
            Next();
            // For controls other than CONTROL, the first value after the size is taken as the
            // style, so an extended style can be given only after one.
            control.exStyle = static_cast<uint32_t>(Expression());
        }
        if (extended && IsPunct(",")) {
            Next();
            Number("help id", 0, 0xFFFFFFFFll);
        }
        return control;
    }

    void Icon(ResourceName name, const SourceLocation& where) {
        rcconv::Icon icon;
        icon.name = std::move(name);
        icon.language = language_;
        MemoryOptions();
        const Token& file = Peek();
        if (file.kind != TokenKind::String)
            Fail(file.where, "expected the icon's file name in quotes, found " + Describe(file));
        Next();
        // Searches with the raw bytes, since the name on disk is as the source spells it, not its
        // code page 932 form. The search starts beside the file that holds the statement, which
        // may be an included one.
        icon.path = Preprocessor::FindFile(file.raw, file.where.file, options_);
        if (icon.path.empty()) Fail(file.where, "cannot find icon file '" + file.raw + "'");
        std::ifstream in(icon.path, std::ios::binary);
        icon.file.assign(std::istreambuf_iterator<char>(in), {});
        // The buffer iterators do not set the stream's state on reaching the end, so in practice
        // this catches a file that could not be opened. An empty file goes on to DecodeIco.
        if (!in && !in.eof()) Fail(file.where, "cannot read '" + icon.path + "'");
        std::string problem;
        // Decoding during the parse lets a bad icon be reported at its own line in the script.
        if (!DecodeIco(icon.file, icon.images, problem))
            Fail(where, "icon file '" + file.raw + "': " + problem);
        // Makes the build run the conversion again when the icon changes, not just the script.
        script_.dependencies.push_back(icon.path);
        script_.order.emplace_back(ResourceKind::Icon, script_.icons.size());
        script_.icons.push_back(std::move(icon));
    }

    // Normally the script's tokens, but a #define body while NameValue evaluates one. pos_ belongs
    // to whichever list is in place.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    const Preprocessor& pre_;
    const ParseOptions& options_;
    Script& script_;
    uint16_t language_ = 0;
    // Counts the #define bodies being evaluated inside one another. At 0, NameValue stores the
    // location in useWhere_ for the error on a self-referring name.
    int expansionDepth_ = 0;
    SourceLocation useWhere_;
};

} // namespace

// Empties script first, so nothing from an earlier call remains. On failure script may hold the
// resources read before the error and should not be used. Exceptions other than ScriptError pass
// through to the caller.
bool ParseScriptFile(const std::string& path, const ParseOptions& options, Script& script,
                     std::string& error) {
    script = Script{};
    try {
        Preprocessor pre(options, script);
        pre.ProcessFile(path, false, nullptr);
        // All preprocessing ends before parsing begins, so an error in a directive is reported
        // ahead of a faulty statement on an earlier line. parser keeps a reference to pre for the
        // macro table, so pre must outlive it.
        Parser parser(pre.TakeTokens(), pre, options, script);
        parser.ParseAll();
        return true;
    } catch (const ScriptError& e) {
        error = e.what();
        return false;
    }
}

} // namespace rcconv
