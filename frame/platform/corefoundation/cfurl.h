// URLs: file URLs with what bundles and paths need (a file-system path and
// whether it names a folder), and absolute URLs made from their text.
#pragma once

#include "corefoundation/cfstring.h"

struct CFURLObject;
typedef const CFURLObject* CFURLRef;

typedef CFIndex CFURLPathStyle;
enum : CFIndex { kCFURLPOSIXPathStyle = 0 };

// A file URL of the path (UTF-16 in the string). A relative path stays
// relative: the URL does not resolve it against any folder.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
// The path as zero-terminated UTF-8 into buffer; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// A file URL of numBytes bytes of a UTF-8 path; null when they are empty or
// not UTF-8.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex numBytes, Boolean isDirectory);
// The URL's path as a new string (the caller releases it); null for a null URL
// or another path style.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);

// A URL of the text, which must be a well-formed URL: ASCII only, no spaces
// or control characters, only the characters URLs allow and every '%'
// followed by two hexadecimal digits. Null otherwise, and for a relative text
// (no scheme of a letter followed by letters, digits, '+', '-' or '.' and a
// ':'): URLs are not resolved against a base, so baseURL must be null. A
// "file:" URL's path is percent-decoded for CFURLCopyFileSystemPath.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
// The URL's text, owned by the URL (not retained): a file URL made from a
// path is "file://" and the path with every byte outside the unreserved
// characters and "/" percent-encoded (UTF-8); a URL made from its text is
// that text. Null for a null URL.
CFStringRef CFURLGetString(CFURLRef url);
