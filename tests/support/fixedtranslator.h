// FixedTranslator: a global translator that knows one translation; every
// other key is answered by itself. It is the process's translator while it
// lives and counts the texts it was asked for.
#pragma once

#include <atomic>
#include <string>

#include "containers/itranslator.h"

namespace KestrovanTest {

class FixedTranslator : public Kestrovan::ITranslator2 {
public:
    FixedTranslator(const char16_t* key, const char16_t* text)
        : key(key), text(text), previous(Kestrovan::TranslatorGlobals::translator) {
        Kestrovan::TranslatorGlobals::translator = this;
    }
    ~FixedTranslator() { Kestrovan::TranslatorGlobals::translator = previous; }

    int32_t getInterface(const Kestrovan::FUID&, void** obj) override {
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    int32_t addReference() override { return 1; }
    int32_t dropReference() override { return 1; }
    int32_t loadTranslationData(const void*, int32_t, int32_t*) override { return 1; }
    int32_t getVersion() override { return 3; }
    int32_t getLanguageCode(char*) override { return 0; }
    int32_t translateToBuffer(const char16_t*, char16_t*, int32_t) override { return 2; }
    const char16_t* translate(const char16_t* asked) override {
        requests++;
        return asked && key == asked ? text.c_str() : asked;
    }
    int32_t loadTranslationResource(void*, const char*, const char*) override { return 1; }

    std::atomic<int> requests{0};

private:
    std::u16string key;
    std::u16string text;
    Kestrovan::ITranslator2* previous;
};

}  // namespace KestrovanTest
