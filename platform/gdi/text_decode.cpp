// text_decode.cpp: CP932 decoding through glibc's iconv. ASCII and half-width katakana are
// mapped directly (they are single bytes); everything else goes through one shared converter.
// Limits: the converter is shared, so decoding is serialised by a mutex.
#include "text_decode.h"

#include <iconv.h>

#include <cstdint>

#include <mutex>

namespace plat::gdi::text {
namespace {

bool IsCp932TrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Converts one character of one or two bytes; U+FFFD when the converter refuses it.
char32_t ConvertWithIconv(const unsigned char* bytes, size_t count) {
    static std::mutex converterMutex;
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return kReplacementChar;

    std::lock_guard lock(converterMutex);
    char input[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char output[8] = {};
    char* in = input;
    size_t inLeft = count;
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // reset any shift state
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof output - outLeft != 4) {
        return kReplacementChar;
    }
    return static_cast<char32_t>(output[0] | (output[1] << 8) | (output[2] << 16) |
                                 (static_cast<uint32_t>(output[3]) << 24));
}

} // namespace

std::vector<char32_t> DecodeCp932(const char* text, size_t count) {
    std::vector<char32_t> chars;
    if (!text) return chars;
    chars.reserve(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < count; ++i) {
        unsigned char byte = bytes[i];
        if (byte < 0x80) {
            chars.push_back(byte);
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            chars.push_back(0xFF61 + (byte - 0xA1)); // half-width katakana
        } else if (IsCp932LeadByte(byte)) {
            if (i + 1 < count && IsCp932TrailByte(bytes[i + 1])) {
                chars.push_back(ConvertWithIconv(bytes + i, 2));
                ++i;
            } else {
                chars.push_back(kReplacementChar);
            }
        } else {
            chars.push_back(ConvertWithIconv(bytes + i, 1)); // 0x80, 0xA0, 0xFD-0xFF
        }
    }
    return chars;
}

std::string Cp932ToUtf8(const char* bytes, size_t count) {
    std::string utf8;
    for (char32_t c : DecodeCp932(bytes, count)) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

} // namespace plat::gdi::text
