// text_decode.h: code page 932 (Shift-JIS as Windows has it) to Unicode and UTF-8, one character
// at a time so that line feeds and '&' prefixes are never found inside a two-byte character.
// Limits: bytes that CP932 leaves unassigned decode to U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat::gdi::text {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// True for a byte that starts a two-byte character.
inline bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Decodes `count` bytes. A lead byte at the end, or a pair CP932 does not map, gives one
// U+FFFD; a lead byte followed by a byte that cannot end a pair (outside 0x40-0x7E and
// 0x80-0xFC) gives U+FFFD and leaves that byte to be decoded on its own.
std::vector<char32_t> DecodeCp932(const char* bytes, size_t count);

// The same bytes as UTF-8 (what fontconfig and the desktops speak).
std::string Cp932ToUtf8(const char* bytes, size_t count);

} // namespace plat::gdi::text
