// temp_dir.h: a scratch directory for one test, removed with everything in it afterwards, and
// small file helpers for the kernel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vitrane2-kernel-XXXXXX");
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Root() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Shows line breaks and control bytes so a failing comparison reads clearly.
inline std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// Permission checks do not hold for root. Runs `check` in a child process as the user "nobody"
// when this process is root (in this process otherwise) and returns what it returned, or a text
// starting with "skip:" when that cannot be done. `owned` paths are given to nobody first, and
// the scratch folder `root` is opened for it to pass through.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& check,
                                      const std::filesystem::path& root = {},
                                      const std::vector<std::string>& owned = {}) {
    if (geteuid() != 0) return check();
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return "skip: no user nobody";
    if (!root.empty()) chmod(root.c_str(), 0711);
    for (const std::string& path : owned) {
        if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return "skip: chown failed";
    }
    int fds[2];
    if (pipe(fds) != 0) return "skip: no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string result =
            setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0
                ? check()
                : "skip: cannot become nobody";
        ssize_t ignored = write(fds[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char chunk[512];
    for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;) result.append(chunk, got);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return result;
}
