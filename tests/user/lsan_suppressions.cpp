// lsan_suppressions.cpp: fontconfig itself leaves 288 bytes unreachable after a plain match
// (reproduced with fontconfig alone); the suites that draw captions would report it as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
