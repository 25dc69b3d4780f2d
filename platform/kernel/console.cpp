// console.cpp: the standard handles for KERNEL32: GetStdHandle and WriteFile on them, so a
// program can say something on its standard error as a Windows program started from a console
// or with redirected output does.
// Limits: WriteFile writes to the standard output and error only (FIXME: file handles from
// CreateFileA); nothing reads the standard input; no overlapped writes.
#include "kernel/kernel_private.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Opaque tokens, apart from the file handles' own.
HANDLE const kStdOutput = reinterpret_cast<HANDLE>(uintptr_t(0x0F10));
HANDLE const kStdError = reinterpret_cast<HANDLE>(uintptr_t(0x0F14));

} // namespace

extern "C" {

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
    if (nStdHandle == STD_OUTPUT_HANDLE) return kStdOutput;
    if (nStdHandle == STD_ERROR_HANDLE) return kStdError;
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    const int fd = hFile == kStdOutput ? STDOUT_FILENO : hFile == kStdError ? STDERR_FILENO : -1;
    if (fd < 0 || lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const char* at = static_cast<const char*>(lpBuffer);
    DWORD left = nNumberOfBytesToWrite;
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            SetLastError(plat::kernel::ErrorFromErrno(errno));
            return FALSE;
        }
        at += written;
        left -= DWORD(written);
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten += DWORD(written);
    }
    return TRUE;
}

} // extern "C"
