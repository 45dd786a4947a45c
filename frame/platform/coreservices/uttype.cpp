/*
 * Turns a file name extension into a type identifier by putting one fixed prefix before it, and
 * back again by cutting that prefix off, so the identifier carries all that is known about the
 * type. The string constants are built while the program starts and are compared by their text,
 * never by address. Conformance is worked out from the texts alone: equality first, then the few
 * kinds that contain others.
 */
#include "coreservices/uttype.h"

#include <cstring>
#include <string>

namespace {

const char kExtensionPrefix[] = "kestrovan.extension.";

CFStringRef make(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// A null on either side is never equal, not even to another null, so callers need no check of
// their own.
bool same(CFStringRef a, CFStringRef b) {
    return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// The UTF-8 text of a string; empty when it has none.
std::string utf8(CFStringRef text) {
    if (!text)
        return std::string();
    CFIndex length = CFStringGetLength(text);
    // One byte more than the largest encoding, for the terminating zero; the unused tail is cut
    // off below, so "txt" ends as 3 bytes.
    std::string bytes(size_t(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1,
                      '\0');
    if (!CFStringGetCString(text, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8))
        return std::string();
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

bool isExtensionType(const std::string& uti) {
    // The prefix is 20 characters without its terminating zero. The text must be longer than that,
    // so the bare prefix is no extension type.
    return uti.size() > sizeof kExtensionPrefix - 1 &&
           uti.compare(0, sizeof kExtensionPrefix - 1, kExtensionPrefix) == 0;
}

}  // namespace

const CFStringRef kUTTagClassFilenameExtension = make("public.filename-extension");
const CFStringRef kUTTypeItem = make("kestrovan.item");
const CFStringRef kUTTypeData = make("kestrovan.data");
const CFStringRef kUTTypeFolder = make("kestrovan.folder");
const CFStringRef kUTTypeVolume = make("kestrovan.volume");
const CFStringRef kUTTypeAliasFile = make("kestrovan.alias-file");

CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag,
                                                  CFStringRef) {
    if (!same(tagClass, kUTTagClassFilenameExtension))
        return nullptr;
    std::string extension = utf8(tag);
    if (extension.empty())
        return nullptr;
    return make((kExtensionPrefix + extension).c_str());
}

Boolean UTTypeConformsTo(CFStringRef uti, CFStringRef conformsToUTI) {
    if (!uti || !conformsToUTI)
        return false;
    if (same(uti, conformsToUTI) || same(conformsToUTI, kUTTypeItem))
        return true;
    if (same(conformsToUTI, kUTTypeData))
        return same(uti, kUTTypeData) || isExtensionType(utf8(uti));
    // The folder type itself was answered by the equality test above, which leaves the volume.
    if (same(conformsToUTI, kUTTypeFolder))
        return same(uti, kUTTypeVolume);
    return false;
}

CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef uti, CFStringRef tagClass) {
    if (!same(tagClass, kUTTagClassFilenameExtension))
        return nullptr;
    std::string text = utf8(uti);
    if (!isExtensionType(text))
        return nullptr;
    return make(text.c_str() + sizeof kExtensionPrefix - 1);
}
