/*
 * Passes the image calls to dlopen and dlsym: the image pointer is a dlopen handle under another
 * type, never looked into here, and the option flags are ignored.
 */
#include "dyld/dyld.h"

#include <dlfcn.h>

const mach_header* NSAddImage(const char* imageName, uint32_t) {
    if (!imageName || imageName[0] != '/')
        return nullptr;  // relative names would be searched by the loader
    return static_cast<const mach_header*>(dlopen(imageName, RTLD_NOW | RTLD_LOCAL));
}

NSSymbol NSLookupSymbolInImage(const mach_header* image, const char* symbolName, uint32_t) {
    if (!image || !symbolName || symbolName[0] != '_')
        return nullptr;
    // For "_start" this asks dlsym for "start".
    return dlsym(const_cast<mach_header*>(image), symbolName + 1);
}

void* NSAddressOfSymbol(NSSymbol symbol) {
    return const_cast<void*>(symbol);
}
