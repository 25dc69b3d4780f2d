// kernel_private.h: what the KERNEL32 files share among themselves: errno mapping, code page 932
// aware name comparison, and the in-memory profile text (parsing, lookup, editing) that the
// profile file functions and the fuzz target use. Not part of <windows.h>.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::kernel {

// The Win32 error code closest to a POSIX errno value.
DWORD ErrorFromErrno(int error);

// A lead byte of a two-byte code page 932 character.
inline bool IsDbcsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Compares two byte strings ignoring the case of ASCII letters (folded to lower case, as the
// system's comparison orders '_' before letters); the second byte of a code page 932 character
// is compared exactly. Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);

// The executable's path, as the system names the running file; empty when unknown.
std::string ExecutablePath();

// The application's configuration directory: $XDG_CONFIG_HOME/vitrane2 (an absolute value that
// is or can become a folder), else ~/.config/vitrane2 with the home folder from HOME, or from
// the user database when HOME is unset, relative or not a folder. Empty when none is known.
std::string ConfigDirectory();
// Creates every missing folder of `path` (mode 0700, private as configuration is); false with
// errno set when one cannot be made.
bool MakeDirectories(const std::string& path);
// The folder part of a path ("." for a bare name) and the name after the last '/'.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

namespace profile {

// Profile files larger than this are read only up to the last whole line before it; the rest
// counts as absent, and writing to such a file is refused so nothing past the cap is lost.
constexpr size_t kMaxFileBytes = 1 << 20;

// Bytes that count as white space around names and values.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
std::string_view Trim(std::string_view text);

enum class LineKind { Other, Section, Entry };

struct Line {
    LineKind kind = LineKind::Other;
    size_t begin = 0;       // first byte of the line
    size_t end = 0;         // one past the last byte before the line break
    size_t next = 0;        // first byte of the following line
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // entry value, trimmed, one pair of matching quotes removed
};

// Splits profile text into lines: "[name]" headers (text after ']' ignored), "key=value"
// entries, and everything else (blank lines, ';' comments, lines without '=', a '[' without
// ']'). Accepts LF or CRLF. A NUL byte ends the meaningful part of its line.
std::vector<Line> ParseLines(std::string_view text);

// Index of the first section header named `section`, or -1.
long FindSection(const std::vector<Line>& lines, std::string_view section);
// Index of the first entry named `key` in the section whose header is `header`, or -1.
long FindEntry(const std::vector<Line>& lines, long header, std::string_view key);

// Copies `value` as GetPrivateProfileStringA returns a value: at most size - 1 bytes and a
// terminating zero. Returns the bytes copied, without the zero. Nothing is written for size 0.
DWORD CopyValue(std::string_view value, char* buffer, DWORD size);
// Copies names as a list, each followed by a zero and the whole by one more zero. When the
// list does not fit, the last name is cut and two zeros end the buffer; the result is then
// size - 2. Returns the bytes copied without the final zero.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size);

// The whole read of GetPrivateProfileStringA over profile text (section or key null: lists).
DWORD ReadString(std::string_view text, const char* section, const char* key,
                 const char* defaultValue, char* buffer, DWORD size);
// The number GetPrivateProfileIntA makes of a value: blanks, an optional sign, then "0x" (lower
// case only) and hexadecimal digits, or decimal digits, up to the first other character, modulo
// 2^32. An empty value gives fallback.
UINT ParseInt(std::string_view value, INT fallback);

// Why an edit cannot be made.
enum class EditError { None, InvalidName, InvalidValue };
// The text after WritePrivateProfileStringA(section, key, value): key null deletes every
// section of that name, value null deletes the key (every duplicate of it in the section). Every
// other line keeps its bytes; new lines use the text's own line break (CRLF for text that has
// none). Names and values that would not read back as written are refused.
EditError ApplyEdit(std::string_view text, const char* section, const char* key, const char* value,
                    std::string& result);

} // namespace profile
} // namespace plat::kernel
