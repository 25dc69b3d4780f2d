// The resource converter on scripts of its own: what it reads from a well-formed script, and
// the file:line message it gives for each kind of mistake.
#include "ico_reader.h"
#include "rc_parser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Feeds small scripts and icon files to the resource converter and checks the parsed result or the
// error text. The fixture gives each test a directory of its own; Write puts files there, and
// Parse saves a script as test.rc and runs the parser on it. Files that a script includes or names
// must therefore be written before Parse is called. One test runs the converter program itself
// through the shell, and the icon reader tests work on bytes in memory, altering the valid icon
// that TinyIco builds.
class Converter : public ::testing::Test {
  protected:
    // The process id and the test's name keep parallel runs out of each other's files. The
    // directory is removed first because an aborted run with the same process id may have left one
    // behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("vitrane2_rcconv_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        // Binary mode keeps the bytes as given, which the code page and icon tests depend on. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // anyone opens it.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Parses the script; returns the error, or "" on success.
    std::string Parse(const std::string& script, rcconv::Script& out) {
        std::string error;
        const std::string path = Write("test.rc", script);
        return rcconv::ParseScriptFile(path, {}, out, error) ? "" : error;
    }

    fs::path dir_;
};

// A minimal 16 × 16 icon of 1 bit a pixel, every pixel opaque black.
std::string TinyIco() {
    // The length is spelled out because the text holds zero bytes, at the first of which a plain
    // literal would end. The fields are reserved 0, type 1 for an icon, and 1 image.
    std::string ico("\0\0\1\0\1\0", 6);
    // Header, two palette entries, colour bits and mask: 40 + 8 + 64 + 64 = 176, which still fits
    // the single byte it is cast to below. A row of 16 one-bit pixels is 2 bytes, padded to 4.
    const uint32_t imageBytes = 40 + 8 + 4 * 16 + 4 * 16;
    // The image starts at 22, right after the 6-byte directory header and this 16-byte entry.
    const unsigned char entry[16] = {
        16, 16, 2, 0, 1, 0, 1, 0, static_cast<unsigned char>(imageBytes), 0, 0, 0, 22, 0, 0, 0};
    ico.append(reinterpret_cast<const char*>(entry), 16);
    // The height is 32 for a 16-pixel icon because an icon's bitmap header counts the colour rows
    // and the mask rows together.
    const unsigned char header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 1, 0};
    ico.append(reinterpret_cast<const char*>(header), 40);
    ico.append("\0\0\0\0\xFF\xFF\xFF\0", 8); // palette: black, white
    // Colour index 0 is black and mask bit 0 is opaque, so zeros serve for both halves. The whole
    // file comes to 22 + 176 = 198 bytes.
    ico.append(std::string(4 * 16 * 2, '\0'));
    return ico;
}

