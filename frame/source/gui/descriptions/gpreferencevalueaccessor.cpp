/*
 * Turns a colon-separated preference name into a null-ended array of translated names and passes
 * it to the installed lookup. One lazily made object holds the texts and the pointers to them, so
 * each successful split overwrites the path of the call before.
 */
#include "gui/descriptions/gpreferencevalueaccessor.h"

#include <cstring>

#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/itranslator.h"

namespace Kestrovan {

GPreferenceValueAccessor* GPreferenceValueAccessor::instance(bool create) {
    if (!theInstance && create && !FObject::isTerminating()) {
        theInstance = new GPreferenceValueAccessor;
        registerSingleton(&theInstance);
    }
    return static_cast<GPreferenceValueAccessor*>(theInstance);
}

UValue* GPreferenceValueAccessor::getValue(const char* name) {
    static const char kPrefix[] = "pref:";
    if (!findValue || !name || std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0)
        return nullptr;
    CmArray split;
    // The first part is the prefix itself.
    const int32 count = CmString::splitToArray(name, &split, ':', true, true) - 1;
    if (count <= 0 || count > kMaxParts)
        return nullptr;
    for (int32 i = 0; i < count; i++) {
        auto* part = static_cast<CmString*>(split.at(i + 1));
        String text(part ? part->chars8() : "");
        const char16* translated = text.chars16();
        if (TranslatorGlobals::translator && translated)
            translated = TranslatorGlobals::translator->translate(translated);
        // Kept in the member because text ends with this pass, while path must stay readable until
        // findValue returns.
        parts[i] = String(translated ? translated : u"");
        path[i] = parts[i].chars16();
    }
    path[count] = nullptr;
    return findValue(path);
}

}  // namespace Kestrovan
