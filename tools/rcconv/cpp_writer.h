// cpp_writer.h: writes a parsed script as a C++ source of resource tables that registers
// itself with the platform layer when the program starts.
#pragma once

#include "rc_model.h"

#include <string>

namespace rcconv {

// The whole generated source; scriptName appears in its opening comment only.
std::string WriteTables(const Script& script, const std::string& scriptName);

// A C++ string literal holding exactly these bytes.
std::string CppString(const std::string& bytes);

} // namespace rcconv
