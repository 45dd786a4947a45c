// Bundles: folders that hold a shared library (and later resources).
//
// Layout on this platform: <name>.bundle/Contents/Linux/<name>.so, where
// <name> is the bundle folder's name without its extension. Bundles are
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
