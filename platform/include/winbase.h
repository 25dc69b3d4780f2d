/* winbase.h: the KERNEL32 services the clock uses: process entry, module path, profile (INI)
 * files, files and directories, environment, heap, last error, time, processor features and
 * the string helpers.
 * Limits: ANSI ("A") functions only; the error codes the real API keeps in winerror.h are here. */
#ifndef VITRANE2_WINBASE_H
#define VITRANE2_WINBASE_H

#include <windef.h>

#include <stdarg.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef WINAPIV
#define WINAPIV
#endif
#ifndef DECLSPEC_NORETURN
/* The attribute spelling is the GCC and Clang one. The guard lets a build supply its own
   definition first, which a compiler with another syntax would need. */
#define DECLSPEC_NORETURN __attribute__((noreturn))
#endif

/* Follows the pointer width, so on LP64 it has 64 bits. Byte counts declared DWORD, such as those
   of WriteFile, stay at 32 bits, and a larger size must be split before it is passed there. */
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;

#define INFINITE 0xFFFFFFFF

/* Last-error codes. */
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_MORE_DATA 234L
#define ERROR_DIRECTORY 267L

/* Process entry: the program defines WinMain; the layer's main() calls it. */
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

/* Process, module and environment. */
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
LPSTR WINAPI GetCommandLineA(void);
DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
/* Since the declaration promises no return, the compiler may drop whatever follows a call. An
   implementation that came back would run into undefined behaviour. */
DECLSPEC_NORETURN VOID WINAPI ExitProcess(UINT uExitCode);
/* Read this straight after the call that failed, because a later API call may overwrite the value. */
DWORD WINAPI GetLastError(void);
VOID WINAPI SetLastError(DWORD dwErrCode);

/* Heap. */
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
HANDLE WINAPI GetProcessHeap(void);
/* Memory comes back uninitialised unless HEAP_ZERO_MEMORY is passed. Release it with HeapFree on
   the same heap, not with free or delete. */
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

/* Maps to memmove, so source and destination may overlap. CopyMemory below maps to memcpy, where
   overlapping ranges are undefined behaviour. */
#define MoveMemory(d, s, n) memmove((d), (s), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
/* The length comes before the fill byte, the reverse of memset: FillMemory(p, 16, 0xFF) becomes
   memset(p, 0xFF, 16). Swapping the two compiles without complaint and writes the wrong number of
   bytes. */
#define FillMemory(d, n, f) memset((d), (f), (n))
#define ZeroMemory(d, n) memset((d), 0, (n))

/* Profile (INI) files. */
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
/* The default goes in signed but the result is unsigned, so a default of -1 comes back as
   0xFFFFFFFF. Convert the result to INT before testing for a negative value. */
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName);
/* In Win32 a null lpString deletes the key, and a null lpKeyName deletes the whole section, so a
   stray null pointer loses settings instead of writing an empty value. */
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName);
DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize);
UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);

/* Files and directories. */
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define GENERIC_EXECUTE 0x20000000
#define GENERIC_ALL 0x10000000

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

/* The dispositions are consecutive values, not bits. Exactly one is passed, and combining two
   gives another one: CREATE_NEW | CREATE_ALWAYS equals OPEN_EXISTING. */
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
/* All 32 bits are set, so the FILE_ATTRIBUTE_DIRECTORY bit is set too. Compare with this value
   before testing single attributes, or a missing path looks like a directory. */
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

/* The failure value of CreateFileA. It is not null, so a plain null test lets a failed open
   through. The step through LONG_PTR widens -1 to the full pointer width. */
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI CloseHandle(HANDLE hObject);
/* The cast turns -10 into 0xFFFFFFF6, because GetStdHandle takes an unsigned DWORD. */
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
/* The struct is left incomplete: code can pass a pointer, usually null, but cannot create an
   OVERLAPPED or read its fields. */
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;
HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

/* Time. */
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     /* 1-12 */
    WORD wDayOfWeek; /* 0 = Sunday */
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

/* The count is 32 bits of milliseconds and wraps after about 49.7 days. Measure time by unsigned
   subtraction, which survives the wrap: 0x00000010 - 0xFFFFFFF0 gives 0x20, or 32 ms. Comparing
   two counts with < does not. */
DWORD WINAPI GetTickCount(void);
VOID WINAPI Sleep(DWORD dwMilliseconds);
VOID WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
VOID WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);

/* Processor features: nonzero when the processor and the system both support the feature. */
#define PF_XMMI_INSTRUCTIONS_AVAILABLE 6    /* SSE */
#define PF_XMMI64_INSTRUCTIONS_AVAILABLE 10 /* SSE2 */
#define PF_SSE3_INSTRUCTIONS_AVAILABLE 13
#define PF_SSSE3_INSTRUCTIONS_AVAILABLE 36
#define PF_SSE4_1_INSTRUCTIONS_AVAILABLE 37
#define PF_SSE4_2_INSTRUCTIONS_AVAILABLE 38
#define PF_AVX_INSTRUCTIONS_AVAILABLE 39
#define PF_AVX2_INSTRUCTIONS_AVAILABLE 40
BOOL WINAPI IsProcessorFeaturePresent(DWORD ProcessorFeature);

/* Strings (code page 932 bytes). */
int WINAPI lstrlenA(LPCSTR lpString);
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
/* iMaxLength includes the terminating zero, so a limit of 4 copies at most three bytes. lstrcpyA
   and lstrcatA take no limit, and their caller must know that the result fits. */
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
/* Formatted output of at most 1024 bytes, the terminating zero included (the real API keeps
 * these two in winuser.h). */
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
/* Takes no output size, so lpOut must have room for the full 1024 bytes unless the result is known
   to be shorter. The argument list is used up by the call and must not be read again without
   va_copy. */
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

#ifdef __cplusplus
}
#endif

#endif
