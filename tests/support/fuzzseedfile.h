// Writes a seed file of a fuzz target when KESTROVAN_FUZZ_SEEDS names a
// folder: <folder>/<target>/<name>. Without it nothing is written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace KestrovanTest {

inline void keepFuzzSeed(const char* target, const char* name, const void* bytes, size_t size) {
    const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS");
    if (!folder)
        return;
    std::filesystem::path dir = std::filesystem::path(folder) / target;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    EXPECT_TRUE(out.good()) << name;
}

}  // namespace KestrovanTest