TEST_F(Converter, ReadsEveryConstructOfTheSubset) {
    Write("ids.h",
          "/* ids */\n#ifndef IDS_H\n#define IDS_H\n#define IDC_X 5\n#define IDM_BASE 100\n"
          "#define IDM_NEXT (IDM_BASE + 1)\n#define NUMBERED 42\nthis line is ignored in a header\n"
          "#endif\n");
    Write("tiny.ico", TinyIco());
    rcconv::Script script;
    const std::string error =
        Parse("#pragma code_page(65001)\n"
              "#include <windows.h>\n"
              "#include \"ids.h\"\n"
              "#include \"ids.h\"\n" // the guard makes the second inclusion empty
              "#ifdef RC_INVOKED\n"
              "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
              "#else\n"
              "this is never read\n"
              "#endif\n"
              "Tiny ICON DISCARDABLE \"tiny.ico\"\n"
              "NUMBERED MENU\n"
              "BEGIN\n"
              "  POPUP \"&File\" // comment\n"
              "  BEGIN\n"
              "    MENUITEM \"&Open\", IDM_BASE, CHECKED\n"
              "    MENUITEM \"&Next\", IDM_NEXT, GRAYED, INACTIVE\n"
              "    POPUP \"Empty\" { }\n"
              "  END\n"
              "  MENUITEM \"He said \"\"hi\"\"\\tF1\", 3 MENUBREAK\n"
              "END\n"
              "D DIALOGEX 1, 2, 30, 40\n"
              "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\n"
              "STYLE WS_POPUP | NOT WS_POPUP | WS_CHILD /* a\n"
              "   comment over lines */\n"
              "EXSTYLE WS_EX_TOOLWINDOW\n"
              "FONT 8, \"ｶﾅ\", 700, 1, 128\n"
              "BEGIN\n"
              "  CONTROL \"c\", IDC_X, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 3, 4, "
              "WS_EX_STATICEDGE\n"
              "  ICON NUMBERED, -1, 5, 6\n"
              "  CTEXT \"t\\\\\", 7, 1, 2, 3, 4, SS_NOPREFIX\n"
              "END\n",
              script);
    ASSERT_EQ(error, "");

    // The icon, the menu and the dialog; the LANGUAGE line is not a resource of its own.
    ASSERT_EQ(script.order.size(), 3u);
    ASSERT_EQ(script.icons.size(), 1u);
    // Written as Tiny in the script: names are turned into capitals.
    EXPECT_EQ(script.icons[0].name.name, "TINY");
    ASSERT_EQ(script.icons[0].images.size(), 1u);
    EXPECT_EQ(script.icons[0].images[0].width, 16);
    EXPECT_EQ(script.icons[0].images[0].argb[0], 0xFF000000u);

    ASSERT_EQ(script.menus.size(), 1u);
    const rcconv::Menu& menu = script.menus[0];
    EXPECT_EQ(menu.name.name, "");
    // NUMBERED is a macro for 42, so the menu is known by number and its name stays empty.
    EXPECT_EQ(menu.name.ordinal, 42);
    // Sublanguage 1 shifted left by 10, plus primary language 0x09. The line stands inside #ifdef
    // RC_INVOKED, so this also shows that the name counts as defined.
    EXPECT_EQ(menu.language, 0x0409);
    ASSERT_EQ(menu.items.size(), 2u);
    const rcconv::MenuItem& file = menu.items[0];
    EXPECT_EQ(file.flags, 0x10u);
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].flags, 0x8u); // checked
    EXPECT_EQ(file.items[0].id, 100u);
    // GRAYED gives 1 and INACTIVE gives 2; the options add up.
    EXPECT_EQ(file.items[1].flags, 0x3u); // grayed and disabled
    EXPECT_EQ(file.items[1].id, 101u);
    EXPECT_EQ(file.items[2].flags, 0x10u);
    EXPECT_TRUE(file.items[2].items.empty());
    // In the script a doubled quote stands for one quote and \t for a tab.
    EXPECT_EQ(menu.items[1].text, "He said \"hi\"\tF1");
    // The option is accepted although the script has no comma between the id and MENUBREAK.
    EXPECT_EQ(menu.items[1].flags, 0x40u); // menu break

    ASSERT_EQ(script.dialogs.size(), 1u);
    const rcconv::Dialog& dialog = script.dialogs[0];
    EXPECT_EQ(dialog.name.name, "D");
    EXPECT_EQ(dialog.language, 0x0411); // its own LANGUAGE wins
    EXPECT_TRUE(dialog.extended);
    // NOT takes WS_POPUP out again, which leaves 0x40000000 from the STYLE line; 0x40 is added
    // without being written there.
    EXPECT_EQ(dialog.style, 0x40000040u); // WS_CHILD, and DS_SETFONT for the FONT line
    EXPECT_EQ(dialog.exStyle, 0x80u);
    EXPECT_EQ(dialog.fontFace, "\xB6\xC5"); // half-width ｶﾅ, one byte each
    EXPECT_EQ(dialog.fontWeight, 700);
    EXPECT_EQ(dialog.fontItalic, 1);
    EXPECT_EQ(dialog.fontCharset, 128);
    ASSERT_EQ(dialog.controls.size(), 3u);
    const rcconv::DialogControl& check = dialog.controls[0];
    EXPECT_EQ(check.className, "BUTTON");
    // WS_CHILD and WS_VISIBLE make 0x50000000 and are added by the converter; WS_TABSTOP gives
    // 0x10000 and BS_AUTOCHECKBOX 3.
    EXPECT_EQ(check.style, 0x50010003u);
    EXPECT_EQ(check.exStyle, 0x20000u);
    EXPECT_EQ(check.id, 5);
    const rcconv::DialogControl& icon = dialog.controls[1];
    // An icon control keeps a numeric reference in textOrdinal and leaves the text empty, the same
    // split as for resource names.
    EXPECT_EQ(icon.textOrdinal, 42);
    EXPECT_EQ(icon.text, "");
    EXPECT_EQ(icon.id, -1);
    EXPECT_EQ(icon.style, 0x50000003u);
    // The script gives this icon only a position; a size left out becomes 0.
    EXPECT_EQ(icon.cx, 0);
    const rcconv::DialogControl& text = dialog.controls[2];
    // The script holds two backslashes, which are the escape for one.
    EXPECT_EQ(text.text, "t\\");
    // 0x50000000 for child and visible, 0x80 for SS_NOPREFIX and 1 for SS_CENTER, which CTEXT
    // brings along.
    EXPECT_EQ(text.style, 0x50000081u); // centred, no prefix; a stated style drops WS_GROUP
}

