// The language preference under the translated "General", titled with the
// plain text "a language": a list of
// the languages that the translation data declares. Showing it selects the
// language in use; choosing another one records it for the next start (the
// translator's change callback). The translator builds it at the end of its set-up when
// a preference manager exists.
#include "containers/translatedstring.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "gui/core/utranslator.h"
#include "gui/values/ustringvalue.h"

namespace Kestrovan {

namespace {

TranslatedString languageText{u"Language", nullptr};
TranslatedString generalText{u"General", nullptr};
TranslatedString builtInText{u"American English (built-in)", nullptr};
// The title is plain text: translation data never changes it.
constexpr const char16* kTitle = u"a language";

void languageValueChanged(UValue* value, int32 direction) {
    UTranslator* translator = UTranslator::getGlobal();
    if (!translator || !value)
        return;
    int32 index = value->getValue();
    const bool store = direction == GPreferenceValue::kApply;
    if (translator->languageChanged(value->getTag(), store, index) == 0 && !store)
        value->setValue(index);
}

void buildLanguagePreference(UTranslator& translator) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager)
        return;
    auto* names = new UStringListValue;
    for (int32 i = 0; i < translator.getLanguageCount(); i++)
        if (const char16* name = translator.getLanguageName(i))
            names->addString(name);
    if (translator.getLanguageCount() == 0)
        names->addString(TranslatedString::get(builtInText));
    auto* preference =
        new GPreferenceValue(GPreferenceValue::kList, TranslatedString::get(languageText),
                             &languageValueChanged, UTranslator::kLanguageTag, names);
    // Made under the name "Language"; its title replaces the name, in the
    // editor and in the preference tree.
    preference->setTitle(kTitle);
    const char16* path[] = {TranslatedString::get(generalText), nullptr};
    manager->addPreference(preference, path, nullptr);
}

const bool registered = [] {
    TranslatorGlobals::languagePreferenceBuilder = &buildLanguagePreference;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
