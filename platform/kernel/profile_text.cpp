// profile_text.cpp: profile (INI) text in memory: line parsing, section and key lookup with the
// system's copy rules, integer reading, and edits that keep every untouched line byte for byte.
// Limits: no caching; each call parses the text again (profile files are small and capped).
#include "kernel/kernel_private.h"

#include <cstring>

namespace plat::kernel::profile {
namespace {

// Finds `c` at a character boundary of code page 932 text, or npos.
size_t FindChar(std::string_view text, char c) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) return i;
        // Skips the trail byte of a double-byte character, because a trail byte can equal ASCII
        // ']'. In the bytes 83 5D, the 5D belongs to the character and is no closing bracket.
        if (IsDbcsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
    }
    return std::string_view::npos;
}

// Strips one matching outer pair only. The size test keeps a lone quote, whose front and back are
// the same byte, while a value of two quotes becomes empty.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// A string_view must not be built from a null pointer, so null turns into an empty view here.
// Callers for whom null means something else than empty test the pointer itself.
std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// The first line feed decides for the whole text, even if later lines differ. Text without a line
// feed gets CR LF.
std::string_view LineBreakOf(std::string_view text) {
    size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

bool IsBlankLine(std::string_view text, const Line& line) {
    return Trim(text.substr(line.begin, line.end - line.begin)).empty();
}

// A name whose last byte is a lead byte would swallow the ']' or '=' written after it.
bool EndsInLeadByte(std::string_view name) {
    // Has to walk from the start, since a byte in the lead range may itself be a trail byte. The
    // inner step reaches the size only when the trail byte is absent: 83 alone gives true, 83 83
    // gives false.
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsDbcsLeadByte(static_cast<unsigned char>(name[i])) && ++i == name.size()) return true;
    }
    return false;
}

