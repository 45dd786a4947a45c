// UTranslator: the one process-wide translator. Every text the user interface
// shows is written as its English key and passes through it: it answers a key
// with its translation in the current language, else with the key itself, so
// that an untranslated program shows English. Translations come from
// translation documents (the file "translation.xml" and the data of skins and
// components) through ITranslationReceiver; the language is chosen once at
// start-up from "lang.cfg" and a new choice takes effect at the next start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "base/tarray.h"
#include "base/thashtable.h"
#include "containers/itranslator.h"
#include "containers/tassociationarray.h"
#include "containers/translatedstring.h"

namespace Kestrovan {

class FNPath;
class FStream;
class UTranslationParserOld;
class UTranslator;

namespace TranslatorGlobals {
// Opens a named application resource (the module's, else the main
// bundle's): a new stream for the caller, its size in size; null when there
// is none. Registered by the library of the resources.
inline FStream* (*resourceOpener)(void* module, const char* name, int32& size) = nullptr;
inline const FSlot resourceOpenerSlot{&resourceOpener, "TranslatorGlobals::resourceOpener",
                                      "kestrovan_gui_core",
                                      FSlot::filledBy("kestrovan_gui_graphics")};
// Builds the preference "Language" at the end of the set-up, when there is
// a preference manager. Registered by the library of the preferences.
inline void (*languagePreferenceBuilder)(UTranslator& translator) = nullptr;
inline const FSlot languagePreferenceBuilderSlot{
    &languagePreferenceBuilder, "TranslatorGlobals::languagePreferenceBuilder",
    "kestrovan_gui_core", FSlot::filledBy("kestrovan_edit_preferences")};
// Defines a condition symbol for GUI descriptions on the default view
// builder, when one exists. Registered by the library of the descriptions.
inline void (*descriptionConditionDefiner)(const char* symbol) = nullptr;
inline const FSlot descriptionConditionDefinerSlot{
    &descriptionConditionDefiner, "TranslatorGlobals::descriptionConditionDefiner",
    "kestrovan_gui_core", FSlot::filledBy("kestrovan_gui_descriptions")};
}  // namespace TranslatorGlobals

// The standard button and command texts that dialogs and alerts share.
namespace StandardTexts {
extern TranslatedString yes, no, cancel, ok, continueText, save, dontSave, apply, reset, replace,
    deleteText, remove, selectAll, selectNone;
}  // namespace StandardTexts

class FObject;

class UTranslator : public ITranslationReceiver, public ITranslator2 {
public:
    // A text of the string pool, without ownership; equal to another of the
    // same characters (case-sensitive, whole text). Null equals only null.
    struct TransConstString {
        const char16* text = nullptr;
        TransConstString() = default;
        TransConstString(const char16* text) : text(text) {}
        bool operator==(const TransConstString& other) const;
    };
    typedef TAssociation<TransConstString, TransConstString> Association;
    typedef TAssociation<const char*, const char16*> Language;

    // What one read of a translation document needs and leaves.
    struct ParseContext {
        ITranslationReceiver* receiver = nullptr;
        const void* data = nullptr;
        int32 size = 0;
        bool collectLanguages = false;
        // Set on failure.
        String errorText;
        int32 errorLine = -1;
    };

    enum : int32 {
        kBucketCount = 2048,
        kPoolBlockSize = 40960,
        kLanguageTag = 1000,
        kHashedUnits = 30  // the units of a key that decide its bucket
    };

    // Empty and not set up; becomes the global translator unless one exists.
    UTranslator();
    virtual ~UTranslator();

    UTranslator(const UTranslator&) = delete;
    UTranslator& operator=(const UTranslator&) = delete;

    // The global translator, or null.
    static UTranslator* getGlobal();
    // The class factory's create function for both interface IDs: an object
    // that answers ITranslator and ITranslator2 with the global translator's
    // parts (one reference for the caller), or null without a translator.
    static FObject* createInstance();

    // The bucket of a key: 0 for a null or empty text, else over at most the
    // first 30 units (read as signed 16-bit values) h = (u + 63 h) mod size.
    static int32 hashKey(const Association& entry, int32 size);

    // ITranslationReceiver
    // Lists a language whose code is not listed yet (first two letters).
    int32 addLanguage(const char* code, const char16* name) override;
    // For the current language: the first translation of a key wins, "="
    // stands for the key. For the base language ("us"): texts that differ
    // from their keys. A text that takes other printf arguments than its key
    // is not stored (the key is used instead). 0 stored, 1 not stored.
    int32 addTranslation(const char16* key, const char* language, const char16* text) override;

