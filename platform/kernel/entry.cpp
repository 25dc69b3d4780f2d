// entry.cpp: the process entry of a Win32 program on this layer: main calls WinMain with the
// executable's module handle, the command line after the program name, and SW_SHOWNORMAL (what
// a program started from the desktop receives), and exits with what WinMain returns.
// Built with ENTRY_PROGRAM_NAME (and ENTRY_PROGRAM_VERSION, ENTRY_PROGRAM_SUMMARY) it is the
// entry of a program that takes no arguments, answering as GNU programs do: --help and
// --version print and exit 0; any other option or argument is refused with exit status 2.
#include <windows.h>

#ifdef ENTRY_PROGRAM_NAME
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#endif

namespace {

// Skips the program name and the blanks after it, as the system's start-up code does.
LPSTR ArgumentsOf(LPSTR commandLine) {
    LPSTR p = commandLine;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

#ifdef ENTRY_PROGRAM_NAME
[[noreturn]] void RefuseArguments() {
    fprintf(stderr, "Try '%s --help' for more information.\n", ENTRY_PROGRAM_NAME);
    exit(2);
}

// Handles the command line of a program without arguments; returns only when there is none.
void CheckCommandLine(int argc, char** argv) {
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // "+": stop at the first argument that is no option, as POSIX asks; getopt names the
    // program from argv[0] in its own messages, so that is set to the program's name.
    argv[0] = const_cast<char*>(ENTRY_PROGRAM_NAME);
    for (int choice; (choice = getopt_long(argc, argv, "+", kOptions, nullptr)) != -1;) {
        if (choice == 'h') {
            printf("Usage: %s [OPTION]\n%s\n\n"
                   "      --help     display this help and exit\n"
                   "      --version  output version information and exit\n",
                   ENTRY_PROGRAM_NAME, ENTRY_PROGRAM_SUMMARY);
            exit(fflush(stdout) == 0 ? 0 : 1);
        }
        if (choice == 'V') {
            printf("%s %s\n", ENTRY_PROGRAM_NAME, ENTRY_PROGRAM_VERSION);
            exit(fflush(stdout) == 0 ? 0 : 1);
        }
        RefuseArguments(); // getopt has said which option it did not know
    }
    if (optind < argc) {
        fprintf(stderr, "%s: unexpected argument '%s'\n", ENTRY_PROGRAM_NAME, argv[optind]);
        RefuseArguments();
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef ENTRY_PROGRAM_NAME
    CheckCommandLine(argc, argv);
#else
    (void)argc;
    (void)argv;
#endif
    const int showNormal = 1; // SW_SHOWNORMAL
    int status =
        WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), showNormal);
    ExitProcess(static_cast<UINT>(status));
}
