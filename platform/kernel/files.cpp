// files.cpp: files and directories for KERNEL32: CreateFileA with its creation dispositions,
// CloseHandle, DeleteFileA, CreateDirectoryA, GetFileAttributesA. Paths are POSIX paths as given.
// Limits: share modes and security attributes are accepted and ignored; handles are file
// handles only; a directory cannot be opened as a file (no backup semantics).
#include "kernel/kernel_private.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace plat::kernel {
namespace {

// Live file handles. Handle values are opaque tokens, so a stale or made-up handle cannot close
// a descriptor the layer uses elsewhere (the display connection, for one).
std::unordered_map<HANDLE, int>& Handles() {
    static std::unordered_map<HANDLE, int> handles;
    return handles;
}

HANDLE NewHandle(int fd) {
    static uintptr_t next = 0x1000;
    HANDLE handle = reinterpret_cast<HANDLE>(next);
    next += 4;
    Handles()[handle] = fd;
    return handle;
}

// ENOENT means a missing file when the directory exists, a missing path otherwise.
DWORD MissingError(const char* path) {
    std::string parent = path;
    size_t slash = parent.rfind('/');
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    parent.resize(slash == 0 ? 1 : slash);
    struct stat info;
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                     : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorFor(const char* path, int error) {
    return error == ENOENT ? MissingError(path) : ErrorFromErrno(error);
}

} // namespace
} // namespace plat::kernel

using namespace plat::kernel;

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
    bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    int flags = (read && write) ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // non-blocking: a FIFO must not hang the open
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool existed = false;
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        fd = open(lpFileName, flags | O_CREAT | O_EXCL, mode);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
        int truncate = dwCreationDisposition == CREATE_ALWAYS ? O_TRUNC : 0;
        // Create first, so that "it already existed" is known without a race.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = open(lpFileName, flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST) break;
            fd = open(lpFileName, flags | truncate);
            existed = fd >= 0;
            if (fd < 0 && errno != ENOENT) break;
        }
        break;
    }
    case OPEN_EXISTING:
        fd = open(lpFileName, flags);
        break;
    case TRUNCATE_EXISTING:
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        fd = open(lpFileName, flags | O_TRUNC);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        int error = errno;
        SetLastError(dwCreationDisposition == CREATE_NEW && error == EEXIST
                         ? ERROR_FILE_EXISTS
                         : ErrorFor(lpFileName, error));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return NewHandle(fd);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    auto found = Handles().find(hObject);
    if (found == Handles().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int fd = found->second;
    Handles().erase(found);
    close(fd);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat info;
    if (lstat(lpFileName, &info) == 0 && S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(lpFileName) != 0) {
        SetLastError(ErrorFor(lpFileName, errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(lpPathName, 0777) != 0) {
        int error = errno;
        SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    struct stat info;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (stat(lpFileName, &info) != 0) {
        SetLastError(ErrorFor(lpFileName, errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return (info.st_mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

} // extern "C"