    // FUnknown: not reference counted; answers FUnknown, ITranslator and
    // ITranslator2 with the ITranslator2 part.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // ITranslator
    int32 loadTranslationData(const void* data, int32 size, int32* result) override;
    int32 getVersion() override { return 3; }
    int32 getLanguageCode(char* buffer) override;
    int32 translateToBuffer(const char16* key, char16* buffer, int32 capacity) override;

    // ITranslator2
    // The translation of the key: the current language's, else the base
    // language's, else the key itself (also before set-up and when disabled).
    const char16* translate(const char16* key) override;
    int32 loadTranslationResource(void* module, const char* name, const char* key) override;

    // Start-up, once: reads the language choice and the translation data,
    // settles the language and offers the declared languages as the
    // preference "Language". A disabled translator loads nothing.
    void setup(bool disabled);
    bool isSetUp() const { return on; }
    bool isDisabled() const { return disabled; }

    // The current code; before one is set, that of the application language.
    const char* getLanguageCode() const;
    // The key whose translation is the text, or null.
    const char16* untranslate(const char16* text);
    // The table entries whose keys share the longest beginning with the
    // text; entries whose keys go on with "%s" there come first. A new array
    // for the caller.
    TArray<Association*>* findBestMatches(const char16* text);

    // The translations and languages as they stand, so that what later
    // loads add can be taken back (a skin whose load fails).
    struct Checkpoint {
        std::vector<Association> table;
        int32 baseTextCount = 0;
        int32 languageCount = 0;
    };
    Checkpoint checkpoint();
    // Forgets every translation and language added since the checkpoint
    // (their texts stay in the pool until the translator goes).
    void rollBack(const Checkpoint& checkpoint);

    // The declared languages, in their order.
    int32 getLanguageCount() const { return languages.getCount(); }
    const char* getLanguageCodeAt(int32 index);
    const char16* getLanguageName(int32 index);
    // The index of the current code in the language list, 0 when absent.
    int32 getCurrentLanguageIndex();

    // Keeps the current code when a declared language has it, else empties
    // the table and falls back to the base language; then fixes the
    // application language to it.
    void defineLanguageCondition();

    // Reads a whole translation document into the context's receiver; on
    // failure fills the error text and line and, when report is set, shows
    // the error text in an alert.
    static bool parse(ParseContext& context, bool report);
    // The error text of a failed read of the 8-bit reader: its message, two
    // line feeds, the lines before the failure, a marker and at most 200
    // bytes that follow.
    static void reportParseError(const UTranslationParserOld& parser, String& text);
    // The whole file, with reporting. False without a message when disabled,
    // for an empty file or one that does not open.
    bool loadFile(FNPath& path, bool collectLanguages);
    // Data held by the caller, with reporting; false when disabled.
    bool loadFromMemory(const void* data, int32 size, bool collectLanguages);
    // An application resource of type "TEXT"; false when disabled or when
    // the resource is missing or empty.
    bool loadResource(void* module, const char* name, bool collectLanguages);
    // "translation.xml" of the application's folder, else the application's
    // resource of that name.
    bool loadTranslations();
    // The current code from "lang.cfg" of the preferences folder, else that
    // of the application language.
    void readLanguageFile();
    // Records the declared language at the index for the next start (not
    // when disabled, when it has no code or is the current one) and tells
    // the user that a restart is needed, or that the choice was not saved.
    void writeLanguageFile(int32 index);
    // The change callback of the preference "Language", given its value's
    // tag and index. A tag other than kLanguageTag is answered as it is and
    // nothing happens; else, with store set (the user chose), the language
    // at the index is recorded for the next start, and without it (the
    // preference is being shown) the index becomes that of the current
    // language; the answer is then 0.
    int32 languageChanged(int32 tag, bool store, int32& index);

    // Copies into the pool; the copy stays where it is until the translator
    // goes.
    const char16* allocString(const char16* text);
    const char* allocCString(const char* text);

private:
    // Replaces "lang.cfg" with the code's two letters; false, the old file
    // as it was, when that fails.
    bool storeLanguageChoice(const char* code);

    struct PoolBlock {
        std::unique_ptr<char16[]> units;
        size_t capacity;
        size_t used;
    };
    void* allocBytes(const void* bytes, size_t size);

    THashDictionary<TransConstString, TransConstString> table;
    TAssociationArray<const char*, const char16*> languages;
    TAssociationArray<TransConstString, TransConstString> baseTexts;
    const char* currentCode = nullptr;
    char codeBuffer[3] = {0, 0, 0};
    std::vector<PoolBlock> pool;
    bool on = false;
    bool disabled = false;
    std::vector<std::string> loadedResourceKeys;
};

}  // namespace Kestrovan