bool HasLineBreak(std::string_view text) {
    return text.empty() || text.back() == '\n';
}

} // namespace

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Gives one Line per physical line, in order; blank lines, comments and malformed lines stay in
// the list with their default kind, so edits can account for them. Names and values are views into
// the text, which must outlive the result.
std::vector<Line> ParseLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    // A UTF-8 byte order mark is not part of the first line's text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < text.size()) {
        Line line;
        // The offsets are what ApplyEdit cuts and splices by: begin to end is the line without its
        // break, next is where the following line starts. For "a=1\r\nb" the first line has begin
        // 0, end 3 and next 5.
        line.begin = pos;
        size_t lf = text.find('\n', pos);
        line.next = lf == std::string_view::npos ? text.size() : lf + 1;
        line.end = lf == std::string_view::npos ? text.size() : lf;
        if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
        pos = line.next;

        std::string_view content = text.substr(line.begin, line.end - line.begin);
        // A zero byte ends the line for parsing only. The offsets still span the whole line, so
        // the bytes behind it are kept when other lines are edited.
        size_t nul = content.find('\0');
        if (nul != std::string_view::npos) content = content.substr(0, nul);
        content = Trim(content);
        // A line that opens with '[' but has no ']' is neither section nor entry, even when it
        // holds an '='. Text after the ']' is ignored.
        if (!content.empty() && content.front() == '[') {
            size_t close = FindChar(content.substr(1), ']');
            if (close != std::string_view::npos) {
                line.kind = LineKind::Section;
                line.name = Trim(content.substr(1, close));
            }
        } else if (!content.empty() && content.front() != ';') {
            // The first '=' splits the line, so "a=b=c" is the key a with the value "b=c".
            size_t equals = FindChar(content, '=');
            if (equals != std::string_view::npos) {
                line.kind = LineKind::Entry;
                line.name = Trim(content.substr(0, equals));
                // Trimming comes before unquoting, so blanks inside the quotes survive.
                line.value = Unquote(Trim(content.substr(equals + 1)));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The first section of that name wins. Callers must test for -1 before using the result as an
// index.
long FindSection(const std::vector<Line>& lines, std::string_view section) {
    section = Trim(section);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && CompareNoCase(lines[i].name, section) == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The search ends at the next header, so a later section of the same name is not consulted. The
// header must be a found one: -1 would search the entries ahead of the first section.
long FindEntry(const std::vector<Line>& lines, long header, std::string_view key) {
    key = Trim(key);
    for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind == LineKind::Entry && CompareNoCase(lines[i].name, key) == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

DWORD CopyValue(std::string_view value, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    size_t count = value.size() < size - 1 ? value.size() : size - 1;
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (count) std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// Writes the names each ended by a zero, with one more zero closing the list: "a" and "bc" in a
// large buffer return 5, the closing zero not counted.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    size_t used = 0;
    for (std::string_view name : names) {
        // Holds used at size - 1 or less, which leaves a byte for the closing zero. With size 5,
        // "a" fills 2 bytes and "bc" would need 3 more, so only "b" is copied, two zeros follow
        // and 3 is returned.
        if (used + name.size() + 1 > size - 1) {
            // Does not fit with the final zero: cut here and end with two zeros.
            size_t room = used < size - 2 ? size - 2 - used : 0;
            std::memcpy(buffer + used, name.data(), room < name.size() ? room : name.size());
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    // An empty list also ends in two zeros, for readers that look for the pair.
    if (used == 0 && size >= 2) buffer[1] = '\0';
    return static_cast<DWORD>(used);
}

// A null section lists the section names, whatever the key; a null key lists the keys of the
// section. The default serves only the lookup of a single value, not the lists.
DWORD ReadString(std::string_view text, const char* section, const char* key,
                 const char* defaultValue, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::vector<Line> lines = ParseLines(text);
    if (!section || !key) {
        std::vector<std::string_view> names;
        if (!section) {
            for (const Line& line : lines) {
                // An empty name would put a second zero in a row, which reads as the end of the
                // list.
                if (line.kind == LineKind::Section && !line.name.empty())
                    names.push_back(line.name);
            }
        } else if (long header = FindSection(lines, section); header >= 0) {
            for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section;
                 ++i) {
                if (lines[i].kind == LineKind::Entry && !lines[i].name.empty()) {
                    names.push_back(lines[i].name);
                }
            }
        }
        return CopyList(names, buffer, size);
    }
    if (long header = FindSection(lines, section); header >= 0) {
        if (long entry = FindEntry(lines, header, key); entry >= 0) {
            // An entry that exists with an empty value returns that empty value, not the default.
            return CopyValue(lines[entry].value, buffer, size);
        }
    }
    // The default loses its trailing blanks, as documented.
    std::string_view fallback = View(defaultValue);
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) {
        fallback.remove_suffix(1);
    }
    return CopyValue(fallback, buffer, size);
}

// The fallback covers only an empty value. Text without leading digits gives 0, and "12abc" gives
// 12.
UINT ParseInt(std::string_view value, INT fallback) {
    if (value.empty()) return static_cast<UINT>(fallback);
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    UINT result = 0;
    // Only a lower-case "0x" starts a hexadecimal number: "0X10" is the decimal 0, then junk.
    if (i + 1 < value.size() && value[i] == '0' && value[i + 1] == 'x') {
        for (i += 2; i < value.size(); ++i) {
            char c = value[i];
            UINT digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            // Unsigned arithmetic wraps on overflow, keeping the low 32 bits; "0x1F" gives 1 * 16
            // + 15 = 31.
            result = result * 16 + digit;
        }
    } else {
        for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
            result = result * 10 + static_cast<UINT>(value[i] - '0');
        }
    }
    // Negation wraps as well: "-5" returns 4294967291, which is -5 when read as a signed INT.
    return negative ? 0u - result : result;
}

EditError ApplyEdit(std::string_view text, const char* section, const char* key, const char* value,
                    std::string& result) {
    // Names and values that could not be read back as written would change the file's
    // structure (a line break starts a new line, ']' ends the header, '=' ends the key).
    std::string_view sectionName = Trim(View(section));
    std::string_view keyName = Trim(View(key));
    std::string_view valueText = Trim(View(value));
    auto hasLineBreak = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (!section || hasLineBreak(sectionName) || EndsInLeadByte(sectionName) ||
        FindChar(sectionName, ']') != std::string_view::npos) {
        return EditError::InvalidName;
    }
    // A key starting with '[' or ';' would be parsed back as a header or a comment. An empty key
    // is refused too, whereas an empty section name passes and is written as "[]".
    if (key && (keyName.empty() || hasLineBreak(keyName) || keyName.front() == '[' ||
                keyName.front() == ';' || EndsInLeadByte(keyName) ||
                FindChar(keyName, '=') != std::string_view::npos)) {
        return EditError::InvalidName;
    }
    if (value && hasLineBreak(valueText)) return EditError::InvalidValue;

    std::vector<Line> lines = ParseLines(text);
    std::string_view lineBreak = LineBreakOf(text);
    long header = FindSection(lines, sectionName);
    // The text and the views in lines are still read below, so result must not be the string that
    // text views.
    result.clear();

    if (!key || !value) {
        // Deleting a section deletes every section of that name, and deleting a key every
        // duplicate in its section, so a read afterwards never finds a shadowed copy.
        size_t cursor = 0;
        bool inMatchingSection = false;
        bool inFirstSection = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section) {
                inMatchingSection = CompareNoCase(lines[i].name, sectionName) == 0;
                inFirstSection = static_cast<long>(i) == header;
            }
            // Without a key, everything from a matching header to the next header goes, comments
            // and blank lines included. With a key, only entries of the first matching section go,
            // the one that lookups read.
            bool drop = !key ? inMatchingSection
                             : inFirstSection && lines[i].kind == LineKind::Entry &&
                                   CompareNoCase(lines[i].name, keyName) == 0;
            if (!drop) continue;
            // Copies the kept run before each dropped line. Deleting x from "[a]\nx=1\ny=2\n"
            // copies bytes 0 to 3, moves the cursor to 8, and the tail gives "[a]\ny=2\n".
            result.append(text.substr(cursor, lines[i].begin - cursor));
            cursor = lines[i].next;
        }
        // When nothing matched, this copies the whole text unchanged, which lets
        // WritePrivateProfileStringA return without rewriting the file.
        result.append(text.substr(cursor));
        return EditError::None;
    }

    std::string newEntry;
    newEntry.append(keyName).append("=").append(valueText);

    if (header < 0) {
        result.assign(text);
        if (!lines.empty()) {
            // Closes an unfinished last line first, or the header would be glued to it; the next
            // step adds a separating blank line unless there is one. "x=1" becomes
            // "x=1\r\n\r\n[s]\r\nk=v\r\n".
            if (!HasLineBreak(result)) result.append(lineBreak);
            if (!IsBlankLine(text, lines.back())) result.append(lineBreak);
        }
        result.append("[").append(sectionName).append("]").append(lineBreak);
        result.append(newEntry).append(lineBreak);
        return EditError::None;
    }

    if (long entry = FindEntry(lines, header, keyName); entry >= 0) {
        // Replace the value in place; the key keeps its spelling, indentation and line break.
        const Line& line = lines[entry];
        size_t indent = line.begin;
        while (indent < line.end && IsBlank(text[indent])) ++indent;
        result.append(text.substr(0, indent));
        // Blanks around the '=' and quotes around the old value are not kept: "  Key = old"
        // becomes "  Key=new".
        result.append(lines[entry].name).append("=").append(valueText);
        result.append(text.substr(line.end));
        return EditError::None;
    }

    // A new key goes after the section's last non-blank line.
    size_t last = header;
    for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        // Starting from the header, this makes an empty section take the key directly below it.
        // Comments count as non-blank, and blank lines before the next header stay behind the new
        // key.
        if (!IsBlankLine(text, lines[i])) last = i;
    }
    size_t insertAt = lines[last].next;
    result.append(text.substr(0, insertAt));
    // Needed when the section ends the file without a line break; the new key would otherwise
    // continue that line.
    if (!HasLineBreak(result)) result.append(lineBreak);
    result.append(newEntry).append(lineBreak);
    result.append(text.substr(insertAt));
    return EditError::None;
}

} // namespace plat::kernel::profile
