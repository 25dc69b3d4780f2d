// resource_table.cpp: the registry of the program's resource tables and the lookups by name
// (without regard to case) and by number. Limits: ASCII case folding only, as resource names
// in the script are ASCII; the first match wins whatever its language.
#include <platform/resources.h>

#include <vector>

namespace plat {

namespace {

struct RegisteredTable {
    const ResourceEntry* entries;
    size_t count;
};

// Constructed on first use: the generated tables register from static initializers, whose
// order against this file's is not defined.
std::vector<RegisteredTable>& Tables() {
    static std::vector<RegisteredTable> tables;
    return tables;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool NamesEqual(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (UpperAscii(*a) != UpperAscii(*b)) return false;
    }
    return *a == *b;
}

// "#123" names resource number 123, as FindResource reads it; anything else after '#' is a
// plain name.
bool ParseNumberName(const char* name, WORD& ordinal) {
    if (name[0] != '#' || name[1] == '\0') return false;
    unsigned value = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFF) return false;
    }
    ordinal = static_cast<WORD>(value);
    return true;
}

} // namespace

void RegisterResources(const ResourceEntry* entries, size_t count) {
    if (entries && count) Tables().push_back({entries, count});
}

const ResourceEntry* FindResourceEntry(ResourceType type, LPCSTR name) {
    if (!name) return nullptr;
    WORD ordinal = 0;
    const bool byNumber = IS_INTRESOURCE(name);
    if (byNumber) {
        ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        if (ordinal == 0) return nullptr;
    }
    const bool byNumberString = !byNumber && ParseNumberName(name, ordinal);
    for (const RegisteredTable& table : Tables()) {
        for (size_t i = 0; i < table.count; ++i) {
            const ResourceEntry& entry = table.entries[i];
            if (entry.type != type) continue;
            if (byNumber || byNumberString) {
                if (!entry.name && entry.ordinal == ordinal) return &entry;
            } else if (entry.name && NamesEqual(entry.name, name)) {
                return &entry;
            }
        }
    }
    return nullptr;
}

const MenuTemplate* FindMenuTemplate(LPCSTR name) {
    const ResourceEntry* entry = FindResourceEntry(ResourceType::Menu, name);
    return entry ? entry->menu : nullptr;
}

const DialogTemplate* FindDialogTemplate(LPCSTR name) {
    const ResourceEntry* entry = FindResourceEntry(ResourceType::Dialog, name);
    return entry ? entry->dialog : nullptr;
}

const IconTemplate* FindIconTemplate(LPCSTR name) {
    const ResourceEntry* entry = FindResourceEntry(ResourceType::Icon, name);
    return entry ? entry->icon : nullptr;
}

const IconImage* ChooseIconImage(const IconTemplate& icon, int size) {
    const IconImage* exact = nullptr;
    const IconImage* larger = nullptr;
    const IconImage* largest = nullptr;
    for (size_t i = 0; i < icon.imageCount; ++i) {
        const IconImage& image = icon.images[i];
        if (image.width == size && !exact) exact = &image;
        if (image.width > size && (!larger || image.width < larger->width)) larger = &image;
        if (!largest || image.width > largest->width) largest = &image;
    }
    if (exact) return exact;
    if (larger) return larger;
    return largest;
}

} // namespace plat
