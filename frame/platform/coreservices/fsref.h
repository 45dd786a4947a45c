// File references of our CoreServices stand-in: a reference is the path it
// was made from (bytes as the system takes them, UTF-8 or not). A symbolic
// link stands for an alias file and is resolved one level.
#pragma once

#include <cstdint>
#include <string>

#include "corefoundation/cfbase.h"

typedef int32_t OSStatus;
typedef int16_t OSErr;
typedef unsigned char UInt8;

// The values of noErr, fnfErr and paramErr (the carbon stand-in defines
// those names too, so these carry names of their own).
enum : OSStatus { kCSNoErr = 0, kCSFileNotFoundErr = -43, kCSParamErr = -50 };

struct FSRef {
    std::string path;
};

// A reference to the item at the path (not followed when it is a link);
// kCSFileNotFoundErr when nothing is there, kCSParamErr for a null path or
// reference.
// isDirectory (may be null) tells whether the item itself is a folder.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// When the reference names a symbolic link, it becomes a reference to the
// link's target (one level; a relative target is taken from the link's
// folder), wasAliased set; kCSFileNotFoundErr, the reference unchanged, when the target
// is missing. Any other item is left as it is. Chains are never followed,
// whatever resolveAliasChains asks. targetIsFolder and wasAliased may be
// null.
OSErr FSResolveAliasFile(FSRef* ref, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);
