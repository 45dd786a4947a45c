// The kernel's mount table (/proc/self/mountinfo) as the volume queries read
// it: parsed, then searched for the mount of a path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/fnmountinfo.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FNMountEntry> entries;
    FNMountInfo::parseTable(reinterpret_cast<const char*>(data), size, entries);
    FNMountInfo::findMount(entries, "/home/user/file.txt");
    FNMountInfo::findMount(entries, "/");
    return 0;
}
