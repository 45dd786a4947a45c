#include "corefoundation/cfurl.h"

#include <cstring>
#include <string>
#include <vector>

struct CFURLObject : CFTypeObject {
    std::string path;  // UTF-8
    bool isDirectory = false;
};

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    CFIndex length = CFStringGetLength(filePath);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> utf8(static_cast<size_t>(size));
    if (!CFStringGetCString(filePath, utf8.data(), size, kCFStringEncodingUTF8) || !utf8[0])
        return nullptr;
    CFURLObject* url = new CFURLObject;
    url->path = utf8.data();
    url->isDirectory = isDirectory;
    return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    if (!url || !buffer || CFIndex(url->path.size()) + 1 > maxBufLen)
        return false;
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) { return url && url->isDirectory; }
