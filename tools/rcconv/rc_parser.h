// rc_parser.h: reads a resource script: the preprocessor lines it uses (#include, #define,
// #ifdef/#ifndef/#else/#endif, #pragma code_page), LANGUAGE, MENU, DIALOG/DIALOGEX and ICON.
// Texts are converted to code page 932 with iconv. Limits: no #if expressions, no function-like
// macros, no MENUEX, string tables, bitmaps, cursors or version resources.
#pragma once

#include "rc_model.h"

#include <string>
#include <vector>

namespace rcconv {

struct ParseOptions {
    std::vector<std::string> includeDirs; // searched after the including file's folder
};

// Reads the script at path. On any error returns false and sets error to
// "file:line: error: what is wrong".
bool ParseScriptFile(const std::string& path, const ParseOptions& options, Script& script,
                     std::string& error);

// Converts text in the given code page (65001 or 932) to code page 932 bytes; false when the
// text is not valid in its code page or has a character that code page 932 lacks.
bool ConvertToCp932(const std::string& text, int codePage, std::string& out);

} // namespace rcconv
