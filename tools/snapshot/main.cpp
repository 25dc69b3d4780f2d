// vitrane2-snapshot: runs the real clock (its WinMain) on the headless desktop in virtual time
// and writes the screen, taken while the clock is still shown, as a PNG.
// Limits: the clock's settings start from a copy of the given file, and what the clock saves
// at its exit goes to that copy, which is then deleted; the user's own files are never touched.
#include <windows.h>

#include <platform/headless.h>

#include "settings/settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

// Parses the command line, builds an in-memory desktop, lets the clock's WinMain run on it and
// saves a picture. Options are fully checked first, then the desktop is set, then a temporary
// settings file is prepared, and only then does the clock start. A callback scheduled in virtual
// time takes the picture and asks the windows to close, which lets WinMain return and main report
// the result. Bad options end the process through Refuse with status 2; later failures return 1
// from main so that the temporary directory is still removed.
const char kUsage[] =
    "Usage: vitrane2-snapshot [OPTION]...\n"
    "Runs the Vitrane2 clock on an in-memory desktop and writes a picture of the screen.\n"
    "Time is virtual: the run takes a moment whatever --seconds says.\n"
    "\n"
    "  --wallpaper=WHAT     the desktop behind the clock: \"pattern\" (a built-in colour\n"
    "                       checkerboard, the default), a colour #RRGGBB, or a PNG file\n"
    "                       (tiled when smaller than the screen)\n"
    "  --size=WxH           the screen size, 16 to 8192 each (default 1024x768)\n"
    "  --time=\"YYYY-MM-DD HH:MM:SS\"|now\n"
    "                       the local time when the clock starts (default 1999-07-17 10:08:30;\n"
    "                       now: this machine's time)\n"
    "  --ticks=N            milliseconds since system start, for the uptime (default 0)\n"
    "  --ini=FILE           start from these settings (a Vitrane2 INI file); the file is\n"
    "                       read through a temporary copy and never written; an empty\n"
    "                       file holds no settings (default: no file, the first-run settings)\n"
    "  --seconds=N          virtual seconds the clock runs before the picture, 0 to 86400\n"
    "                       (default 3)\n"
    "  --output=FILE        the PNG to write (default vitrane2-snapshot.png); written\n"
    "                       through a symbolic link, and never over anything but a file\n"
    "  --window             write only the clock's window, not the whole screen\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Options also take their value as the next argument (--size 640x480); \"--\" ends them.\n"
    "Exit status: 0 picture written, 1 the picture could not be written, 2 bad options.\n";

// The initial values are the defaults the usage text promises, so the two must change together. An
// ini without a value means that no file was given, which differs from an empty file.
struct Options {
    std::string wallpaper = "pattern";
    int width = 1024;
    int height = 768;
    int year = 1999, month = 7, day = 17, hour = 10, minute = 8, second = 30;
    DWORD ticks = 0;
    std::optional<std::string> ini;
    unsigned seconds = 3;
    std::string output = "vitrane2-snapshot.png";
    bool windowOnly = false;
};

// It leaves through exit, which does not run the destructors of main's locals. Call it only before
// SettingsCopy has made its directory, or that directory would stay behind.
[[noreturn]] void Refuse(const std::string& message) {
    fprintf(stderr, "vitrane2-snapshot: %s\nTry 'vitrane2-snapshot --help' for the options.\n",
            message.c_str());
    exit(2);
}

// Reads a whole unsigned decimal number no larger than `limit`.
bool ReadNumber(const std::string& text, unsigned long long limit, unsigned long long& value) {
    // Twenty digits are enough for any 64-bit number. Signs and spaces fail the digit test below,
    // while leading zeros are accepted: "007" reads as 7.
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
        // Testing after each digit also prevents overflow: with a limit of 8192, value is at most
        // 8192 before the next multiplication by ten.
        if (value > limit) return false;
    }
    return true;
}

// True for a regular file this process can open for reading.
bool IsReadableFile(const std::string& path) {
    struct stat info;
    // The type test comes before the open, so directories and devices are turned down; stat
    // follows symbolic links, so a link to a regular file passes.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           std::ifstream(path, std::ios::binary).good();
}

bool IsLeapYear(int year) {
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be known to be 1 to 12, since it indexes the table; ParseTime tests
    // it before calling.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void ParseSize(const std::string& text, Options& options) {
    const size_t x = text.find('x');
    unsigned long long width = 0, height = 0;
    // A missing x is caught first, so x + 1 is only used on a real position. A second x, as in
    // "640x480x2", fails because "480x2" is not a number.
    if (x == std::string::npos || !ReadNumber(text.substr(0, x), 8192, width) ||
        !ReadNumber(text.substr(x + 1), 8192, height) || width < 16 || height < 16)
        Refuse("--size must be WIDTHxHEIGHT with each from 16 to 8192, not \"" + text + "\"");
    options.width = int(width);
    options.height = int(height);
}

