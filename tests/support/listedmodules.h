// A module manager whose modules are listed by path, without a scan, and a
// create function that makes nothing: for the lists and menus of names the
// module manager and the component registry build.
#pragma once

#include <gtest/gtest.h>

#include "components/fmodulebase.h"
#include "components/fmodulemanager.h"
#include "storage/fnpath.h"

namespace KestrovanTest {

class ListedModules : public Kestrovan::FModuleManager {
public:
    ListedModules() : FModuleManager(u"Listed") {}
    void list(const char* path) {
        Kestrovan::FNPath where(Kestrovan::FPath::kPackage);
        ASSERT_TRUE(where.setFromPosixPath(path));
        appendModule(new Kestrovan::FModuleBase(&where));
    }
};

inline Kestrovan::FUnknown* makeNothing(Kestrovan::FUnknown*, Kestrovan::FComponentDescription*) {
    return nullptr;
}

}  // namespace KestrovanTest
