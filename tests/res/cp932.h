// cp932.h: test helper: UTF-8 text as the code page 932 bytes the layer receives.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

// Converts the whole string in one iconv call, into a buffer of twice its length plus 4 that is
// then cut to the bytes written. It throws if there is no converter or iconv reports failure.
inline std::string Cp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
    std::string input = utf8, output(utf8.size() * 2 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size(), outLeft = output.size();
    const size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + utf8);
    output.resize(output.size() - outLeft);
    return output;
}
