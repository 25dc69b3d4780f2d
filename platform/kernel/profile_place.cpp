// profile_place.cpp: where a program's own profile file lives. A program names its settings
// file beside its executable, as it would on its own system; here that folder is often an
// installed, read-only one, so the file may be kept in the user's configuration folder instead
// (the counterpart of the system's per-user store for files of protected program folders).
// Also the configuration folder itself, and the probe that a folder takes a write's temporary
// file. Limits: the choice is made once per file and process; a folder that becomes writable
// later is not noticed.
#include "kernel/kernel_private.h"

#include <platform/profile_place.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::kernel {
namespace {

const char kProgramFolder[] = "vitrane2";

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that exists as a directory or can still be made: a path through a file cannot.
bool CanBeDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISDIR(info.st_mode);
}

// The folders the configuration may live in, best first.
std::vector<std::string> ConfigDirectoryCandidates() {
    std::vector<std::string> candidates;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config) && CanBeDirectory(config))
        candidates.push_back(std::string(config) + "/" + kProgramFolder);
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home) && IsDirectory(home))
        candidates.push_back(std::string(home) + "/.config/" + kProgramFolder);
    // HOME unset, relative or not a folder: the user database still knows the home folder.
    if (const passwd* entry = getpwuid(getuid()); entry && IsAbsolute(entry->pw_dir)) {
        std::string fromDatabase = std::string(entry->pw_dir) + "/.config/" + kProgramFolder;
        if (candidates.empty() || candidates.back() != fromDatabase)
            candidates.push_back(fromDatabase);
    }
    return candidates;
}

// The file a write of `path` replaces: the target of a symbolic link (its folder then takes the
// temporary file). Empty, with errno set, for a link that leads nowhere.
std::string WrittenFile(const std::string& path) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* target = realpath(path.c_str(), nullptr);
    if (!target) return {};
    std::string resolved = target;
    std::free(target);
    return resolved;
}

// Empty when a profile write can replace (or create) `path`, else the reason it cannot.
std::string WriteProblem(const std::string& path) {
    std::string target = WrittenFile(path);
    if (target.empty()) return std::strerror(errno);
    struct stat info;
    bool present = stat(target.c_str(), &info) == 0;
    if (present && !S_ISREG(info.st_mode)) return "not a regular file";
    std::string problem = FolderRefusesWrites(FolderOf(target));
    if (!problem.empty()) return problem;
    if (present && access(target.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return IsDirectory(path) || (errno = ENOTDIR, false);
    }
}

std::string ConfigDirectory() {
    std::vector<std::string> candidates = ConfigDirectoryCandidates();
    return candidates.empty() ? std::string() : candidates.front();
}

std::string FolderRefusesWrites(const std::string& folder) {
    std::string probe = folder + "/.vitrane2-probe.XXXXXX";
    int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

ProfilePlace PlaceProgramProfile(const std::string& besidePath, const std::string& executablePath) {
    ProfilePlace place;
    place.read = place.write = besidePath;
    const bool present = IsRegularFile(besidePath);
    const std::string besideProblem = WriteProblem(besidePath);
    // An installed program's folder is no place for settings even when it can be written
    // (a prefix in the user's home); a build or portable folder is.
    const bool installed = NameOf(FolderOf(executablePath)) == "bin";
    if (besideProblem.empty() && (present || !installed)) return place;

    std::string fallbackProblem = "no home folder";
    for (const std::string& folder : ConfigDirectoryCandidates()) {
        if (!MakeDirectories(folder)) {
            fallbackProblem = folder + ": " + std::strerror(errno);
            continue;
        }
        const std::string fallback = folder + "/" + NameOf(besidePath);
        std::string problem = WriteProblem(fallback);
        if (!problem.empty()) {
            fallbackProblem = fallback + ": " + problem;
            continue;
        }
        place.write = fallback;
        // Until the first save there, a portable copy beside the program still counts.
        place.read = IsRegularFile(fallback) || !present ? fallback : besidePath;
        if (present) place.besideProblem = besideProblem;
        return place;
    }
    place.besideProblem = besideProblem;
    place.fallbackProblem = fallbackProblem;
    return place;
}

} // namespace plat::kernel
