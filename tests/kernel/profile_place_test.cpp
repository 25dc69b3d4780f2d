// profile_place_test.cpp: where a program's own settings file is read and written: beside the
// executable (a build or portable folder, a file already there, through a symbolic link, paths
// longer than 260 characters) or in the user's configuration folder (an installed bin folder,
// a folder or file that cannot be written, unusable XDG_CONFIG_HOME or HOME). Cases that depend
// on permissions run in a child process as the unprivileged user "nobody" when the tests run as
// root, since root may write anywhere.
#include "temp_dir.h"

#include <platform/profile_place.h>

#include <cerrno>
#include <cstring>

namespace {

using plat::kernel::PlaceProgramProfile;
using plat::kernel::ProfilePlace;

class ProfilePlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", Path("home").c_str(), 1);
        std::filesystem::create_directories(Path("home"));
    }
    std::string Path(const std::string& name) const { return dir.Path(name); }
    // A folder holding the executable, with `ini` beside it when given.
    std::string Program(const std::string& folder, const char* ini = nullptr) {
        std::filesystem::create_directories(Path(folder));
        std::string executable = Path(folder) + "/vitrane2";
        WriteFile(executable, "");
        if (ini) WriteFile(executable + ".ini", ini);
        return executable;
    }
    TempDir dir;
};