void ParseTime(const std::string& text, Options& options) {
    if (text == "now") {
        time_t now = time(nullptr);
        tm local;
        if (!localtime_r(&now, &local)) Refuse("this machine's local time cannot be read");
        options.year = local.tm_year + 1900;
        options.month = local.tm_mon + 1;
        options.day = local.tm_mday;
        options.hour = local.tm_hour;
        options.minute = local.tm_min;
        options.second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
        return;
    }
    int year, month, day, hour, minute, second;
    char extra;
    // The trailing %c detects leftover text: a clean value fills six fields, while "1999-07-17
    // 10:08:30Z" fills seven and is refused.
    const bool read = sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour,
                             &minute, &second, &extra) == 6;
    // read is tested first because a failed scan leaves some of the numbers unset. The lower
    // bounds matter since %2d also accepts a sign, so "-1" would arrive as a negative hour.
    if (!read || year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        Refuse("--time must be a real date and time \"YYYY-MM-DD HH:MM:SS\" or now, not \"" + text +
               "\"");
    options.year = year;
    options.month = month;
    options.day = day;
    options.hour = hour;
    options.minute = minute;
    options.second = second;
}

void CheckWallpaper(const std::string& text) {
    if (text == "pattern") return;
    // Indexing the first character relies on ParseOptions having refused empty values. A file
    // whose name starts with # is taken as a colour unless its path is written as "./#name".
    if (text[0] == '#') {
        if (text.size() != 7 ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Refuse("--wallpaper colour must be #RRGGBB, not \"" + text + "\"");
        return;
    }
    // Only readability is tested here; whether the file is a usable PNG shows when SetUpDesktop
    // loads it.
    if (!IsReadableFile(text)) Refuse("cannot read the wallpaper \"" + text + "\"");
}

// Every option but --help takes a value.
bool IsValueOption(const std::string& name) {
    // This list must agree with the chain of names in ParseOptions: a name added only here would
    // be accepted and its value ignored.
    static const char* const kNames[] = {"--wallpaper", "--size",    "--time",  "--ticks",
                                         "--ini",       "--seconds", "--output"};
    for (const char* known : kNames)
        if (name == known) return true;
    return false;
}

// Arguments are handled from left to right, so a repeated option keeps its last value, though each
// earlier one must still be valid. --help and --version exit as soon as they are reached.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        }
        if (argument == "--version") {
            printf("vitrane2-snapshot %s\n", SNAPSHOT_VERSION);
            exit(0);
        }
        if (argument == "--window") {
            options.windowOnly = true;
            continue;
        }
        if (argument == "--") {
            if (i + 1 < argc) Refuse("unexpected argument \"" + std::string(argv[i + 1]) + "\"");
            break;
        }
        if (argument.rfind("--", 0) != 0) Refuse("unexpected argument \"" + argument + "\"");
        std::string name = argument;
        std::string value;
        // The split is at the first equals sign, so "--output=a=b.png" names the file "a=b.png".
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (!IsValueOption(name)) Refuse("unknown option \"" + name + "\"");
        if (equals == std::string::npos) {
            if (i + 1 >= argc) Refuse("option " + name + " needs a value");
            // The next argument is taken whatever it looks like, even if it starts with dashes,
            // and the increment keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (value.empty()) Refuse("option " + name + " needs a value");
        unsigned long long number = 0;
        if (name == "--wallpaper") {
            CheckWallpaper(value);
            options.wallpaper = value;
        } else if (name == "--size") {
            ParseSize(value, options);
        } else if (name == "--time") {
            ParseTime(value, options);
        } else if (name == "--ticks") {
            if (!ReadNumber(value, 0xFFFFFFFFull, number))
                Refuse("--ticks must be a number from 0 to 4294967295, not \"" + value + "\"");
            options.ticks = DWORD(number);
        } else if (name == "--ini") {
            if (!IsReadableFile(value)) Refuse("cannot read the settings file \"" + value + "\"");
            options.ini = value;
        } else if (name == "--seconds") {
            if (!ReadNumber(value, 86400, number))
                Refuse("--seconds must be a whole number from 0 to 86400, not \"" + value + "\"");
            options.seconds = unsigned(number);
        } else if (name == "--output") {
            options.output = value;
        }
    }
    return options;
}

