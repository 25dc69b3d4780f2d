// strings.cpp: the KERNEL32 string helpers (lstrlenA, lstrcpyA, lstrcpynA, lstrcatA, lstrcmpA,
// lstrcmpiA) and wsprintfA/wvsprintfA over code page 932 bytes. Null pointers give the failure
// values instead of faults.
// FIXME: comparisons fold ASCII letters only and order by byte value otherwise; the system's
// word sort (punctuation weights, full-width letters) is not modelled.
#include "kernel/kernel_private.h"

#include <cstdint>
#include <cstring>

namespace plat::kernel {
namespace {

// Implements the ANSI string calls of KERNEL32 and a printf-style formatter on byte strings.
// Case-insensitive comparison is one shared routine; the exact comparison runs it first and looks
// at case only to break a tie. Formatting is a single pass: wvsprintfA parses flags, width,
// precision and size into a Directive, takes the matching argument and hands it to a Put function
// that lays out the field. The text goes through one Output object per call, which enforces the
// size limit and must be finished to terminate the string.
unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The output of one wvsprintfA call: at most 1024 bytes with the terminating zero.
class Output {
  public:
    static constexpr int kCapacity = 1024;
    explicit Output(char* buffer) : buffer_(buffer) {}
    // Characters after the first 1023 are dropped silently, which keeps the last byte free for the
    // zero: a long result comes out truncated, not rejected.
    void Put(char c) {
        if (length_ < kCapacity - 1) buffer_[length_++] = c;
    }
    void Put(const char* text, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(text[i]);
    }
    void Pad(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    // Put never writes the terminating zero, so every return of wvsprintfA after the Output is
    // built has to pass through here. The returned length leaves the zero out.
    int Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

  private:
    char* buffer_;
    int length_ = 0;
};

struct Directive {
    bool leftAlign = false;
    bool hexPrefix = false;
    bool zeroPad = false;
    int width = 0;
    int precision = -1; // -1: none given
};

// Writes `body` (already converted) padded to the field width.
void PutField(Output& out, const Directive& directive, const char* body, size_t length) {
    // Comparing before subtracting keeps the padding from going negative. A body longer than the
    // field is written whole: "abc" gets two spaces at width 5 and none at width 2.
    int padding =
        directive.width > static_cast<int>(length) ? directive.width - static_cast<int>(length) : 0;
    if (!directive.leftAlign) out.Pad(' ', padding);
    out.Put(body, length);
    if (directive.leftAlign) out.Pad(' ', padding);
}

// Lays a number out as spaces, sign or prefix, zeros, digits. The sign arrives apart from the
// magnitude, so the digit loop works on unsigned values only.
void PutNumber(Output& out, const Directive& directive, uint64_t magnitude, bool negative,
               unsigned base, bool upper) {
    // A 64-bit value has at most 20 decimal or 16 hexadecimal digits, the two bases used here.
    char digits[32];
    int count = 0;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The digits come out lowest first and are written in reverse below. The test at the end makes
    // the value 0 yield one digit.
    do {
        digits[count++] = alphabet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    bool zero = count == 1 && digits[0] == '0';
    // A missing precision and an explicit 0 both become 1, so the value 0 still prints as "0".
    int precision = directive.precision <= 0 ? 1 : directive.precision;
    if (precision > Output::kCapacity) precision = Output::kCapacity;
    int zeros = precision > count ? precision - count : 0;
    const char* prefix = negative ? "-" : "";
    // Replacing the sign loses nothing, because the base 16 calls pass negative as false.
    if (base == 16 && directive.hexPrefix && !zero) prefix = upper ? "0X" : "0x";
    int length = static_cast<int>(std::strlen(prefix)) + zeros + count;
    int padding = directive.width > length ? directive.width - length : 0;
    if (!directive.leftAlign && !directive.zeroPad) out.Pad(' ', padding);
    out.Put(prefix, std::strlen(prefix));
    // Zero padding goes after the sign, space padding before it: -42 has length 3, so "%05d" pads
    // by 2 and gives "-0042", while "%5d" gives "  -42". Left alignment overrides the zero flag.
    if (!directive.leftAlign && directive.zeroPad) out.Pad('0', padding);
    out.Pad('0', zeros);
    while (count > 0) out.Put(digits[--count]);
    if (directive.leftAlign) out.Pad(' ', padding);
}

// A UTF-16 string as the ANSI output sees it: ASCII kept, anything else as '?'.
void PutWideString(Output& out, const Directive& directive, const uint16_t* text) {
    char narrow[Output::kCapacity];
    size_t length = 0;
    if (!text) {
        static const uint16_t kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
        text = kNull;
    }
    for (; text[length] && length < sizeof narrow; ++length) {
        if (directive.precision >= 0 && length >= static_cast<size_t>(directive.precision)) break;
        narrow[length] = text[length] < 0x80 ? static_cast<char>(text[length]) : '?';
    }
    PutField(out, directive, narrow, length);
}

} // namespace

// Returns -1, 0 or 1. Bytes are compared unsigned, so those from 0x80 up sort after ASCII, and a
// string that is a prefix of the other sorts first.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    bool trailByte = false;
    for (; i < a.size() && i < b.size(); ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (!trailByte) {
            ca = FoldAscii(ca);
            cb = FoldAscii(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        // The second byte of a double-byte character can have the value of an ASCII letter and
        // must not be folded: 0x83 0x41 and 0x83 0x61 are different characters. Tracking the first
        // string is enough, since the bytes before this point matched and folding never touches a
        // lead byte.
        trailByte = !trailByte && IsDbcsLeadByte(static_cast<unsigned char>(a[i]));
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace plat::kernel

using plat::kernel::CompareNoCase;

extern "C" {

int WINAPI lstrlenA(LPCSTR lpString) {
    return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    return std::strcpy(lpString1, lpString2);
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    if (!lpString1 || !lpString2) return nullptr;
    if (iMaxLength <= 0) return lpString1;
    int i = 0;
    // The limit counts the terminating zero: with 4, "abcdef" is stored as "abc".
    for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
    lpString1[i] = '\0';
    return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    return std::strcat(lpString1, lpString2);
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    // A null pointer sorts before any string, and two nulls are equal.
    if (!lpString1 || !lpString2) return (lpString1 != nullptr) - (lpString2 != nullptr);
    return CompareNoCase(lpString1, lpString2);
}

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return (lpString1 != nullptr) - (lpString2 != nullptr);
    // Letters compare alphabetically first; of two strings that differ only in case, the one
    // with the lower-case letter first sorts first ("a" < "A" < "b").
    if (int folded = CompareNoCase(lpString1, lpString2)) return folded;
    // Only the case of letters differs here (second bytes of double-byte characters matched).
    for (size_t i = 0; lpString1[i]; ++i) {
        // The folded comparison returned 0, so both strings have the same length and testing one
        // for its end is enough.
        if (lpString1[i] != lpString2[i]) {
            // The operands are swapped on purpose: 'a' (97) against 'A' (65) gives 65 - 97, so the
            // lower-case letter sorts first.
            return plat::kernel::Sign(static_cast<unsigned char>(lpString2[i]) -
                                      static_cast<unsigned char>(lpString1[i]));
        }
    }
    return 0;
}

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
    using plat::kernel::Directive;
    using plat::kernel::Output;
    if (!lpOut) return 0;
    Output out(lpOut);
    if (!lpFmt) return out.Finish();
    for (const char* p = lpFmt; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Directive directive;
        // Flags may come in any order and repeat. Leading zeros end here, so "%010d" sets zeroPad
        // and leaves 10 as the width.
        for (;; ++p) {
            if (*p == '-')
                directive.leftAlign = true;
            else if (*p == '#')
                directive.hexPrefix = true;
            else if (*p == '0')
                directive.zeroPad = true;
            else
                break;
        }
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Growth stops once the value reaches 1024, so it peaks at 1023 * 10 + 9 = 10239 and
            // cannot overflow however many digits follow.
            if (directive.width < Output::kCapacity)
                directive.width = directive.width * 10 + (*p - '0');
        }
        if (*p == '.') {
            // A period without digits means precision 0, which prints no characters of a string.
            directive.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) {
                if (directive.precision < Output::kCapacity)
                    directive.precision = directive.precision * 10 + (*p - '0');
            }
        }
        // Size prefixes. 'l' is LONG, 32 bits as on the system; I64 and I are 64 bits here.
        enum { Default, Short, Wide, Bits64 } size = Default;
        if (*p == 'h') {
            size = Short;
            ++p;
        } else if (*p == 'l' || *p == 'w') {
            size = Wide;
            ++p;
        } else if (*p == 'I') {
            size = Bits64;
            if (p[1] == '6' && p[2] == '4')
                p += 3;
            else if (p[1] == '3' && p[2] == '2') {
                size = Default;
                p += 3;
            } else
                ++p;
        }
        char type = *p;
        // The format ended inside a directive: the unfinished part is dropped and the output so
        // far is kept.
        if (!type) break;
        ++p;
        switch (type) {
        case 'c':
        case 'C': {
            int value = va_arg(arglist, int);
            bool wide = type == 'C' ? size != Short : size == Wide;
            char c = wide ? (static_cast<uint16_t>(value) < 0x80 ? static_cast<char>(value) : '?')
                          : static_cast<char>(value);
            // The argument has already been taken, so later directives stay in step although
            // nothing is printed, not even the padding.
            if (wide ? static_cast<uint16_t>(value) == 0 : c == '\0') break; // zero: skipped
            plat::kernel::PutField(out, directive, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            bool wide = type == 'S' ? size != Short : size == Wide;
            if (wide) {
                plat::kernel::PutWideString(out, directive, va_arg(arglist, const uint16_t*));
                break;
            }
            const char* text = va_arg(arglist, const char*);
            if (!text) text = "(null)";
            size_t length = 0;
            while (text[length] &&
                   (directive.precision < 0 || length < size_t(directive.precision))) {
                ++length;
            }
            plat::kernel::PutField(out, directive, text, length);
            break;
        }
        case 'd':
        case 'i': {
            // The size decides how much of the argument counts: "%hd" with 70000 keeps the low 16
            // bits and prints 4464.
            int64_t value;
            if (size == Bits64)
                value = va_arg(arglist, int64_t);
            else if (size == Short)
                value = static_cast<int16_t>(va_arg(arglist, int));
            else
                value = va_arg(arglist, int32_t);
            // Negating in unsigned arithmetic is defined even for the smallest 64-bit value, where
            // negating the signed one would overflow.
            uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
            plat::kernel::PutNumber(out, directive, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            // Narrower values are widened without a sign, so -1 under "%x" prints eight f digits,
            // not sixteen.
            uint64_t value;
            if (size == Bits64)
                value = va_arg(arglist, uint64_t);
            else if (size == Short)
                value = static_cast<uint16_t>(va_arg(arglist, unsigned));
            else
                value = va_arg(arglist, uint32_t);
            plat::kernel::PutNumber(out, directive, value, false, type == 'u' ? 10 : 16,
                                    type == 'X');
            break;
        }
        case 'p': {
            Directive pointer = directive;
            // Replaces any given precision, so a pointer shows all its digits with leading zeros:
            // 8 on a 32-bit build, 16 on a 64-bit one.
            pointer.precision = 2 * sizeof(void*);
            plat::kernel::PutNumber(
                out, pointer, reinterpret_cast<uintptr_t>(va_arg(arglist, void*)), false, 16, true);
            break;
        }
        default:
            // No conversion: the character stands for itself ("%%" gives "%").
            out.Put(type);
            break;
        }
    }
    return out.Finish();
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
    va_list arglist;
    va_start(arglist, lpFmt);
    int length = wvsprintfA(lpOut, lpFmt, arglist);
    va_end(arglist);
    return length;
}

} // extern "C"
