// Fixed-width types used by every part of the framework.
//
// Every 16-, 32- and 64-bit quantity of a stored format or of an interface is
// written with these names, never with int or long (long is 64 bits here).
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned char uchar;
typedef char16_t char16;  // 16-bit text is UTF-16, never wchar_t

namespace Kestrovan {

// Results of the interface operations.
enum : int32 {
    kResultOk = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kOutOfMemory = 4,
    kNotInitialized = 5,
    kNoInterface = -1
};

}  // namespace Kestrovan
