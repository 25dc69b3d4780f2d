// profile_fuzz.cpp: libFuzzer target for the profile (INI) reader and editor. Any bytes are a
// profile text; every read must stay inside its exactly sized buffer and end as documented, a
// cut read must be the start of the whole one, and an edit must read back as written while every
// other section and key reads as before.
// Input: byte 0 picks the buffer size, byte 1 the edit, the rest is the file text.
#include "kernel/kernel_private.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat::kernel::profile;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads into a buffer of exactly `size` bytes, so the sanitizer sees any byte written past it.
std::string Read(std::string_view text, const char* section, const char* key, DWORD size,
                 DWORD* result) {
    std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
    *result = ReadString(text, section, key, "dflt", size ? buffer.get() : nullptr, size);
    return std::string(buffer.get(), size);
}

std::string ReadWhole(std::string_view text, const char* section, const char* key) {
    DWORD size = static_cast<DWORD>(text.size() + 16);
    DWORD result;
    std::string bytes = Read(text, section, key, size, &result);
    return bytes.substr(0, result);
}

// Returns the whole value.
std::string CheckValueRead(std::string_view text, const char* section, const char* key,
                           DWORD size) {
    DWORD result;
    std::string bytes = Read(text, section, key, size, &result);
    std::string whole = ReadWhole(text, section, key);
    if (size == 0) {
        Check(result == 0);
        return whole;
    }
    Check(result < size && bytes[result] == '\0');
    Check(result == (whole.size() < size - 1 ? whole.size() : size - 1));
    Check(std::memcmp(bytes.data(), whole.data(), result) == 0);
    return whole;
}

void CheckListRead(std::string_view text, const char* section, DWORD size) {
    DWORD result;
    std::string bytes = Read(text, section, nullptr, size, &result);
    if (size == 0) {
        Check(result == 0);
        return;
    }
    if (size == 1) {
        Check(result == 0 && bytes[0] == '\0');
        return;
    }
    // The whole list: names each with its zero, then one more zero (not counted).
    std::string whole = ReadWhole(text, section, nullptr);
    Check(std::memcmp(bytes.data(), whole.data(), result) == 0);
    Check(bytes[result] == '\0');
    if (whole.size() + 1 <= size) {
        Check(result == whole.size());
        Check(result == 0 ? bytes[1] == '\0' : bytes[result - 1] == '\0');
    } else {
        // Cut: the last name is shortened and two zeros end the buffer.
        Check(result == size - 2 && bytes[size - 1] == '\0');
    }
}

std::string ExpectedValue(std::string value) {
    std::string_view trimmed = Trim(value);
    if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
        trimmed.back() == trimmed.front()) {
        trimmed = trimmed.substr(1, trimmed.size() - 2);
    }
    return std::string(trimmed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const DWORD bufferSize = data[0] % 24;
    const uint8_t editChoice = data[1];
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    // Names to look up: fixed ones and the first few the text itself holds.
    std::vector<std::string> sections = {"Vitrane2", "S"};
    std::vector<std::string> keys = {"pos", "k"};
    std::vector<Line> lines = ParseLines(text);
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section && sections.size() < 4) sections.emplace_back(line.name);
        if (line.kind == LineKind::Entry && keys.size() < 4) keys.emplace_back(line.name);
    }

    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            std::string whole = CheckValueRead(text, section.c_str(), key.c_str(), bufferSize);
            UINT number = ParseInt(whole, 7);
            (void)number;
        }
        CheckListRead(text, section.c_str(), bufferSize);
    }
    CheckListRead(text, nullptr, bufferSize);

    // One edit, chosen by byte 1: set, delete a key, or delete a section.
    const std::string& section = sections[editChoice % sections.size()];
    const std::string& key = keys[(editChoice / 8) % keys.size()];
    std::string value;
    for (size_t i = 0; i < (editChoice / 64) * 3 && i + 2 < size; ++i) {
        char c = static_cast<char>(data[size - 1 - i]);
        if (c != '\r' && c != '\n' && c != '\0') value += c;
    }
    int mode = editChoice % 3;
    const char* keyArgument = mode == 2 ? nullptr : key.c_str();
    const char* valueArgument = mode == 0 ? value.c_str() : nullptr;
    std::string edited;
    if (ApplyEdit(text, section.c_str(), keyArgument, valueArgument, edited) != EditError::None) {
        return 0;
    }

    if (mode == 0) {
        Check(ReadWhole(edited, section.c_str(), key.c_str()) == ExpectedValue(value));
    } else {
        std::vector<Line> after = ParseLines(edited);
        long header = FindSection(after, section);
        if (mode == 2)
            Check(header < 0);
        else
            Check(header < 0 || FindEntry(after, header, key) < 0);
    }
    // Everything else reads as it did.
    for (const std::string& other : sections) {
        bool sameSection = plat::kernel::CompareNoCase(Trim(other), Trim(section)) == 0;
        if (sameSection && mode == 2) continue;
        for (const std::string& otherKey : keys) {
            if (sameSection && plat::kernel::CompareNoCase(Trim(otherKey), Trim(key)) == 0)
                continue;
            Check(ReadWhole(text, other.c_str(), otherKey.c_str()) ==
                  ReadWhole(edited, other.c_str(), otherKey.c_str()));
        }
    }
    return 0;
}
