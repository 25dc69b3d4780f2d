// cpp_writer.cpp: the generated source's layout: one array per menu level, control list and
// icon image, then one table of entries registered from a static initializer.
#include "cpp_writer.h"

#include "win32_names.h"

#include <cstdio>
#include <sstream>

namespace rcconv {

std::string CppString(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            // Three-digit octal escapes end by themselves, unlike \x, so the next character
            // can never be read as part of the escape.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", b);
            out += escape;
        }
    }
    return out + "\"";
}

namespace {

const char* LanguageComment(uint16_t language) {
    return language == 0x0411 ? " // Japanese" : "";
}

class Writer {
  public:
    explicit Writer(const Script& script) : script_(script) {}

    std::string Write(const std::string& scriptName) {
        head_ << "// Resource tables made from " << scriptName
              << " by rcconv at build time; do not edit.\n"
              << "#include <platform/resources.h>\n\n#include <iterator>\n\nnamespace {\n\n";
        std::ostringstream entries;
        for (const auto& [kind, index] : script_.order) {
            switch (kind) {
            case ResourceKind::Menu:
                entries << MenuEntry(script_.menus[index], index);
                break;
            case ResourceKind::Dialog:
                entries << DialogEntry(script_.dialogs[index], index);
                break;
            case ResourceKind::Icon:
                entries << IconEntry(script_.icons[index], index);
                break;
            }
        }
        head_ << "const plat::ResourceEntry kEntries[] = {\n"
              << entries.str() << "};\n\n"
              << "struct Registration {\n"
              << "    Registration() { plat::RegisterResources(kEntries, std::size(kEntries)); }\n"
              << "} registration;\n\n}  // namespace\n";
        return head_.str();
    }

  private:
    static std::string NameFields(const ResourceName& name) {
        if (name.name.empty()) return "nullptr, " + std::to_string(name.ordinal);
        return CppString(name.name) + ", 0";
    }

    static std::string Hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }

    // Writes the arrays of one menu level, children first, and returns the array's name.
    std::string MenuLevel(const std::vector<MenuItem>& items, const std::string& prefix) {
        std::vector<std::string> children(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].flags & kMfPopup)
                children[i] = MenuLevel(items[i].items, prefix + "_" + std::to_string(i));
        }
        if (items.empty()) return "";
        const std::string array = prefix;
        head_ << "const plat::MenuItemTemplate " << array << "[] = {\n";
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuItem& item = items[i];
            head_ << "    {0x" << std::hex << item.flags << std::dec << ", " << item.id << ", "
                  << CppString(item.text) << ", "
                  << (children[i].empty() ? "nullptr, 0"
                                          : children[i] + ", " + std::to_string(item.items.size()))
                  << "},\n";
        }
        head_ << "};\n\n";
        return array;
    }

    std::string MenuEntry(const Menu& menu, size_t index) {
        const std::string base = "kMenu" + std::to_string(index);
        const std::string items = MenuLevel(menu.items, base + "Items");
        head_ << "const plat::MenuTemplate " << base << " = {"
              << (items.empty() ? "nullptr" : items) << ", " << menu.items.size() << "};\n\n";
        std::ostringstream entry;
        entry << "    {plat::ResourceType::Menu, " << NameFields(menu.name) << ", 0x" << std::hex
              << menu.language << std::dec << ", &" << base << ", nullptr, nullptr},"
              << LanguageComment(menu.language) << "\n";
        return entry.str();
    }

    std::string DialogEntry(const Dialog& dialog, size_t index) {
        const std::string base = "kDialog" + std::to_string(index);
        if (!dialog.controls.empty()) {
            head_ << "const plat::DialogControlTemplate " << base << "Controls[] = {\n";
            for (const DialogControl& c : dialog.controls) {
                head_ << "    {" << CppString(c.className) << ", " << Hex(c.style) << ", "
                      << Hex(c.exStyle) << ", " << c.x << ", " << c.y << ", " << c.cx << ", "
                      << c.cy << ", " << c.id << ", " << CppString(c.text) << ", " << c.textOrdinal
                      << "},\n";
            }
            head_ << "};\n\n";
        }
        head_ << "const plat::DialogTemplate " << base << " = {" << Hex(dialog.style) << ", "
              << Hex(dialog.exStyle) << ", " << dialog.x << ", " << dialog.y << ", " << dialog.cx
              << ", " << dialog.cy << ", " << CppString(dialog.caption) << ", "
              << dialog.fontPointSize << ", " << CppString(dialog.fontFace) << ", "
              << dialog.fontWeight << ", " << int(dialog.fontItalic) << ", "
              << int(dialog.fontCharset) << ", " << (dialog.extended ? "true" : "false") << ", "
              << (dialog.controls.empty() ? "nullptr" : base + "Controls") << ", "
              << dialog.controls.size() << "};\n\n";
        std::ostringstream entry;
        entry << "    {plat::ResourceType::Dialog, " << NameFields(dialog.name) << ", 0x"
              << std::hex << dialog.language << std::dec << ", nullptr, &" << base << ", nullptr},"
              << LanguageComment(dialog.language) << "\n";
        return entry.str();
    }

    std::string IconEntry(const Icon& icon, size_t index) {
        const std::string base = "kIcon" + std::to_string(index);
        for (size_t i = 0; i < icon.images.size(); ++i) {
            const DecodedImage& image = icon.images[i];
            head_ << "const uint32_t " << base << "Pixels" << i << "[] = {  // " << image.width
                  << " x " << image.height << ", " << image.bitCount << " bits a pixel";
            for (size_t p = 0; p < image.argb.size(); ++p) {
                head_ << (p % 8 == 0 ? "\n    " : " ") << Hex(image.argb[p]) << ",";
            }
            head_ << "\n};\n\n";
        }
        head_ << "const plat::IconImage " << base << "Images[] = {\n";
        for (size_t i = 0; i < icon.images.size(); ++i) {
            const DecodedImage& image = icon.images[i];
            head_ << "    {" << image.width << ", " << image.height << ", " << image.bitCount
                  << ", " << base << "Pixels" << i << "},\n";
        }
        head_ << "};\n\n";
        head_ << "const uint8_t " << base << "File[] = {";
        for (size_t b = 0; b < icon.file.size(); ++b) {
            head_ << (b % 16 == 0 ? "\n    " : " ") << unsigned(icon.file[b]) << ",";
        }
        head_ << "\n};\n\n";
        head_ << "const plat::IconTemplate " << base << " = {" << base << "Images, "
              << icon.images.size() << ", " << base << "File, " << icon.file.size() << "};\n\n";
        std::ostringstream entry;
        entry << "    {plat::ResourceType::Icon, " << NameFields(icon.name) << ", 0x" << std::hex
              << icon.language << std::dec << ", nullptr, nullptr, &" << base << "},"
              << LanguageComment(icon.language) << "\n";
        return entry.str();
    }

    const Script& script_;
    std::ostringstream head_;
};

} // namespace

std::string WriteTables(const Script& script, const std::string& scriptName) {
    return Writer(script).Write(scriptName);
}

} // namespace rcconv
