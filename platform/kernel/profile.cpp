// profile.cpp: the profile (INI) file functions over the files themselves. Reads take at most
// 1 MiB of a regular file; anything else (missing, directory, FIFO, device, unreadable) reads as
// an empty file. Writes go to a temporary file beside the target, synced and renamed over it, so
// a crash or a full disk leaves the old file or the new one, never half of one; the file keeps
// its permissions, and a symbolic link keeps pointing at the file it named.
// The null file name (the shared default profile, win.ini on the system) and bare file names
// (the system's Windows directory) live in the configuration directory: $XDG_CONFIG_HOME/vitrane2,
// else ~/.config/vitrane2.
// Limits: no cache, each call reads the file; two writers racing lose one of the two edits,
// never the file; an interrupted write can leave a ".NAME.XXXXXX" temporary file beside it.
#include "kernel/kernel_private.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::kernel {
namespace {

using profile::kMaxFileBytes;

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

struct FileText {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    std::string text;
    struct stat info {};
};

// Where a profile named `name` lives; empty when no place can be found.
std::string ProfilePath(const char* name, bool* inConfigDirectory) {
    *inConfigDirectory = false;
    if (name && !*name) return {};
    if (name && std::string_view(name).find('/') != std::string_view::npos) return name;
    std::string directory = ConfigDirectory();
    if (directory.empty()) return {};
    *inConfigDirectory = true;
    return directory + "/" + (name ? name : "win.ini");
}

// Creates every missing directory of `path`, private to the user as configuration is.
bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

FileText ReadProfileFile(const std::string& path) {
    FileText file;
    if (path.empty()) return file;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        file.error = errno;
        file.status =
            (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
        return file;
    }
    if (fstat(fd, &file.info) != 0 || !S_ISREG(file.info.st_mode)) {
        file.error = S_ISDIR(file.info.st_mode) ? EISDIR : EACCES;
        file.status = ReadStatus::Unreadable;
        close(fd);
        return file;
    }
    // The size only sizes the first allocation: a sparse giant must not be allocated whole.
    size_t expected = static_cast<size_t>(file.info.st_size);
    file.text.reserve((expected < kMaxFileBytes ? expected : kMaxFileBytes) + 1);
    char chunk[16384];
    file.status = ReadStatus::Ok;
    while (file.text.size() <= kMaxFileBytes) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.error = errno;
            file.status = ReadStatus::Unreadable;
            break;
        }
        if (got == 0) break;
        file.text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    if (file.status == ReadStatus::Ok && file.text.size() > kMaxFileBytes) {
        // Keep the whole lines before the cap; the rest counts as absent.
        file.text.resize(kMaxFileBytes);
        size_t lastBreak = file.text.rfind('\n');
        file.text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        file.status = ReadStatus::TooLarge;
    }
    if (file.status == ReadStatus::Unreadable) file.text.clear();
    return file;
}

std::string_view ReadableText(const FileText& file) {
    return (file.status == ReadStatus::Ok || file.status == ReadStatus::TooLarge)
               ? std::string_view(file.text)
               : std::string_view();
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = write(fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Replaces `path` with `content` through a temporary file in the same directory.
bool ReplaceFile(const std::string& path, const std::string& content, const struct stat* existing) {
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = directory + "/." + base + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return false;
    }
    mode_t mode;
    if (existing) {
        mode = existing->st_mode & 07777;
        // Keeps the owner when root edits someone's file; for anyone else it is refused, which
        // is harmless: the file is theirs already.
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0) errno = 0;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        SetLastError(ErrorFromErrno(error));
        return false;
    }
    // The rename itself survives a crash once the directory is synced.
    int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
    return true;
}

} // namespace
} // namespace plat::kernel

using namespace plat::kernel;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool inConfig;
    FileText file = ReadProfileFile(ProfilePath(lpFileName, &inConfig));
    SetLastError(file.status == ReadStatus::Missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    return profile::ReadString(ReadableText(file), lpAppName, lpKeyName, lpDefault,
                               lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    bool inConfig;
    FileText file = ReadProfileFile(ProfilePath(lpFileName, &inConfig));
    std::vector<profile::Line> lines = profile::ParseLines(ReadableText(file));
    long header = profile::FindSection(lines, lpAppName);
    long entry = header >= 0 ? profile::FindEntry(lines, header, lpKeyName) : -1;
    if (entry < 0) return static_cast<UINT>(nDefault);
    return profile::ParseInt(lines[entry].value, nDefault);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName) {
    if (!lpAppName) {
        // All three null asks to flush the cache; there is none, so that succeeds.
        if (!lpKeyName && !lpString) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool inConfig;
    std::string path = ProfilePath(lpFileName, &inConfig);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (inConfig && !MakeDirectories(path.substr(0, path.rfind('/')))) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // Write through a symbolic link to the file it names, so the link survives the rename.
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* target = realpath(path.c_str(), nullptr);
        if (!target) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        path = target;
        std::free(target);
    }
    FileText file = ReadProfileFile(path);
    if (file.status == ReadStatus::Unreadable) {
        // Rewriting a file that could not be read would lose what it holds.
        SetLastError(ErrorFromErrno(file.error));
        return FALSE;
    }
    if (file.status == ReadStatus::TooLarge) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    std::string edited;
    if (profile::ApplyEdit(file.text, lpAppName, lpKeyName, lpString, edited) !=
        profile::EditError::None) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool exists = file.status == ReadStatus::Ok;
    if ((exists && edited == file.text) || (!exists && edited.empty())) return TRUE;
    return ReplaceFile(path, edited, exists ? &file.info : nullptr) ? TRUE : FALSE;
}

DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize) {
    return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                    nullptr);
}

UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
    return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, nullptr);
}

BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
    return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, nullptr);
}

} // extern "C"
