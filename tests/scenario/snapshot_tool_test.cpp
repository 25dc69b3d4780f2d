// The snapshot tool as a user runs it: a process started with options, its exit status, its
// messages, and the picture it writes. The tool's path comes from the build
// (VITRANE2_SNAPSHOT_TOOL).
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/headless.h>

#include <png.h>

#include "settings/settings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int status = -1;    // exit status, or -1 when the process did not exit normally
    std::string output; // stdout and stderr together
};

// Starts the tool with `args` (no shell between) and collects what it prints.
ToolRun RunTool(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::vector<char*> argv;
    std::string tool = VITRANE2_SNAPSHOT_TOOL;
    argv.push_back(tool.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    ToolRun run;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    COLORREF At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

bool ReadPicture(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Listing(const std::string& directory) {
    std::set<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The window of a first run (no settings file) on a desktop whose work area starts at 0, 0.
constexpr RECT kFirstRunWindow{10, 10, 210, 210};

class SnapshotTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        directory = ::testing::TempDir() + "vitrane2-snapshot-test-" + name;
        mkdir(directory.c_str(), 0700);
    }
    void TearDown() override {
        for (const std::string& entry : Listing(directory)) {
            if (entry != "." && entry != "..") unlink((directory + "/" + entry).c_str());
        }
        rmdir(directory.c_str());
    }
    std::string File(const std::string& name) const { return directory + "/" + name; }

    // Runs the tool for a picture and reads it back.
    Picture Snapshot(std::vector<std::string> args, const std::string& name) {
        const std::string output = File(name);
        args.push_back("--output=" + output);
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << run.output;
        Picture picture;
        EXPECT_TRUE(ReadPicture(output, picture)) << output;
        return picture;
    }

    std::string directory;
};

// Counts the pixels of `area` that differ between two pictures (or from `expected`).
int CountDifferent(const Picture& picture, const RECT& area,
                   const std::function<COLORREF(int, int)>& expected) {
    int different = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            different += picture.At(x, y) != expected(x, y);
    return different;
}

// Every pixel outside `keepOut` equals `expected`: the first mismatch, or "" when none.
std::string FirstMismatchOutside(const Picture& picture, const RECT& keepOut,
                                 const std::function<COLORREF(int, int)>& expected) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (x >= keepOut.left && x < keepOut.right && y >= keepOut.top && y < keepOut.bottom)
                continue;
            if (picture.At(x, y) != expected(x, y)) {
                char where[96];
                snprintf(where, sizeof where, "(%d, %d) is %06lx, not %06lx", x, y,
                         static_cast<unsigned long>(picture.At(x, y)),
                         static_cast<unsigned long>(expected(x, y)));
                return where;
            }
        }
    }
    return "";
}

int Area(const RECT& r) {
    return (r.right - r.left) * (r.bottom - r.top);
}

TEST_F(SnapshotTool, HelpExplainsEveryOptionAndSucceeds) {
    ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--wallpaper", "--size", "--time", "--ticks", "--ini", "--seconds",
                               "--output", "--window", "--help", "--version", "Exit status"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option << " is not explained";
    }
}

TEST_F(SnapshotTool, BadOptionsExitWithStatusTwoAndAClearMessage) {
    const std::string notPng = File("not-a-picture.png");
    std::ofstream(notPng) << "this is text, not a PNG\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--", "stray"}, "unexpected argument \"stray\""},
        {{"--size"}, "option --size needs a value"},
        {{"--size="}, "option --size needs a value"},
        {{"--size=800"}, "--size must be WIDTHxHEIGHT"},
        {{"--size=15x600"}, "--size must be WIDTHxHEIGHT"},
        {{"--size=800x8193"}, "--size must be WIDTHxHEIGHT"},
        {{"--size=-800x600"}, "--size must be WIDTHxHEIGHT"},
        {{"--time=noon"}, "--time must be a real date and time"},
        {{"--time=NOW"}, "--time must be a real date and time"},
        {{"--time=2023-02-29 10:00:00"}, "--time must be a real date and time"},
        {{"--time=2024-01-01 24:00:00"}, "--time must be a real date and time"},
        {{"--time=2024-01-01 10:00:00 extra"}, "--time must be a real date and time"},
        {{"--ticks=-1"}, "--ticks must be a number"},
        {{"--ticks=4294967296"}, "--ticks must be a number"},
        {{"--seconds=86401"}, "--seconds must be a whole number"},
        {{"--seconds=1.5"}, "--seconds must be a whole number"},
        {{"--ini=" + File("missing.ini")}, "cannot read the settings file"},
        {{"--ini=" + directory}, "cannot read the settings file"},
        {{"--wallpaper=#12345"}, "--wallpaper colour must be #RRGGBB"},
        {{"--wallpaper=#12345g"}, "--wallpaper colour must be #RRGGBB"},
        {{"--wallpaper=" + File("missing.png")}, "cannot read the wallpaper"},
        {{"--wallpaper=" + directory}, "cannot read the wallpaper"},
        {{"--wallpaper=" + notPng}, "is not a PNG picture"},
    };
    const std::string output = File("never.png");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--output=" + output};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = RunTool(args);
        const std::string shown = c.args.front();
        EXPECT_EQ(run.status, 2) << shown << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos)
            << shown << " says: " << run.output;
        EXPECT_NE(run.output.find("--help"), std::string::npos) << shown << ": no hint";
        EXPECT_FALSE(Exists(output)) << shown << " wrote a picture";
    }
}

