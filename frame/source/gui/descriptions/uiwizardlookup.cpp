// The view builder's lookups: text expansion of the template variables,
// values by name, colours by name, and the change of a skin colour.
#include <algorithm>
#include <string>

#include "containers/itranslator.h"
#include "gui/descriptions/gpreferencevalueaccessor.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/descriptions/uiwizardtext.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uguivalues.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

using WizardText::utf8;
using WizardText::wide;

namespace {

std::u16string units(const String& text) {
    String copy = wide(text);
    return copy.isEmpty() ? std::u16string() : std::u16string(copy.chars16());
}

}  // namespace

const String* UIWizard::expandText(const String& text, bool translateValues) {
    if (variables.empty())
        return &text;
    std::u16string buffer = units(text);
    // Variables whose values hold other variables' names can double a text
    // at every level; a text that would grow past the limit is refused.
    const size_t limit = std::max(size_t(kMaxExpandedLength), buffer.size());
    std::u16string result;
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
        UIWizardVariable* variable = *it;
        std::u16string name = variable->name ? units(*variable->name) : std::u16string();
        // An empty name would match everywhere.
        if (name.empty() || buffer.find(name) == std::u16string::npos)
            continue;
        String valueText;
        variable->value.toString(valueText);
        valueText = wide(valueText);
        if (translateValues && TranslatorGlobals::translator && !valueText.isEmpty())
            if (const char16* translated =
                    TranslatorGlobals::translator->translate(valueText.chars16()))
                valueText.assignText16(translated);
        std::u16string value = units(valueText);
        // One pass from the front: the search goes on after the value put
        // in, so that a value holding the name is not replaced again. The
        // length only grows (or only shrinks) during a pass, so the text so
        // far plus the rest still to copy tells whether the limit is passed.
        result.clear();
        size_t from = 0;
        size_t at;
        while ((at = buffer.find(name, from)) != std::u16string::npos) {
            result.append(buffer, from, at - from);
            result.append(value);
            from = at + name.size();
            if (result.size() + (buffer.size() - from) > limit)
                return refuseExpansion(text);
        }
        result.append(buffer, from, std::u16string::npos);
        buffer.swap(result);
    }
    expandBuffer.assignText16(buffer.c_str());
    return &expandBuffer;
}

const String* UIWizard::refuseExpansion(const String& text) {
    String error;
    error.assignText8(("Text grows beyond " + std::to_string(kMaxExpandedLength) +
                       " characters when its variables are put in")
                          .c_str());
    // The line shows the start of the text as written.
    std::u16string written = units(text).substr(0, 80);
    String line;
    line.assignText16(written.c_str());
    setLoadError(error, line);
    if (buildDepth > 0)
        expansionRefused = true;
    expandBuffer.assignText16(u"");
    return &expandBuffer;
}

UValue* UIWizard::getValue(const char* name, IController* controller) {
    if (!name || !controller)
        return nullptr;
    std::string expanded = utf8(*expandText(String(name), false));
    if (UValue* shared = UGuiValues::lookup(expanded.c_str(), controller))
        return shared;
    if (UValue* value = controller->getValue(expanded.c_str())) {
        value->addReference();
        return value;
    }
    GPreferenceValueAccessor* accessor = GPreferenceValueAccessor::instance(true);
    if (!accessor)
        return nullptr;
    if (UValue* value = accessor->getValue(expanded.c_str())) {
        value->addReference();
        return value;
    }
    return nullptr;
}

bool UIWizard::getColorByName(const char* text, UColor& out) {
    if (!text)
        return false;
    std::string name = utf8(*expandText(String(text), false));
    if (UColor::fromText(name.c_str(), out))
        return true;
    UScheme* scheme = UScheme::mainScheme;
    if (!scheme)
        return false;
    int32 index = UScheme::findColor(name.c_str());
    if (index >= 0) {
        const UColor& colour = scheme->getColor(index);
        out.red = colour.red;
        out.green = colour.green;
        out.blue = colour.blue;
        return true;
    }
    return scheme->findSkinColor(name.c_str(), out) == 1;
}

UColor& UIWizard::setSkinColor(const char* name, int32 hue, int32 saturation, int32 value,
                               UScheme* scheme) {
    static UColor result;
    if (!scheme)
        scheme = UScheme::mainScheme;
    if (!scheme || !name)
        return result;
    UColor present;
    if (scheme->findSkinColor(name, present) == 1) {
        result.setHSV(hue, saturation, value);
        scheme->setSkinColor(name, result);
        getDescription()->setSchemeColor(name, result);
    }
    return result;
}

}  // namespace Kestrovan
