// processor_test.cpp: IsProcessorFeaturePresent agrees with the flags the system lists in
// /proc/cpuinfo, and answers FALSE to numbers no feature has.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The words of the first "flags" line (x86 only; other processors list none of these).
std::set<std::string> CpuFlags() {
    std::ifstream info("/proc/cpuinfo");
    std::set<std::string> flags;
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        for (std::string word; words >> word;) flags.insert(word);
        break;
    }
    return flags;
}

TEST(ProcessorFeature, AgreesWithTheSystemsFlags) {
    std::ifstream probe("/proc/cpuinfo");
    if (!probe) GTEST_SKIP() << "/proc/cpuinfo cannot be read";
    const std::set<std::string> flags = CpuFlags();
    const struct {
        DWORD feature;
        const char* flag;
    } kCases[] = {
        {PF_XMMI_INSTRUCTIONS_AVAILABLE, "sse"},      {PF_XMMI64_INSTRUCTIONS_AVAILABLE, "sse2"},
        {PF_SSE3_INSTRUCTIONS_AVAILABLE, "pni"},      {PF_SSSE3_INSTRUCTIONS_AVAILABLE, "ssse3"},
        {PF_SSE4_1_INSTRUCTIONS_AVAILABLE, "sse4_1"}, {PF_SSE4_2_INSTRUCTIONS_AVAILABLE, "sse4_2"},
        {PF_AVX_INSTRUCTIONS_AVAILABLE, "avx"},       {PF_AVX2_INSTRUCTIONS_AVAILABLE, "avx2"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsProcessorFeaturePresent(c.feature) != FALSE, flags.count(c.flag) == 1)
            << "feature " << c.feature << " (" << c.flag << ")";
    }
}

TEST(ProcessorFeature, NumbersBeyondTheFeatureTableAreAbsent) {
    for (DWORD feature : {64u, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(IsProcessorFeaturePresent(feature), FALSE) << "feature " << feature;
    }
}

} // namespace
