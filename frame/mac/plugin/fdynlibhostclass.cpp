#include "frame/mac/plugin/fdynlibhostclass.h"

#include "base/fdynlibrary.h"
#include "storage/ipath.h"

namespace Kestrovan {

FDynLibHostClass::~FDynLibHostClass() {
    if (library)
        library->dropReference();
}

int32 FDynLibHostClass::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IDynamicLibrary>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 FDynLibHostClass::load(IPath* path) {
    if (library)
        return kAlreadyLoaded;
    if (!path)
        return kNotLoaded;
    // The path interface fills a buffer of its fixed size and refuses a text
    // that would not fit, so a long path never runs past the buffer.
    char16 text[IPath::kPathBufferSize] = {};
    if (path->getPathText(text) != kResultOk || text[0] == 0)
        return kNotLoaded;
    auto* loaded = new FDynLibrary(text, true);
    if (!loaded->isLoaded() || !loaded->getHandle()) {
        loaded->dropReference();
        return kNotLoaded;
    }
    library = loaded;
    return kLoaded;
}

void* FDynLibHostClass::getNativeHandle() {
    return library ? library->getHandle() : nullptr;
}

void* FDynLibHostClass::findFunction(const char* name) {
    return library && name ? library->findFunction(name) : nullptr;
}

FObject* FDynLibHostClass::create() {
    return new FDynLibHostClass;
}

}  // namespace Kestrovan