TEST_F(ProfilePlaceTest, BesideOrInTheConfigurationFolder) {
    struct Case {
        const char* name;
        const char* folder;   // of the executable
        const char* ini;      // beside it, or none
        const char* xdg;      // XDG_CONFIG_HOME below the test folder (or "relative"), or unset
        const char* readFrom; // "beside" or a path below the test folder
        const char* writeTo;
    };
    const Case cases[] = {
        {"build folder, no file", "build", nullptr, nullptr, "beside", "beside"},
        {"build folder with a file", "build2", "[Vitrane2]\n", nullptr, "beside", "beside"},
        {"installed bin, no file", "prefix/bin", nullptr, "xdg", "xdg/vitrane2/vitrane2.ini",
         "xdg/vitrane2/vitrane2.ini"},
        {"installed bin, HOME's folder", "prefix2/bin", nullptr, nullptr,
         "home/.config/vitrane2/vitrane2.ini", "home/.config/vitrane2/vitrane2.ini"},
        {"installed bin, relative XDG_CONFIG_HOME ignored", "prefix3/bin", nullptr, "relative",
         "home/.config/vitrane2/vitrane2.ini", "home/.config/vitrane2/vitrane2.ini"},
        {"installed bin, XDG_CONFIG_HOME a file", "prefix4/bin", nullptr, "a-file",
         "home/.config/vitrane2/vitrane2.ini", "home/.config/vitrane2/vitrane2.ini"},
        {"installed bin, missing parents made", "prefix5/bin", nullptr, "new/a/b",
         "new/a/b/vitrane2/vitrane2.ini", "new/a/b/vitrane2/vitrane2.ini"},
        {"portable file in an installed bin", "prefix6/bin", "[Vitrane2]\n", "xdg", "beside",
         "beside"},
    };
    WriteFile(Path("a-file"), "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("XDG_CONFIG_HOME");
        if (c.xdg) {
            std::string xdg = std::string(c.xdg) == "relative" ? "relative/config" : Path(c.xdg);
            setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        }
        std::string executable = Program(c.folder, c.ini);
        std::string beside = executable + ".ini";
        auto expected = [&](const char* where) {
            return std::string(where) == "beside" ? beside : Path(where);
        };
        ProfilePlace place = PlaceProgramProfile(beside, executable);
        EXPECT_EQ(place.read, expected(c.readFrom));
        EXPECT_EQ(place.write, expected(c.writeTo));
        EXPECT_EQ(place.fallbackProblem, "");
        if (place.write != beside) {
            struct stat info;
            ASSERT_EQ(stat(std::filesystem::path(place.write).parent_path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << "a new configuration folder is private";
            EXPECT_FALSE(std::filesystem::exists(beside)) << "nothing is left beside";
        }
    }
}

TEST_F(ProfilePlaceTest, SymbolicLinksAndFilesThatAreNotFiles) {
    // A link beside the program to a file elsewhere: written through the link.
    std::string executable = Program("linked/bin");
    std::filesystem::create_directories(Path("elsewhere"));
    WriteFile(Path("elsewhere/settings.ini"), "[Vitrane2]\n");
    std::filesystem::create_symlink(Path("elsewhere/settings.ini"), executable + ".ini");
    ProfilePlace place = PlaceProgramProfile(executable + ".ini", executable);
    EXPECT_EQ(place.read, executable + ".ini");
    EXPECT_EQ(place.write, executable + ".ini");

    // A link that leads nowhere, and a folder where the file should be: the configuration folder.
    setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
    std::string dangling = Program("dangling");
    std::filesystem::create_symlink(Path("nowhere/settings.ini"), dangling + ".ini");
    std::string folder = Program("folder");
    std::filesystem::create_directories(folder + ".ini");
    for (const std::string& program : {dangling, folder}) {
        SCOPED_TRACE(program);
        place = PlaceProgramProfile(program + ".ini", program);
        EXPECT_EQ(place.write, Path("xdg/vitrane2/vitrane2.ini"));
        EXPECT_EQ(place.read, place.write);
    }
}

TEST_F(ProfilePlaceTest, PathsLongerThan260CharactersWork) {
    // Folder names of 100 characters, nested past 600 characters in all.
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += (i ? "/" : "") + std::string(100, char('a' + i));
    std::string executable = Program(deep);
    ASSERT_GT(executable.size(), 600u);
    ProfilePlace place = PlaceProgramProfile(executable + ".ini", executable);
    EXPECT_EQ(place.write, executable + ".ini");

    std::string installed = Program("short/bin");
    setenv("XDG_CONFIG_HOME", Path(deep + "/config").c_str(), 1);
    place = PlaceProgramProfile(installed + ".ini", installed);
    EXPECT_EQ(place.write, Path(deep + "/config/vitrane2/vitrane2.ini"));
}

TEST_F(ProfilePlaceTest, AFileThatCannotBeWrittenIsReadThereAndSavedInTheConfigurationFolder) {
    // The test folder must be open to the unprivileged user; the configuration folder is theirs.
    chmod(dir.Root().c_str(), 0755);
    std::string executable = Program("portable", "[Vitrane2]\nwait=123\n");
    std::filesystem::create_directories(Path("xdg"));
    std::filesystem::create_directories(Path("ro-folder"));
    WriteFile(Path("ro-folder/vitrane2"), "");
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody) {
        chown(Path("xdg").c_str(), nobody->pw_uid, nobody->pw_gid);
        chown(Path("portable").c_str(), nobody->pw_uid, nobody->pw_gid);
    }
    chmod((executable + ".ini").c_str(), 0444);
    chmod(Path("ro-folder").c_str(), 0555);
    setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);

    const bool asNobody = geteuid() == 0;
    std::string got = AsUnprivilegedUser([&] {
        std::string lines;
        // A read-only file in a writable folder, then a read-only folder with no file in it.
        for (const std::string& program : {executable, Path("ro-folder/vitrane2")}) {
            ProfilePlace place = PlaceProgramProfile(program + ".ini", program);
            lines += place.read + "|" + place.write + "|" + place.besideProblem + "\n";
        }
        // Nowhere to go: HOME and XDG_CONFIG_HOME unusable, and the user database's home
        // (nobody's) cannot be made. Only as nobody: anyone else's home would be written.
        if (!asNobody) return lines;
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", "relative", 1);
        ProfilePlace place = PlaceProgramProfile(executable + ".ini", executable);
        lines += place.read + "|" + place.write + "|" + place.fallbackProblem + "\n";
        return lines;
    });
    if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
    const std::string fallback = Path("xdg/vitrane2/vitrane2.ini");
    std::string expected = executable + ".ini|" + fallback + "|Permission denied\n" + fallback +
                           "|" + fallback + "|\n";
    std::string database = nobody ? std::string(nobody->pw_dir) : "";
    ASSERT_EQ(got.substr(0, expected.size()), expected);
    if (asNobody) {
        std::string last = got.substr(expected.size());
        EXPECT_EQ(last.rfind(executable + ".ini|" + executable + ".ini|", 0), 0u) << last;
        EXPECT_NE(last.find(database + "/.config/vitrane2"), std::string::npos) << last;
    }
}

} // namespace
