// FDynLibrary: executable code loaded at run time (a bundle, or a plain shared
// library) and its functions found by name.
//
// Only absolute paths reach the loader. A relative name is resolved against
// the folder of the framework's own library, then the program's folder, then
// the registered plug-in folders, never against the working folder or the
// loader's search path.
#pragma once

#include "base/fobject.h"
#include "base/fstring.h"

namespace Kestrovan {

class FDynLibrary : public FObject {
    FCLASS(FDynLibrary, FObject)

public:
    // With a path the library is loaded at once; test isLoaded afterwards.
    explicit FDynLibrary(const char16* path = nullptr, bool addExtension = true);
    // Unloads a bundle that nobody else holds; plain libraries stay loaded.
    ~FDynLibrary() override;

    // Tries path (+ ".bundle" with addExtension) as a bundle, then path
    // (+ ".so" with addExtension) as a shared library. True once loaded; a
    // loaded object loads nothing more.
    bool load(const char16* path, bool addExtension);
    // The function's address by its plain name, or null.
    void* findFunction(const char* name);

    bool isLoaded() const { return loaded != 0; }
    bool isBundleLoaded() const { return loaded && isBundle; }
    // The bundle (CFBundleRef) or the image, or null.
    void* getHandle() const { return handle; }

    // Folders in which relative library names are looked up after the
    // framework's and the program's folders.
    static void addPluginFolder(const ConstString& folder);
    static void removePluginFolders();

private:
    int32 loaded;
    void* handle;
    const void* firstSymbol;
    int32 isBundle;
};

// The full path of the shared library that holds the framework's own code;
// false (path unchanged) when the system cannot tell.
bool getModulePath(String& path);

}  // namespace Kestrovan
