/*
 * Turns the kernel's text list of mounts into entries and picks the one that holds a given path.
 * readMountTable collects the whole file in memory, parseTable cuts it at newlines, and parseLine
 * splits each line into fields, checks them and fills an entry. Fields are pointer and length
 * pairs into the text, so nothing is copied until unescape builds the final strings. findMount
 * works only on entries the caller already has. The one piece of shared state is the file name,
 * which has to be changed before the read it is meant for.
 */
#include "storage/fnmountinfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Kestrovan {

namespace FNMountInfo {

namespace {

constexpr const char* kDefaultFile = "/proc/self/mountinfo";
// Generous: a mount table of tens of thousands of lines stays below it.
constexpr size_t kMaximumFileSize = 64 * 1024 * 1024;

std::string& mountInfoFile() {
    static std::string file = kDefaultFile;
    return file;
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// Splits the line at spaces (and tabs) into fields; empty fields between two
// separators are dropped, as the kernel never writes them.
std::vector<std::pair<const char*, size_t>> splitFields(const char* text, size_t length) {
    // The pairs point into the caller's text and have no terminator, so they are good only while
    // that text lives and must be used with their length.
    std::vector<std::pair<const char*, size_t>> fields;
    size_t position = 0;
    while (position < length) {
        while (position < length && (text[position] == ' ' || text[position] == '\t')) ++position;
        size_t start = position;
        while (position < length && text[position] != ' ' && text[position] != '\t') ++position;
        if (position > start)
            fields.emplace_back(text + start, position - start);
    }
    return fields;
}

// A decimal number of at most nine digits filling the whole field.
bool parseNumber(const char* text, size_t length, uint32& value) {
    // Nine digits reach at most 999999999, so the sum cannot overflow and the later casts to int32
    // stay positive.
    if (length == 0 || length > 9)
        return false;
    value = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<uint32>(text[i] - '0');
    }
    return true;
}

}  // namespace

void setMountInfoFile(const char* path) {
    mountInfoFile() = path ? path : kDefaultFile;
}

const char* getMountInfoFile() {
    return mountInfoFile().c_str();
}

std::string unescape(const char* text, size_t length) {
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; i++) {
        // The first digit stops at 3 to keep the value within a byte: "\377" gives 3 * 64 + 7 * 8
        // + 7 = 255.
        if (text[i] == '\\' && length - i > 3 && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            result += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                        (text[i + 3] - '0'));
            // Skips the digits, so a decoded backslash is not read again: "\134040" becomes the
            // four characters "\040".
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool parseLine(const char* text, size_t length, FNMountEntry& entry) {
    if (!text)
        return false;
    auto fields = splitFields(text, length);
    // Six fixed fields, the separator, type and source.
    if (fields.size() < 9)
        return false;
    // The optional fields may be absent, so the search starts right after the six fixed ones. With
    // one of them, as "master:1" at 6, the "-" is at 7, the type at 8 and the source at 9.
    size_t separator = 6;
    while (separator < fields.size() &&
           !(fields[separator].second == 1 && fields[separator].first[0] == '-'))
        ++separator;
    // Also catches a missing separator, where the index has run to the end.
    if (separator + 2 >= fields.size())
        return false;
    uint32 mountId = 0, parentId = 0, major = 0, minor = 0;
    const char* device = fields[2].first;
    size_t deviceLength = fields[2].second;
    const char* colon = static_cast<const char*>(std::memchr(device, ':', deviceLength));
    // The colon test must come before the two calls that compute with it. "98:0" gives lengths 2
    // and 4 - 2 - 1 = 1; an empty half fails in parseNumber.
    if (!parseNumber(fields[0].first, fields[0].second, mountId) ||
        !parseNumber(fields[1].first, fields[1].second, parentId) || !colon ||
        !parseNumber(device, static_cast<size_t>(colon - device), major) ||
        !parseNumber(colon + 1, deviceLength - static_cast<size_t>(colon - device) - 1, minor))
        return false;
    auto field = [&](size_t index) { return unescape(fields[index].first, fields[index].second); };
    std::string mountPoint = field(4);
    if (mountPoint.empty() || mountPoint[0] != '/')
        return false;
    // Written only after every check, so a refused line leaves the entry untouched.
    entry.mountId = static_cast<int32>(mountId);
    entry.parentId = static_cast<int32>(parentId);
    entry.major = major;
    entry.minor = minor;
    entry.root = field(3);
    entry.mountPoint = std::move(mountPoint);
    entry.options = field(5);
    entry.fsType = field(separator + 1);
    entry.source = field(separator + 2);
    entry.superOptions = separator + 3 < fields.size() ? field(separator + 3) : std::string();
    return true;
}

int32 parseTable(const char* text, size_t length, std::vector<FNMountEntry>& entries) {
    int32 added = 0;
    size_t position = 0;
    while (text && position < length) {
        const char* start = text + position;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', length - position));
        size_t lineLength = end ? static_cast<size_t>(end - start) : length - position;
        FNMountEntry entry;
        if (parseLine(start, lineLength, entry)) {
            entries.push_back(std::move(entry));
            ++added;
        }
        // Steps over the newline; after a last line without one, the position passes the length
        // and ends the loop.
        position += lineLength + 1;
    }
    return added;
}

bool readMountTable(std::vector<FNMountEntry>& entries) {
    FILE* file = std::fopen(getMountInfoFile(), "rbe");
    if (!file)
        return false;
    // The proc file tells no size: read until its end.
    std::string text;
    char buffer[8192];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() < kMaximumFileSize)
        text.append(buffer, count);
    // Has to be asked before the close, as fread returns 0 both at the end and on an error.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return false;
    // Adds to what the vector already holds, and a file without any mount line still counts as
    // read.
    parseTable(text.data(), text.size(), entries);
    return true;
}

// The result points into the vector and is lost once that is changed or destroyed.
const FNMountEntry* findMount(const std::vector<FNMountEntry>& entries, const std::string& path) {
    const FNMountEntry* best = nullptr;
    for (const FNMountEntry& entry : entries) {
        const std::string& point = entry.mountPoint;
        // The character after the mount point must be a separator: "/mnt" holds "/mnt/a" but not
        // "/mntx". The root needs its own case, since in "/home" an "h" follows it.
        bool holds = point == "/" || (path.compare(0, point.size(), point) == 0 &&
                                      (path.size() == point.size() || path[point.size()] == '/'));
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = &entry;
    }
    return best;
}

}  // namespace FNMountInfo

}  // namespace Kestrovan
