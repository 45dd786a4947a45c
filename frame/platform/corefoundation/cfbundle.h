// Bundles: folders that hold a shared library (and later resources).
//
// Layout on this platform: <name>.bundle/Contents/Linux/<name>.so, where
// <name> is the bundle folder's name without its extension. The main bundle
// is the running program's executable itself; its support files (the
// "Contents" folder) are <executable's folder>/Contents when that folder
// exists, else the executable's folder. Bundles are
// cached by path: creating a bundle for a path that already has one answers
// that one with one more reference, so owners can tell by the retain count
// whether somebody else still holds it.
#pragma once

#include "corefoundation/cfurl.h"

struct CFBundleObject;
typedef CFBundleObject* CFBundleRef;

// Null when the URL names no folder.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// Loads the bundle's library (once; later calls answer true while loaded).
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// An exported function of the loaded library by its plain name, or null.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

// The running program's bundle: its executable (/proc/self/exe; where /proc
// is not mounted, the path the program was started by, resolved against
// the folder it started in). Made on the first call and kept until the
// process ends; the caller does not release it. Null when the executable
// cannot be found.
CFBundleRef CFBundleGetMainBundle();
// The bundle's location as a new URL (the caller releases it): the bundle's
// folder, or the executable for the main bundle. Null for a null bundle.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The folder of the bundle's support files as a new URL (the caller releases
// it): <bundle>/Contents; for the main bundle <executable's folder>/Contents
// when it exists, else the executable's folder.
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
// The file of a resource as a new URL (the caller releases it), or null when
// there is none: <support files>/Resources[/<subDirName>]/<name>[.<type>].
// Null type and sub-folder are left out.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);
