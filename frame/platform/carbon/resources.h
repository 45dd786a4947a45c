// The Memory Manager's handles and the Resource Manager: numbered resources of classic resource
// files, found by type code and number in the current file. This platform has no resource files:
// file reference 0 is "none", every fetch answers null (ResError then reports resNotFound; 0 is no
// error), and the calls that take a handle accept null.
#pragma once

#include <cstdint>

typedef uint32_t ResType;
typedef int16_t ResFileRefNum;
typedef long Size;
typedef char** Handle;

enum : int16_t { resNotFound = -192, resFNotFound = -193 };

// The current resource file (0 while none is open).
ResFileRefNum CurResFile();
// Makes the file current; a number of no open file leaves the current one
// (resFNotFound).
void UseResFile(ResFileRefNum file);
// The resource of the type and number in the current file alone, or null.
Handle Get1Resource(ResType type, int16_t id);
// A relocatable block of size bytes (zeroed); null for a negative size.
Handle NewHandle(Size size);
// The handle's size in bytes; 0 for null.
Size GetHandleSize(Handle handle);
void DisposeHandle(Handle handle);
void HLock(Handle handle);
void ReleaseResource(Handle handle);
// The result of the last call above.
int16_t ResError();
