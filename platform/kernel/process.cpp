// process.cpp: the process side of KERNEL32: module handle and path, command line,
// environment, last error, heap and process exit.
// Limits: one module, the executable itself (no DLLs); the command line is rebuilt from
// /proc/self/cmdline with the system's quoting rules.
#include "kernel/kernel_private.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// The executable's ELF header, placed by the linker: the counterpart of the image base that a
// module handle is on the system. Weak, so a link without it still works.
extern "C" const char __ehdr_start[] __attribute__((weak, visibility("hidden")));

namespace plat::kernel {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

HMODULE OwnModule() {
    static const char fallback = 0;
    const char* base = __ehdr_start ? __ehdr_start : &fallback;
    return reinterpret_cast<HMODULE>(const_cast<char*>(base));
}

// Appends one argument quoted so that the system's command-line parser gives it back.
void AppendQuoted(std::string& line, const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

std::string BuildCommandLine() {
    std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file) return {};
    std::string raw;
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) raw.append(chunk, count);
    std::fclose(file);
    std::string line;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        if (!line.empty()) line += ' ';
        AppendQuoted(line, raw.substr(start, end - start));
        start = end + 1;
    }
    return line;
}

} // namespace

// The executable's path. A running program whose file was replaced (rebuilt) reads as
// "PATH (deleted)": the path it was started from is the one without that note.
std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

} // namespace plat::kernel

extern "C" {

DWORD WINAPI GetLastError(void) {
    return plat::kernel::lastError;
}

VOID WINAPI SetLastError(DWORD dwErrCode) {
    plat::kernel::lastError = dwErrCode;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return plat::kernel::OwnModule();
    std::string path = plat::kernel::ExecutablePath();
    std::string_view name = path;
    if (size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string_view wanted = lpModuleName;
    if (size_t slash = wanted.find_last_of("/\\"); slash != std::string_view::npos) {
        wanted.remove_prefix(slash + 1);
    }
    if (!name.empty() && (plat::kernel::CompareNoCase(name, wanted) == 0 ||
                          plat::kernel::CompareNoCase(std::string(name) + ".exe", wanted) == 0)) {
        return plat::kernel::OwnModule();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule && hModule != plat::kernel::OwnModule()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path = plat::kernel::ExecutablePath();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < nSize) {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Too long: nSize - 1 characters and the zero, the result nSize, as the system does.
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

LPSTR WINAPI GetCommandLineA(void) {
    static std::string line = plat::kernel::BuildCommandLine();
    return line.data();
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    const char* value = lpName && *lpName ? std::getenv(lpName) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    size_t length = std::strlen(value);
    if (!lpBuffer || length >= nSize) return static_cast<DWORD>(length + 1); // size needed
    std::memcpy(lpBuffer, value, length + 1);
    return static_cast<DWORD>(length);
}

VOID WINAPI ExitProcess(UINT uExitCode) {
    // Runs the exit handlers (the headless desktop saves its screenshot in one).
    std::exit(static_cast<int>(uExitCode));
}

HANDLE WINAPI GetProcessHeap(void) {
    static int heap;
    return &heap;
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    if (!hHeap) return nullptr;
    size_t bytes = dwBytes ? dwBytes : 1;
    void* memory = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!memory) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
    if (!hHeap) return FALSE;
    std::free(lpMem);
    return TRUE;
}

} // extern "C"
