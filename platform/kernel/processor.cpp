// processor.cpp: IsProcessorFeaturePresent, the question the clock asks before it takes its
// wider vector loops. Limits: the x86 vector extensions only (SSE to AVX2), answered by the
// compiler's CPU detection, which also checks that the system saves the wide registers; any
// other feature, and every feature on other processors, answers FALSE.
#include <windows.h>

extern "C" BOOL WINAPI IsProcessorFeaturePresent(DWORD feature) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // safe before static constructors have run
    switch (feature) {
    case PF_XMMI_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("sse") ? TRUE : FALSE;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("sse2") ? TRUE : FALSE;
    case PF_SSE3_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("sse3") ? TRUE : FALSE;
    case PF_SSSE3_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("ssse3") ? TRUE : FALSE;
    case PF_SSE4_1_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("sse4.1") ? TRUE : FALSE;
    case PF_SSE4_2_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("sse4.2") ? TRUE : FALSE;
    case PF_AVX_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("avx") ? TRUE : FALSE;
    case PF_AVX2_INSTRUCTIONS_AVAILABLE:
        return __builtin_cpu_supports("avx2") ? TRUE : FALSE;
    default:
        return FALSE;
    }
#else
    (void)feature;
    return FALSE;
#endif
}
