// "pref:" names as GUI descriptions from skins on disk give them: any text
// is looked up in a small preference tree. An answer is the live value of
// one of its value preferences and never that of a password; nothing may
// crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpathpreference.h"
#include "edit/preferences/gpreferencevalue.h"
#include "gui/descriptions/gpreferencevalueaccessor.h"

using namespace Kestrovan;

namespace {

struct Tree {
    Tree() {
        const char16* tools[] = {u"Editing", u"Tools", nullptr};
        const char16* account[] = {u"Account", nullptr};
        snap = new GPreferenceValue(GPreferenceValue::kOnOff, u"Snap", nullptr);
        manager->addPreference(snap, tools, nullptr);
        level = new GPreferenceValue(GPreferenceValue::kNumber, u"Level", nullptr);
        manager->addPreference(level, tools, nullptr);
        manager->addPreference(
            new GPreferenceValue(GPreferenceValue::kPassword, u"Password", nullptr), account,
            nullptr);
        manager->addPreference(new GPathPreference(u"Folder", nullptr), account, nullptr);
        GPreferenceManager::setInstance(manager);
    }
    GPreferenceManager* manager = new GPreferenceManager;
    GPreferenceValue* snap = nullptr;
    GPreferenceValue* level = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    std::string name(reinterpret_cast<const char*>(data), size);
    GPreferenceValueAccessor* accessor = GPreferenceValueAccessor::instance(true);
    if (!accessor)
        return 0;
    UValue* value = accessor->getValue(name.c_str());
    if (value && value != tree.snap->getValue() && value != tree.level->getValue())
        __builtin_trap();
    return 0;
}
