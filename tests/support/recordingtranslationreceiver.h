// RecordingTranslationReceiver: records what a translation reader delivers,
// as "code=name" for languages and "key/code=text" for translations (units
// above 127 as '?'); answers 4 to the translation whose key is stopKey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "containers/itranslator.h"

namespace KestrovanTest {

class RecordingTranslationReceiver : public Kestrovan::ITranslationReceiver {
public:
    static std::string ascii(const char16_t* text) {
        std::string out;
        for (const char16_t* p = text ? text : u"(null)"; *p; ++p) out += *p < 128 ? char(*p) : '?';
        return out;
    }
    int32_t addLanguage(const char* code, const char16_t* name) override {
        languages.push_back(std::string(code) + "=" + ascii(name));
        return 0;
    }
    int32_t addTranslation(const char16_t* key, const char* language,
                           const char16_t* text) override {
        texts.push_back(ascii(key) + "/" + language + "=" + ascii(text));
        return ascii(key) == stopKey ? 4 : 0;
    }
    std::vector<std::string> languages;
    std::vector<std::string> texts;
    std::string stopKey;
};

}  // namespace KestrovanTest
