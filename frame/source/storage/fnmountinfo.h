// FNMountInfo: the mounted file systems as the kernel lists them in
// /proc/self/mountinfo, one line per mount:
//
//   36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue
//
// mount ID, parent ID, major:minor, root inside the file system, mount point,
// mount options, optional fields up to a lone "-", file-system type, source
// and super-block options. Spaces, tabs, newlines and backslashes inside the
// texts come escaped as three octal digits ("\040").
//
// The text comes from outside: a line that does not have this shape is left
// out, nothing is read past the text given, and the texts are kept as the
// bytes they are (after unescaping).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

struct FNMountEntry {
    int32 mountId = 0;
    int32 parentId = 0;
    uint32 major = 0;
    uint32 minor = 0;
    std::string root;
    std::string mountPoint;
    std::string options;
    std::string fsType;
    std::string source;
    std::string superOptions;
};

namespace FNMountInfo {

// The file read by readMountTable; tests point it at a file of their own.
// Null restores "/proc/self/mountinfo".
void setMountInfoFile(const char* path);
const char* getMountInfoFile();

// Undoes the octal escapes ("\040" a space, "\134" a backslash); a backslash
// not followed by three octal digits of a byte value stays as it is.
std::string unescape(const char* text, size_t length);

// One line (without its line end); false when it is not a mount line.
bool parseLine(const char* text, size_t length, FNMountEntry& entry);

// Every mount line of the text, in order; the number of entries added.
int32 parseTable(const char* text, size_t length, std::vector<FNMountEntry>& entries);

// Reads and parses the mount-info file; false when it cannot be read.
bool readMountTable(std::vector<FNMountEntry>& entries);

// The mount that holds an absolute path (already resolved): the entry with
// the longest mount point that is the path or one of its folders, the later
// one of equal mount points (it is mounted over the earlier). Null when none.
const FNMountEntry* findMount(const std::vector<FNMountEntry>& entries, const std::string& path);

}  // namespace FNMountInfo

}  // namespace Kestrovan
