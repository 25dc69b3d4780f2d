// profile.cpp: the profile (INI) file functions over the files themselves. Reads take at most
// 1 MiB of a regular file; anything else (missing, directory, FIFO, device, unreadable) reads as
// an empty file. Writes go to a temporary file beside the target, synced and renamed over it, so
// a crash or a full disk leaves the old file or the new one, never half of one; the file keeps
// its permissions, and a symbolic link keeps pointing at the file it named.
// The null file name (the shared default profile, win.ini on the system) and bare file names
// (the system's Windows directory) live in the configuration directory: $XDG_CONFIG_HOME/vitrane2,
// else ~/.config/vitrane2. A file in the executable's own folder is the program's settings file:
// it may be kept in the configuration directory instead (profile_place.cpp), and when it cannot
// be read or saved one line on stderr says which file, why, and where the settings went.
// A file the user may not write (read-only) is never replaced.
// Limits: no cache, each call reads the file; two writers racing lose one of the two edits,
// never the file; an interrupted write can leave a ".NAME.XXXXXX" temporary file beside it.
#include "kernel/kernel_private.h"

#include <platform/profile_place.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// A profile file as the functions below use it: where it is read and written, and for the
// program's own settings file what the messages need.
struct ProfileFile {
    std::string read;
    std::string write;
    bool inConfigDirectory = false;
    const std::string* requested = nullptr; // the program's settings file as named, else null
    const ProfilePlace* place = nullptr;
};

struct ProgramProfile {
    ProfilePlace place;
    bool readReported = false;
    bool writeReported = false;
};

// The program's settings files met so far, each placed once for the whole run.
std::map<std::string, ProgramProfile>& ProgramProfiles() {
    static std::map<std::string, ProgramProfile> profiles;
    return profiles;
}

ProfileFile OpenProfile(const char* name) {
    ProfileFile file;
    file.read = file.write = ProfilePath(name, &file.inConfigDirectory);
    if (file.inConfigDirectory || file.read.empty()) return file;
    std::string executable = ExecutablePath();
    if (executable.empty() || FolderOf(file.read) != FolderOf(executable)) return file;
    auto found = ProgramProfiles().find(file.read);
    if (found == ProgramProfiles().end()) {
        ProgramProfile program{PlaceProgramProfile(file.read, executable)};
        found = ProgramProfiles().emplace(file.read, std::move(program)).first;
    }
    file.requested = &found->first;
    file.place = &found->second.place;
    file.read = file.place->read;
    file.write = file.place->write;
    return file;
}

// One line on stderr about the program's settings file, at most once per kind and file.
void Report(const ProfileFile& file, bool write, const std::string& text) {
    if (!file.requested) return;
    ProgramProfile& program = ProgramProfiles().find(*file.requested)->second;
    bool& reported = write ? program.writeReported : program.readReported;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "%s: %s\n", NameOf(ExecutablePath()).c_str(), text.c_str());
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
        int error = errno;
        SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
        errno = error;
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
        errno = error;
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

// Reads the profile named `name`; for the program's settings file a file that is there but
// cannot be read is reported.
FileText ReadNamedProfile(const char* name) {
    ProfileFile place = OpenProfile(name);
    FileText file = ReadProfileFile(place.read);
    if (file.status == ReadStatus::Unreadable) {
        Report(place, false,
               "cannot read the settings in " + place.read + " (" + std::strerror(file.error) +
                   "); starting from the defaults");
    } else if (file.status == ReadStatus::TooLarge) {
        Report(place, false,
               "the settings file " + place.read +
                   " is larger than 1 MiB: only its beginning is read");
    }
    return file;
}

// Says where the program's settings went, or that they could not be saved (`error` the errno).
void ReportWrite(const ProfileFile& place, bool saved, int error) {
    if (!place.requested) return;
    const std::string& requested = *place.requested;
    if (!saved) {
        std::string text =
            "cannot save the settings in " + place.write + " (" + std::strerror(error) + ")";
        if (!place.place->fallbackProblem.empty())
            text += ", nor in the configuration folder (" + place.place->fallbackProblem + ")";
        Report(place, true, text + "; they are not saved and the file there is unchanged");
    } else if (place.write != requested && !place.place->besideProblem.empty()) {
        Report(place, true,
               "cannot save the settings in " + requested + " (" + place.place->besideProblem +
                   "); saved them in " + place.write + " instead");
    } else if (place.write == requested && !place.place->fallbackProblem.empty()) {
        Report(place, true,
               "the configuration folder cannot take the settings (" +
                   place.place->fallbackProblem + "); saved them in " + requested);
    }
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
    FileText file = ReadNamedProfile(lpFileName);
    SetLastError(file.status == ReadStatus::Missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    return profile::ReadString(ReadableText(file), lpAppName, lpKeyName, lpDefault,
                               lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    FileText file = ReadNamedProfile(lpFileName);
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
    ProfileFile place = OpenProfile(lpFileName);
    std::string path = place.write;
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    auto fail = [&](DWORD code, int error) {
        ReportWrite(place, false, error);
        SetLastError(code);
        return FALSE;
    };
    if (place.inConfigDirectory && !MakeDirectories(FolderOf(path)))
        return fail(ErrorFromErrno(errno), errno);
    // Write through a symbolic link to the file it names, so the link survives the rename.
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* target = realpath(path.c_str(), nullptr);
        if (!target) return fail(ErrorFromErrno(errno), errno);
        path = target;
        std::free(target);
    }
    FileText file = ReadProfileFile(path);
    // Rewriting a file that could not be read would lose what it holds.
    if (file.status == ReadStatus::Unreadable) return fail(ErrorFromErrno(file.error), file.error);
    if (file.status == ReadStatus::TooLarge) return fail(ERROR_FILE_TOO_LARGE, EFBIG);
    bool exists = file.status == ReadStatus::Ok;
    // A file its user may not write is read-only: the system refuses to replace it.
    if (exists && access(path.c_str(), W_OK) != 0) return fail(ERROR_ACCESS_DENIED, errno);
    // The first save of a settings file kept away from its program starts from the copy
    // beside the program, so its other sections and keys come along.
    FileText original;
    if (!exists && place.read != place.write) original = ReadProfileFile(place.read);
    std::string edited;
    if (profile::ApplyEdit(exists ? std::string_view(file.text) : ReadableText(original), lpAppName,
                           lpKeyName, lpString, edited) != profile::EditError::None) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((exists && edited == file.text) || (!exists && edited.empty())) return TRUE;
    if (!ReplaceFile(path, edited, exists ? &file.info : nullptr)) {
        ReportWrite(place, false, errno);
        return FALSE;
    }
    ReportWrite(place, true, 0);
    return TRUE;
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
