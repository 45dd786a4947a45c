// The translator's interfaces: ITranslationReceiver takes what a translation
// document declares; ITranslator and ITranslator2 are what components obtain
// from the class factory by either interface ID. The one process-wide
// translator is reached through TranslatorGlobals, so that the libraries
// below the application core translate without linking it.
#pragma once

#include "base/fslotregistry.h"
#include "base/funknown.h"

namespace Kestrovan {

class ITranslationReceiver {
public:
    // Always 0.
    virtual int32 addLanguage(const char* code, const char16* name) = 0;
    // 0 stored, 1 not stored; 4 makes the reader stop.
    virtual int32 addTranslation(const char16* key, const char* language, const char16* text) = 0;

protected:
    ~ITranslationReceiver() = default;
};

class ITranslator : public FUnknown {
public:
    static constexpr FUID iid{0xACA41C61, 0xEEA94EFE, 0x9C61A09F, 0xFC185D47};

    // Reads a translation document held by the caller: 0 when it was read
    // completely, else 1. The out-parameter, when given, is set to 0.
    virtual int32 loadTranslationData(const void* data, int32 size, int32* result) = 0;
    // 3.
    virtual int32 getVersion() = 0;
    // Copies the current code and its terminator (at most 3 bytes) into the
    // buffer; 0, also for a null buffer, which receives nothing.
    virtual int32 getLanguageCode(char* buffer) = 0;
    // The translation of the key, terminated, in at most capacity characters;
    // 2 for a null key or buffer or a capacity of 0, else 0.
    virtual int32 translateToBuffer(const char16* key, char16* buffer, int32 capacity) = 0;

protected:
    ~ITranslator() = default;
};

class ITranslator2 : public ITranslator {
public:
    static constexpr FUID iid{0x43634416, 0x41C14C3B, 0x85593DE8, 0xAA53E652};

    // The translation, or the key itself; null for a null key.
    virtual const char16* translate(const char16* key) = 0;
    // Reads the module's "TEXT" resource of the name as a translation
    // document, once per resource key: 0 on success, else 1.
    virtual int32 loadTranslationResource(void* module, const char* name, const char* key) = 0;

protected:
    ~ITranslator2() = default;
};

namespace TranslatorGlobals {
// The global translator, null before it exists and after it is gone. Inline,
// so one pointer per process across the shared libraries.
inline ITranslator2* translator = nullptr;
inline const FSlot translatorSlot{&translator, "TranslatorGlobals::translator",
                                  "kestrovan_containers",
                                  FSlot::setWhileStarting("kestrovan_gui_core")};
}  // namespace TranslatorGlobals

}  // namespace Kestrovan
