// Uniform type identifiers of our CoreServices stand-in. There is no type
// database on Linux, so the identifiers are our own: a file name extension
// becomes "kestrovan.extension.<extension>" (its bytes kept, case and all),
// and a few fixed types name folders, volumes, symbolic links (aliases),
// files without an extension and items in general. Conformance follows from
// that: a type conforms to itself; every type to the item type; extension
// types and plain files to the data type; a volume to the folder type.
#pragma once

#include "corefoundation/cfbase.h"
#include "corefoundation/cfstring.h"

// Tag classes.
extern const CFStringRef kUTTagClassFilenameExtension;
// The fixed types.
extern const CFStringRef kUTTypeItem;
extern const CFStringRef kUTTypeData;
extern const CFStringRef kUTTypeFolder;
extern const CFStringRef kUTTypeVolume;
extern const CFStringRef kUTTypeAliasFile;

// The identifier for a tag of the class (the caller releases it); null for
// an unknown class or an empty tag. The conforming type is not used.
CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag,
                                                  CFStringRef conformingToUTI);
// Whether the first type is the second or one of its kinds.
Boolean UTTypeConformsTo(CFStringRef uti, CFStringRef conformsToUTI);
// The preferred tag of the class for the type (the caller releases it):
// the extension of an extension type; null for any other.
CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef uti, CFStringRef tagClass);
