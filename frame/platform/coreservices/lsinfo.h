// Launch Services item attributes of our CoreServices stand-in: the content
// type of an item, read from the file system (lstat): a symbolic link is an
// alias file, a folder on a device other than its parent's (or the root) a
// volume, any other folder a folder, a file with an extension the
// extension's type, any other file plain data.
#pragma once

#include "corefoundation/cfstring.h"
#include "coreservices/fsref.h"

typedef uint32_t LSRolesMask;
enum : LSRolesMask { kLSRolesAll = 0xFFFFFFFF };

// The attribute names.
extern const CFStringRef kLSItemContentType;

// The attribute of the item (the caller releases it): for kLSItemContentType
// a type identifier. kCSFileNotFoundErr when the item is gone, kCSParamErr for
// another
// attribute or a null argument. The roles are not used.
OSStatus LSCopyItemAttribute(const FSRef* item, LSRolesMask roles, CFStringRef attributeName,
                             CFTypeRef* value);
