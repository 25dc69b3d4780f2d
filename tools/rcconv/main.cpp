// rcconv: converts the resource script into a C++ source of tables for the Linux build.
// Usage: rcconv [-I DIR]... [--depfile FILE] SCRIPT.rc -o OUTPUT.cpp
// Exits non-zero with "file:line: error: ..." on anything it does not understand, and then
// leaves no output behind, so the build stops and reruns the conversion next time.
#include "cpp_writer.h"
#include "rc_parser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: rcconv [-I DIR]... [--depfile FILE] SCRIPT.rc -o OUTPUT.cpp\n");
    return 2;
}

// Make-style dependency lines escape spaces in file names.
std::string DepfilePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        out += c;
    }
    return out;
}

bool WriteWhole(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    rcconv::ParseOptions options;
    std::string input, output, depfile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc)
            options.includeDirs.push_back(argv[++i]);
        else if (arg.rfind("-I", 0) == 0 && arg.size() > 2)
            options.includeDirs.push_back(arg.substr(2));
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && input.empty())
            input = arg;
        else
            return Usage();
    }
    if (input.empty() || output.empty()) return Usage();

    rcconv::Script script;
    std::string error;
    if (!rcconv::ParseScriptFile(input, options, script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::remove(output.c_str());
        return 1;
    }
    const std::string tables =
        rcconv::WriteTables(script, std::filesystem::path(input).filename().string());
    if (!WriteWhole(output, tables)) {
        std::fprintf(stderr, "rcconv: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string lines = DepfilePath(output) + ":";
        for (const std::string& dependency : script.dependencies)
            lines += " " + DepfilePath(dependency);
        if (!WriteWhole(depfile, lines + "\n")) {
            std::fprintf(stderr, "rcconv: cannot write %s\n", depfile.c_str());
            std::remove(output.c_str());
            return 1;
        }
    }
    return 0;
}
