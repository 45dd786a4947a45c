// The dynamic linker's image interface: shared libraries loaded by path, and
// symbols found in them. Symbol names follow the C convention of the original
// platform, a "_" before the plain name; the lookup strips it.
#pragma once

#include <cstdint>

struct mach_header;
typedef const void* NSSymbol;

enum : uint32_t {
    NSADDIMAGE_OPTION_NONE = 0x0,
    NSADDIMAGE_OPTION_RETURN_ON_ERROR = 0x1,
    NSLOOKUPSYMBOLINIMAGE_OPTION_BIND = 0x0,
    NSLOOKUPSYMBOLINIMAGE_OPTION_BIND_NOW = 0x1,
    NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR = 0x4
};

// Loads the library at path (which must be absolute) and answers its image,
// or null. Images stay loaded for the life of the process.
const mach_header* NSAddImage(const char* imageName, uint32_t options);
// The symbol named "_" + the plain name in the image, or null.
NSSymbol NSLookupSymbolInImage(const mach_header* image, const char* symbolName, uint32_t options);
void* NSAddressOfSymbol(NSSymbol symbol);