// A private directory for the settings copy, removed with its content at the end.
class SettingsCopy {
  public:
    ~SettingsCopy() {
        if (!directory.empty()) {
            // The file goes first because rmdir removes only an empty directory. When no file was
            // ever created, unlink simply fails and rmdir still works.
            unlink(path.c_str());
            rmdir(directory.c_str());
        }
    }
    // Copies `source` (when given) and tells the clock to use the copy; false on failure.
    bool Prepare(const std::optional<std::string>& source) {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/vitrane2-snapshot-XXXXXX";
        // mkdtemp replaces the six X characters in place. directory is set only after it succeeds,
        // so the destructor never tries to remove a directory that was not created here.
        if (!mkdtemp(pattern.data())) return false;
        directory = pattern;
        path = directory + "/vitrane2.ini";
        // MAX_PATH counts the terminating zero, so the longest accepted path is one character
        // shorter.
        if (path.size() >= MAX_PATH) return false;
        if (source) {
            // An empty file copies as an empty file: no settings, as on a first run.
            std::ifstream in(*source, std::ios::binary);
            std::ofstream out(path, std::ios::binary);
            char chunk[16384];
            while (in.read(chunk, sizeof chunk) || in.gcount() > 0) out.write(chunk, in.gcount());
            // The last, shorter chunk makes read fail but still has a count, so the loop writes
            // it: 20000 bytes go as 16384 and then 3616. Flushing here reports a full disk before
            // the clock starts.
            if (in.bad() || !out.flush()) return false;
        }
        // Without a source, the path names a file that does not exist yet. This call has to come
        // before WinMain so that the clock finds the path set.
        UseIniPath(path.c_str());
        return true;
    }

  private:
    std::string directory;
    std::string path;
};

void SetUpDesktop(const Options& options) {
    namespace desk = plat::headless;
    desk::Reset();
    desk::SetScreenSize(options.width, options.height);
    if (options.wallpaper == "pattern") {
        desk::SetWallpaperPattern();
    } else if (options.wallpaper[0] == '#') {
        // The digits were checked in CheckWallpaper. "#FF8000" becomes red 255, green 128 and blue
        // 0; RGB is needed because a COLORREF keeps red in its lowest byte, the reverse of this
        // notation.
        const unsigned rgb = unsigned(strtoul(options.wallpaper.c_str() + 1, nullptr, 16));
        desk::SetWallpaperColor(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    } else if (!desk::LoadWallpaperPng(options.wallpaper)) {
        Refuse("\"" + options.wallpaper + "\" is not a PNG picture this tool can read");
    }
    desk::SetLocalTime(options.year, options.month, options.day, options.hour, options.minute,
                       options.second);
    desk::SetTickCount(options.ticks);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    SetUpDesktop(options);

    // This object must outlive the WinMain call, because the clock saves its settings at exit and
    // the directory has to exist until then.
    SettingsCopy settingsCopy;
    if (!settingsCopy.Prepare(options.ini)) {
        fprintf(stderr, "vitrane2-snapshot: cannot prepare a temporary copy of the settings\n");
        return 1;
    }

    // The picture is taken while the clock still shows; then every window is asked to close,
    // as the user's Close would, and WinMain returns.
    bool written = false;
    std::string why;
    int pictureWidth = options.width, pictureHeight = options.height;
    // The callback is registered before WinMain, which does not return until the windows close. It
    // captures main's locals by reference, so they must stay alive throughout that call.
    plat::headless::Schedule(uint64_t(options.seconds) * 1000, [&] {
        RECT window;
        HWND clock = FindWindowA("Vitrane2", NULL);
        if (!options.windowOnly) {
            written = plat::headless::SaveScreenPng(options.output, nullptr, &why);
        } else if (clock && GetWindowRect(clock, &window)) {
            written = plat::headless::SaveScreenPng(options.output, &window, &why);
            // The right and bottom edges lie outside the window, so plain differences give the
            // size: from 100 to 300 is 200 pixels.
            pictureWidth = int(window.right - window.left);
            pictureHeight = int(window.bottom - window.top);
        } else {
            why = "the clock has no window";
        }
        // This runs even when the picture failed, since otherwise the clock would go on running.
        // Posting instead of sending leaves the closing to the message loop, so windows are not
        // destroyed while they are being enumerated.
        EnumWindows(
            [](HWND hwnd, LPARAM) -> BOOL {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
    });
    WinMain(GetModuleHandleA(NULL), NULL, const_cast<LPSTR>(""), SW_SHOWNORMAL);

    // The exit status follows the picture, not WinMain's result. As written starts out false, a
    // clock that ends before the callback runs also counts as a failure.
    if (!written) {
        fprintf(stderr, "vitrane2-snapshot: cannot write the picture \"%s\": %s\n",
                options.output.c_str(), why.c_str());
        return 1;
    }
    printf("vitrane2-snapshot: wrote %s (%dx%d)\n", options.output.c_str(), pictureWidth,
           pictureHeight);
    return 0;
}
