// The editor plug-in of tests/componentplugins, loaded as a host loads a
// plug-in: through the host's dynamic-library loader (made by interface ID),
// its factory making the editor class, which answers IPlugView and the
// older view interfaces.
#pragma once

#include <string>

#include "base/classfactory.h"
#include "base/idynamiclibrary.h"
#include "components/imodulefactory.h"
#include "storage/fpath.h"

namespace KestrovanTest {

using namespace Kestrovan;

class EditorPlugIn {
public:
    // The folder of the test plug-in bundles. The library stays loaded for
    // the rest of the process, as a host keeps its plug-ins: the classes the
    // plug-in registered with the window system point into it.
    explicit EditorPlugIn(const std::string& folder) {
        static IDynamicLibrary* library = load(folder);
        if (library)
            if (auto get = reinterpret_cast<IModuleFactory* (*)()>(
                    library->findFunction("GetPluginFactory")))
                factory = get();
    }
    ~EditorPlugIn() {
        if (factory)
            factory->dropReference();
    }
    EditorPlugIn(const EditorPlugIn&) = delete;
    EditorPlugIn& operator=(const EditorPlugIn&) = delete;

    // A new editor asked for the interface I (one reference), or null.
    template <class I>
    I* makeEditor() {
        void* object = nullptr;
        const FUID editorClass{0x7E570001, 3, 0, 1};
        if (!factory || factory->createInstance(editorClass.bytes(), I::iid.bytes(), &object) != 0)
            return nullptr;
        auto* unknown = static_cast<FUnknown*>(object);
        I* face = queryInterface<I>(unknown);
        unknown->dropReference();
        return face;
    }

    IModuleFactory* factory = nullptr;

private:
    // The host's loader (made by interface ID) with the bundle loaded; null
    // when it cannot be loaded.
    static IDynamicLibrary* load(const std::string& folder) {
        FObject* made = ClassFactory::instance()->createByCID(IDynamicLibrary::iid.bytes());
        IDynamicLibrary* library = made ? queryInterface<IDynamicLibrary>(made) : nullptr;
        if (made)
            made->dropReference();
        auto* path = new FPath(String((folder + "/editorfactory").c_str()), FPath::kFile);
        if (library && library->load(path) != IDynamicLibrary::kLoaded) {
            library->dropReference();
            library = nullptr;
        }
        path->dropReference();
        return library;
    }
};

}  // namespace KestrovanTest
