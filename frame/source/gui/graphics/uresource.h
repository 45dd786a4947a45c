// UResource: one piece of data shipped with the application, named either by
// type and number (a numbered resource of a classic resource file: kinds
// "PICT", "CURS", "DATA" and "TEXT") or by its relative path inside a
// bundle's "Resources" folder. It opens the data as a stream and tells its
// size, which it keeps once measured.
//
// Module 0 stands for the defaults: the process's default resource file,
// which nothing sets (so a numbered resource of module 0 opens nothing),
// and the application's main bundle. A named resource opens only with a
// module given (or a default resource file set). Its name stays inside the
// "Resources" folder: an absolute name or one with a ".." part names
// nothing.
#pragma once

#include <cstdint>

#include "base/ftypes.h"
#include "carbon/resources.h"

namespace Kestrovan {

class FNPath;
class FStream;

class UResource {
public:
    enum Kind : int16 { kPicture = 0, kCursor = 1, kData = 2, kText = 3 };

    // A numbered resource (the low 16 bits of the id count) of the resource
    // file with that reference number.
    UResource(int16 kind, int32 id, intptr_t module = 0);
    // A named resource of the bundle (a CFBundleRef); the name is not copied
    // and must outlive the object.
    UResource(int16 kind, const char* name, intptr_t module = 0);
    virtual ~UResource();

    // The default resource file of module 0 (0: none).
    static int16 getDefaultResourceFile() { return defaultResourceFile; }
    static void setDefaultResourceFile(int16 file) { defaultResourceFile = file; }
    // The type code of a kind ('PICT', 'CURS', 'DATA', 'TEXT'), 0 for others.
    static uint32 getTypeCode(int16 kind);

    // The handle of a numbered resource, fetched from its file alone (the
    // current file is restored); null for a named one, without a module
    // and default file, for a kind outside 0 to 3 and when it is missing.
    Handle getHandle();
    // The file of a named resource, a new path for the caller; null for a
    // numbered one, without a bundle, for a name that would leave the
    // "Resources" folder and when there is no such file.
    FNPath* getBundleFile();
    // A new stream on the data for the caller, or null. A numbered resource
    // stores its size and gives a memory stream over its locked handle (none
    // for size 0).
    FStream* openStream();
    // The stored size; else measured and stored (0 when nothing could be).
    int32 getSize();

    int16 getKind() const { return kind; }
    int32 getId() const { return id; }
    const char* getName() const { return name; }
    intptr_t getModule() const { return module; }

private:
    bool hasModule() const { return module != 0 || defaultResourceFile != 0; }

    static inline int16 defaultResourceFile = 0;

    int16 kind;
    int32 id;
    const char* name;
    intptr_t module;
    int32 size = 0;
};

}  // namespace Kestrovan
