/*
 * Builds URL objects from a file-system path or from URL text, and answers queries from what was
 * stored at creation. A path is converted to UTF-8 and then escaped into the URL's text. Text
 * travels the other way: it is checked by isWellFormedUrl first and only then decoded by
 * filePathOf, which relies on that check. An empty stored path marks a URL that names no file, and
 * the functions that hand out a path then fail.
 */
#include "corefoundation/cfurl.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "corefoundation/hexdigits.h"

struct CFURLObject : CFTypeObject {
    std::string path;  // UTF-8; empty for a URL that names no file
    bool isDirectory = false;
    CFStringRef text = nullptr;  // the URL's text, owned

    // A string obtained from CFURLGetString outlives the URL only if its user retained it.
    ~CFURLObject() override {
        if (text)
            CFRelease(text);
    }
};

namespace {

bool isUnreserved(unsigned char c) {
    // Spelled-out ranges do not depend on the C locale, and every byte of a multi-byte UTF-8
    // character falls outside them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The URL text of a path: "file://" before an absolute one, every byte but
// the unreserved ones and '/' as "%XX".
std::string fileUrlText(const std::string& path, bool isDirectory) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = path[0] == '/' ? "file://" : "";
    // The bytes must be unsigned: a negative char would make c >> 4 a negative index. "é" is C3 A9
    // in UTF-8 and becomes "%C3%A9".
    for (unsigned char c : path) {
        if (isUnreserved(c) || c == '/') {
            text += char(c);
        } else {
            text += '%';
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    if (isDirectory && text.back() != '/')
        text += '/';
    return text;
}

// Whether the ASCII text is a well-formed absolute URL (see the header).
bool isWellFormedUrl(const std::string& text) {
    static const char allowed[] = ":/?#[]@!$&'()*+,;=";
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must lie inside the text: in "a:%41" the last index, 4, is below the
            // size of 5, whereas "a:%4" is refused.
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 ||
                hexDigitValue(text[i + 2]) < 0)
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !std::strchr(allowed, c)) {
            return false;
        }
    }
    return true;
}

// The decoded path of a "file:" URL text ("file:///p", "file://localhost/p"
// or "file:/p"), without query and fragment; empty for any other URL.
std::string filePathOf(const std::string& text) {
    if (text.size() < 5 || strncasecmp(text.c_str(), "file:", 5) != 0)
        return std::string();
    std::string rest = text.substr(5);
    // For "//localhost/a%20b?x" the slash is at 11, the host is the nine characters from 2, and
    // "/a%20b?x" remains.
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        std::string host =
            rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        // Any other host would mean a file on another machine, for which there is no local path.
        if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
            return std::string();
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // The cut comes before decoding, so that an escaped "%3F" or "%23" stays part of the file
    // name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == '%') {
            // Nothing is checked here, as isWellFormedUrl has already vouched for two digits after
            // each '%'. "%2F" gives 2 * 16 + 15 = 47, a '/'.
            char c = char(hexDigitValue(rest[i + 1]) * 16 + hexDigitValue(rest[i + 2]));
            // A zero byte would cut the path short for readers of C strings, so such a URL names
            // no file at all.
            if (c == 0)
                return std::string();
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::string utf8Of(CFStringRef string) {
    CFIndex length = CFStringGetLength(string);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> bytes(static_cast<size_t>(size));
    // Failure yields an empty string, which both creating functions refuse.
    if (!CFStringGetCString(string, bytes.data(), size, kCFStringEncodingUTF8))
        return std::string();
    return bytes.data();
}

}  // namespace

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    std::string utf8 = utf8Of(filePath);
    if (utf8.empty())
        return nullptr;
    CFURLObject* url = new CFURLObject;
    url->path = utf8;
    url->isDirectory = isDirectory;
    url->text = CFStringCreateWithCString(
        kCFAllocatorDefault, fileUrlText(utf8, isDirectory).c_str(), kCFStringEncodingUTF8);
    return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    // The terminator counts as well: a path of four bytes needs a maxBufLen of at least 5. On
    // failure the buffer is left untouched.
    if (!url || !buffer || url->path.empty() || CFIndex(url->path.size()) + 1 > maxBufLen)
        return false;
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
    // The flag comes from the creator's argument or from a trailing slash in the text; the disk is
    // not consulted.
    return url && url->isDirectory;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex numBytes, Boolean isDirectory) {
    if (!buffer || numBytes <= 0)
        return nullptr;
    CFStringRef path =
        CFStringCreateWithBytes(allocator, buffer, numBytes, kCFStringEncodingUTF8, false);
    if (!path)
        return nullptr;
    CFURLRef url =
        CFURLCreateWithFileSystemPath(allocator, path, kCFURLPOSIXPathStyle, isDirectory);
    // The URL holds its own UTF-8 copy, so the temporary string can go whether or not creation
    // succeeded.
    CFRelease(path);
    return url;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
    if (!url || pathStyle != kCFURLPOSIXPathStyle || url->path.empty())
        return nullptr;
    // This is the path as stored; the slash that fileUrlText adds for a folder appears only in the
    // URL's text.
    return CFStringCreateWithCString(kCFAllocatorDefault, url->path.c_str(), kCFStringEncodingUTF8);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
    if (!URLString || baseURL)
        return nullptr;
    std::string text = utf8Of(URLString);
    if (!isWellFormedUrl(text))
        return nullptr;
    CFURLObject* url = new CFURLObject;
    // A well-formed URL of another scheme still becomes an object, with an empty path and
    // isDirectory false.
    url->path = filePathOf(text);
    url->isDirectory = !url->path.empty() && url->path.back() == '/';
    url->text = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
    return url;
}

CFStringRef CFURLGetString(CFURLRef url) {
    return url ? url->text : nullptr;
}