TEST_F(SnapshotTool, VersionPrintsAndSucceeds) {
    ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("vitrane2-snapshot ", 0), 0u) << run.output;
}

// The picture goes through a symbolic link to its file; what is not a regular file (a folder,
// a pipe, a link to either) is never replaced, and the message says why.
TEST_F(SnapshotTool, OutputThroughLinksAndNeverOverWhatIsNotAFile) {
    mkdir(File("folder").c_str(), 0700);
    ASSERT_EQ(mkfifo(File("pipe").c_str(), 0600), 0);
    symlink(File("pipe").c_str(), File("to-pipe").c_str());
    symlink(File("target.png").c_str(), File("link.png").c_str());
    symlink("later.png", File("to-later.png").c_str()); // a file still to be made, relative
    struct Case {
        std::string output;
        int status;
        const char* message; // for a refusal
        std::string written; // for a picture
    };
    const Case cases[] = {
        {File("link.png"), 0, "", File("target.png")},
        {File("to-later.png"), 0, "", File("later.png")},
        {File("folder"), 1, "it is a folder", ""},
        {File("pipe"), 1, "it is not a regular file", ""},
        {File("to-pipe"), 1, "it is not a regular file", ""},
        {File("no-such-directory/picture.png"), 1, "No such file or directory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ToolRun run = RunTool({"--seconds=0", "--output", c.output});
        EXPECT_EQ(run.status, c.status) << run.output;
        if (c.status != 0) {
            EXPECT_NE(
                run.output.find("cannot write the picture \"" + c.output + "\": " + c.message),
                std::string::npos)
                << run.output;
            continue;
        }
        struct stat info;
        ASSERT_EQ(lstat(c.output.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
        Picture picture;
        EXPECT_TRUE(ReadPicture(c.written, picture));
    }
    struct stat info;
    ASSERT_EQ(lstat(File("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    std::set<std::string> left = Listing(directory);
    EXPECT_EQ(left, (std::set<std::string>{".", "..", "folder", "pipe", "to-pipe", "link.png",
                                           "target.png", "to-later.png", "later.png"}))
        << "a temporary file was left";
    rmdir(File("folder").c_str());
}

// --window writes the clock's window alone: the same pixels as that part of the whole screen.
// An empty settings file is a file without settings: the first run's picture.
TEST_F(SnapshotTool, WindowOnlyAndAnEmptySettingsFile) {
    const std::vector<std::string> common = {"--size=400x300", "--wallpaper=#808080",
                                             "--time=2024-03-05 14:30:00", "--seconds=2"};
    Picture screen = Snapshot(common, "screen.png");
    std::vector<std::string> windowOnly = common;
    windowOnly.push_back("--window");
    std::ofstream(File("empty.ini"));
    windowOnly.push_back("--ini=" + File("empty.ini"));
    Picture window = Snapshot(windowOnly, "window.png");
    ASSERT_EQ(window.width, kFirstRunWindow.right - kFirstRunWindow.left);
    ASSERT_EQ(window.height, kFirstRunWindow.bottom - kFirstRunWindow.top);
    const RECT whole = {0, 0, window.width, window.height};
    EXPECT_EQ(CountDifferent(window, whole,
                             [&](int x, int y) {
                                 return screen.At(x + kFirstRunWindow.left,
                                                  y + kFirstRunWindow.top);
                             }),
              0);
}

// "--time now" starts the clock at this machine's time: the date on the face differs from the
// fixed default's, and the run succeeds.
TEST_F(SnapshotTool, TimeNowIsAccepted) {
    Picture fixed = Snapshot({"--size=300x300", "--window"}, "fixed.png");
    Picture now = Snapshot({"--size=300x300", "--window", "--time", "now"}, "now.png");
    ASSERT_EQ(now.width, fixed.width);
    const RECT whole = {0, 0, now.width, now.height};
    EXPECT_GT(CountDifferent(now, whole, [&](int x, int y) { return fixed.At(x, y); }), 0);
}

// A normal run over each kind of wallpaper: a picture of the given size in which the clock
// covers its window and everything away from it is the wallpaper, pixel for pixel.
TEST_F(SnapshotTool, PictureShowsTheClockOverTheWallpaper) {
    const int width = 640, height = 400;
    Picture tile;
    tile.width = 7;
    tile.height = 5;
    for (int i = 0; i < tile.width * tile.height; ++i) {
        tile.rgb.push_back(uint8_t(i * 37));
        tile.rgb.push_back(uint8_t(255 - i * 11));
        tile.rgb.push_back(uint8_t(i * 5 + 90));
    }
    const std::string tileFile = File("tile.png");
    ASSERT_TRUE(WritePicture(tileFile, tile));

    // The built-in pattern, as the desktop draws it on a screen of this size.
    plat::headless::Reset();
    plat::headless::SetScreenSize(width, height);
    Picture pattern;
    pattern.width = width;
    pattern.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = plat::headless::PatternColorAt(x, y);
            pattern.rgb.insert(pattern.rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }

    struct Case {
        std::string wallpaper;
        std::function<COLORREF(int, int)> expected;
    };
    const Case cases[] = {
        {"#336699", [](int, int) { return RGB(0x33, 0x66, 0x99); }},
        {"pattern", [&](int x, int y) { return pattern.At(x, y); }},
        {tileFile, [&](int x, int y) { return tile.At(x % tile.width, y % tile.height); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallpaper);
        Picture picture = Snapshot({"--size=640x400", "--wallpaper=" + c.wallpaper}, "clock.png");
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        // Tinted backdrop, face, hands and text: nearly every pixel of the window changes.
        EXPECT_GT(CountDifferent(picture, kFirstRunWindow, c.expected),
                  Area(kFirstRunWindow) * 9 / 10);
        EXPECT_EQ(FirstMismatchOutside(picture, kFirstRunWindow, c.expected), "");
    }
}

// A settings file in a fast mode changes the picture where the clock is, and the file is
// read, never written: it stays byte for byte as it was, with nothing left beside it.
TEST_F(SnapshotTool, SettingsFileChangesThePictureAndStaysUntouched) {
    const DWORD fastShades =
        ST_FAST_RED | ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_LIGHT | ST_FAST_DARK;
    const DWORD fastGreen = (ST_DEFAULT & ~(ST_REAL_MASK | fastShades)) | ST_FAST_GREEN;
    const std::string ini = File("settings.ini");
    const std::string original = "; my clock\r\n[Vitrane2]\r\npos=10, 10, 210, 210\r\n"
                                 "state=" +
                                 std::to_string(fastGreen) +
                                 "\r\nwait=60\r\n"
                                 "colors=ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
                                 "[Other]\r\nkept = \"as it is\"\r\n";
    std::ofstream(ini, std::ios::binary) << original;
    chmod(ini.c_str(), 0444); // a read-only file is enough for a preview
    const std::set<std::string> before = Listing(directory);

    const std::vector<std::string> common = {"--size=400x300", "--wallpaper=#808080",
                                             "--time=2024-03-05 14:30:00", "--seconds=2"};
    Picture plain = Snapshot(common, "plain.png");
    std::vector<std::string> withIni = common;
    withIni.push_back("--ini=" + ini);
    Picture fast = Snapshot(withIni, "fast.png");

    const auto plainAt = [&](int x, int y) { return plain.At(x, y); };
    EXPECT_GT(CountDifferent(fast, kFirstRunWindow, plainAt), Area(kFirstRunWindow) / 2);
    EXPECT_EQ(FirstMismatchOutside(fast, kFirstRunWindow, plainAt), "");

    EXPECT_EQ(ReadBytes(ini), original);
    std::set<std::string> after = Listing(directory);
    after.erase("plain.png");
    after.erase("fast.png");
    EXPECT_EQ(after, before);
}

} // namespace
