// The built-in icon pictures: the PNG files of carbon/icons, which the
// build compiles into the library as byte arrays, named by their type.
#pragma once

#include <cstddef>

struct BuiltInIconImage {
    const char* type;  // four characters, the file name without ".png"
    const unsigned char* bytes;
    size_t size;
};

extern const BuiltInIconImage kBuiltInIconImages[];
extern const size_t kBuiltInIconImageCount;