TEST_F(Converter, CodePage932SourceKeepsTrailBackslashes) {
    rcconv::Script script;
    // 表示 in code page 932: 0x95 0x5C 0x8E 0xA6; the 0x5C must not start an escape.
    const std::string error = Parse(
        "#pragma code_page(932)\nM MENU\nBEGIN\n MENUITEM \"\x95\x5C\x8E\xA6\", 1\nEND\n", script);
    ASSERT_EQ(error, "");
    ASSERT_EQ(script.menus.size(), 1u);
    // The text is already in the output's code page, so the four bytes come through unchanged.
    EXPECT_EQ(script.menus[0].items[0].text, "\x95\x5C\x8E\xA6");
}

TEST_F(Converter, RejectsMistakesWithFileAndLine) {
    Write("bad.h", "#define OK 1\n#bogus\n");
    // One image is announced, but its entry is filled with 0x7F, so its size and offset point far
    // beyond the 22 bytes of the file.
    Write("broken.ico", std::string("\0\0\1\0\1\0", 6) + std::string(16, '\x7F'));
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"X FOO\n", 1, "unknown resource type 'FOO'"},
        {"X STRINGTABLE\n", 1, "resources of type STRINGTABLE are not supported"},
        {"M MENU\nBEGIN\n MENUITEM \"a\" 1\nEND\n", 3, "expected ',' and the item's id"},
        {"M MENU\nBEGIN\n MENUITEM \"a, 1\nEND\n", 3, "string not closed on its line"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", IDM_NOPE\nEND\n", 3, "unknown name 'IDM_NOPE'"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", 70000\nEND\n", 3, "menu id 70000 is out of range"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", 1, BOLD\nEND\n", 3, "unknown menu item option"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", 1\n", 3,
         "expected MENUITEM, POPUP or END, found the end"},
        {"M MENU\nBEGIN\n BUTTON \"a\", 1\nEND\n", 3,
         "expected MENUITEM, POPUP or END, found 'BUTTON'"},
        {"D DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP\nBEGIN\nEND\n", 2, "needs #include <windows.h>"},
        {"D DIALOG 0, 0, 40000, 1\nBEGIN\nEND\n", 1, "width 40000 is out of range"},
        {"D DIALOG 0, 0, 1\nBEGIN\nEND\n", 2, "expected ',' after the width"},
        {"D DIALOG 0, 0, 1, 1\nBEGIN\n EDITTEXT 1, 2, 3, 4, 5\nEND\n", 3,
         "control EDITTEXT is not supported"},
        {"D DIALOG 0, 0, 1, 1\nMENU X\nBEGIN\nEND\n", 2,
         "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN"},
        {"D DIALOG 0, 0, 1, 1\nFONT 9, \"a\", 400, 0, 0\nBEGIN\nEND\n", 2, "found ','"},
        {"M MENU\nBEGIN\n MENUITEM \"\xE5\x85\x83\", 1\nEND\n", 3,
         "needs #pragma code_page(65001)"},
        {"#pragma code_page(65001)\nM MENU\nBEGIN\n MENUITEM \"\xE5\x85\", 1\nEND\n", 4,
         "not valid UTF-8"},
        {"#pragma code_page(65001)\nM MENU\nBEGIN\n MENUITEM \"\xF0\x9F\x98\x80\", 1\nEND\n", 4,
         "code page 932 lacks"},
        {"#pragma code_page(1252)\n", 1, "code page 1252 is not supported"},
        {"M MENU\nBEGIN\n MENUITEM \"a\\q\", 1\nEND\n", 3, "unknown escape \\q"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", 1 @\nEND\n", 3, "unexpected character '@'"},
        {"#define TWICE(x) x\n", 1, "function-like macro 'TWICE' is not supported"},
        {"#define LOOP LOOP\nM MENU\nBEGIN\n MENUITEM \"a\", LOOP\nEND\n", 4,
         "defined in terms of itself"},
        {"#if 1\n#endif\n", 1, "#if is not supported"},
        {"#ifdef X\nM MENU\n", 1, "#if without #endif"},
        {"#endif\n", 1, "#endif without #if"},
        {"#include \"missing.h\"\n", 1, "cannot find include file 'missing.h'"},
        {"#include <stdio.h>\n", 1, "cannot include <stdio.h>"},
        {"/* never closed\nM MENU\n", 2, "comment not closed"},
        {"I ICON \"missing.ico\"\n", 1, "cannot find icon file 'missing.ico'"},
        {"I ICON \"broken.ico\"\n", 1, "icon file 'broken.ico': image 1 lies outside the file"},
        {"I ICON 5\n", 1, "expected the icon's file name in quotes, found a number"},
        {"I ICON missing.ico\n", 1, "unexpected character '.'"},
        {"LANGUAGE 0x11\n", 1, "expected ',' between the primary language and the sublanguage"},
        {"M MENU\nBEGIN\nEND\n, \n", 4, "unexpected ','"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        rcconv::Script script;
        const std::string error = Parse(c.script, script);
        const std::string where =
            (dir_ / "test.rc").string() + ":" + std::to_string(c.line) + ": error: ";
        // rfind with start 0 matches only at the very beginning, so this is a prefix test: the
        // message must open with the path and line. The next check accepts its wording anywhere in
        // the text.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(Converter, MistakeInAnIncludedFileNamesThatFile) {
    Write("bad.h", "#define OK 1\n#bogus\n");
    rcconv::Script script;
    const std::string error = Parse("// ok\n#include \"bad.h\"\n", script);
    EXPECT_EQ(error, (dir_ / "bad.h").string() + ":2: error: unknown directive #bogus");
}

TEST_F(Converter, ProgramFailsTheBuildAndLeavesNoOutput) {
    const std::string script = Write("bad.rc", "M MENU\nBEGIN\n MENUITEM \"a\" 1\nEND\n");
    const fs::path output = dir_ / "out.cpp", errors = dir_ / "errors.txt";
    // An output from an earlier run is put in place first. Without it the last check would pass
    // even if the program never removed anything.
    std::ofstream(output) << "stale tables";
    // The quotes keep paths with spaces in one piece, and the error stream goes to a file because
    // std::system hands back only a status.
    const std::string command = std::string("'") + VITRANE2_RCCONV + "' '" + script + "' -o '" +
                                output.string() + "' 2> '" + errors.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    std::ifstream in(errors);
    std::stringstream message;
    message << in.rdbuf();
    EXPECT_NE(message.str().find(script + ":3: error: expected ','"), std::string::npos)
        << message.str();
    EXPECT_FALSE(fs::exists(output)) << "a failed conversion must not leave old tables behind";
}

TEST(IcoReader, RejectsMalformedFilesWithoutReadingPastThem) {
    const std::string good = TinyIco();
    // Overwrites as many bytes as it is given, so the file stays 198 bytes long and only the
    // chosen field changes. The directory entry starts at 6, with the image size at 14 and its
    // offset at 18; the bitmap header starts at 22.
    auto with = [&](size_t at, std::string bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Case {
        std::string file;
        const char* message;
    };
    // Offset 0xFFFFFFF0 plus the size 176 wraps to 160 in 32 bits, which would look as if it lay
    // inside the 198 bytes; the bounds check must not be fooled by that. A count of 16 needs 6 +
    // 16 * 16 = 262 bytes of directory. An image size of 0x30 = 48 lies inside the file, but
    // covers only the header and the palette, not the pixels.
    const Case cases[] = {
        {"", "not an icon file"},
        {with(2, std::string("\2\0", 2)), "not an icon file"}, // a cursor
        {with(4, std::string("\0\0", 2)), "holds no images"},
        {with(4, std::string("\x10\0", 2)), "directory is cut short"},
        {with(14, std::string("\xFF\xFF\0\0", 4)), "lies outside the file"},
        {with(18, std::string("\xF0\xFF\xFF\xFF", 4)), "lies outside the file"},
        {with(22, "\x89PNG\r\n\x1A\n"), "PNG-compressed"},
        {with(22 + 14, std::string("\x10\0", 2)), "16 bits a pixel is not supported"},
        {with(22 + 4, std::string("\0\x10\0\0", 4)), "unusable size"},
        {with(22 + 16, std::string("\1\0\0\0", 4)), "compressed bitmaps are not supported"},
        {good.substr(0, good.size() - 1), "lies outside the file"},
        {with(14, std::string("\x30\0\0\0", 4)), "shorter than its header says"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
        std::vector<rcconv::DecodedImage> images;
        std::string error;
        EXPECT_FALSE(rcconv::DecodeIco(bytes, images, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    const std::vector<uint8_t> bytes(good.begin(), good.end());
    std::vector<rcconv::DecodedImage> images;
    std::string error;
    // The unaltered icon must decode; otherwise the rejections above could be due to the base file
    // and not to the changed bytes.
    EXPECT_TRUE(rcconv::DecodeIco(bytes, images, error)) << error;
}

} // namespace
