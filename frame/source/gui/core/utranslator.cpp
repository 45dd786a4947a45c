/*
 * Holds the program's translations and looks texts up in them. Start-up reads the two-letter
 * language choice, loads a document from the application folder or else from the resources, and
 * then settles the language. Both document readers call back into addLanguage and addTranslation,
 * which copy what they keep into a string pool, so the document's bytes can go once parsing ends.
 * Texts of the current language go to a hash table and English ones to a fallback list, and a
 * lookup tries them in that order before it returns the key itself. A new language choice is
 * written to a file and read at the next start.
 */
#include "gui/core/utranslator.h"

#include <algorithm>
#include <cstring>

#include "base/classfactory.h"
#include "base/fobject.h"
#include "base/stringobject.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uformatconversions.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslationparserold.h"
#include "gui/core/utranslationxmlhandler.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "storage/fxmlparser2.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

const int32 kOpenForReading = 1;

// The error report of the 8-bit reader: the context before the failure ends
// at three line breaks when it is 30 bytes long, at 300 bytes in any case;
// at most 200 bytes follow the marker.
const int32 kContextBreaks = 3;
const int32 kContextNear = 30;
const int32 kContextFar = 300;
const int32 kContextAfter = 200;
const char* const kMarker = "  <====== HERE ======  ";

// Carriage return and line feed both count, and the error report treats a run of them as one
// break, so a CR LF pair is not counted twice.
bool isLineBreak(uint8 c) {
    return c == '\n' || c == '\r';
}

// The translator's own texts: the category and the name of the language
// preference, and the notice of a language switch.
[[maybe_unused]] TranslatedString generalText{u"General", nullptr};
[[maybe_unused]] TranslatedString languageText{u"Language", nullptr};
TranslatedString restartText{
    u"You must restart the application for the language switch to take effect.", nullptr};
TranslatedString notSavedText{u"The language choice could not be saved.", nullptr};

// The file that holds the language chosen.
const char16* const kLanguageFile = u"lang.cfg";

// "lang.cfg" in the preferences folder (made when missing); false before the
// application has its folders, so that no other file is taken for it.

bool languageFilePath(FNPath& path) {
    path.setName(ConstString(kLanguageFile));
    return path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, true);
}

size_t length16(const char16* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Two null pointers are equal, and a null differs from an empty string. The last comparison is
// true just when both texts ended together.
bool equal16(const char16* a, const char16* b) {
    if (!a || !b)
        return a == b;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The forwarder the class factory hands out: its ITranslator and
// ITranslator2 are the global translator's.
class TranslatorClassObject : public FObject {
    FCLASS(TranslatorClassObject, FObject)

public:
    int32 getInterface(const FUID& iid, void** obj) override {
        // The global translator is looked up at each call, so the forwarder holds no pointer that
        // could outlive it. Without one, or for another interface, FObject answers.
        UTranslator* translator = UTranslator::getGlobal();
        if (translator && (iid == ITranslator::iid || iid == ITranslator2::iid))
            return translator->getInterface(iid, obj);
        return FObject::getInterface(iid, obj);
    }
};

// The translator of the process, made in the static initialisation.
UTranslator gTranslator;

MetaClass gTranslatorClass(nullptr, &UTranslator::createInstance, ITranslator::iid.bytes());
MetaClass gTranslator2Class(nullptr, &UTranslator::createInstance, ITranslator2::iid.bytes());

}  // namespace

namespace StandardTexts {
TranslatedString yes{u"Yes", nullptr};
TranslatedString no{u"No", nullptr};
TranslatedString cancel{u"Cancel", nullptr};
TranslatedString ok{u"OK", nullptr};
TranslatedString continueText{u"Continue", nullptr};
TranslatedString save{u"Save", nullptr};
TranslatedString dontSave{u"Don't Save", nullptr};
TranslatedString apply{u"Apply", nullptr};
TranslatedString reset{u"Reset", nullptr};
TranslatedString replace{u"Replace", nullptr};
TranslatedString deleteText{u"Delete", nullptr};
TranslatedString remove{u"Remove", nullptr};
TranslatedString selectAll{u"Select All", nullptr};
TranslatedString selectNone{u"Select None", nullptr};
}  // namespace StandardTexts

// Keys are compared by content, since a caller's key is a different pointer from the copy in the
// pool.
bool UTranslator::TransConstString::operator==(const TransConstString& other) const {
    return equal16(text, other.text);
}

UTranslator::UTranslator()
    : table(kBucketCount, &UTranslator::hashKey), languages(0, 10), baseTexts(0, 10) {
    // The first translator made becomes the global one; a later instance leaves it in place.
    if (!TranslatorGlobals::translator)
        TranslatorGlobals::translator = this;
}

UTranslator::~UTranslator() {
    // Only the registered instance clears the pointer, so destroying another translator does not
    // take the global one away.
    if (TranslatorGlobals::translator == this)
        TranslatorGlobals::translator = nullptr;
}

UTranslator* UTranslator::getGlobal() {
    // The global translator is a UTranslator in the program; whatever else
    // stands there (a test's recorder of texts) is no translator of ours.
    return dynamic_cast<UTranslator*>(TranslatorGlobals::translator);
}

FObject* UTranslator::createInstance() {
    return getGlobal() ? new TranslatorClassObject : nullptr;
}

// The result lies between 0 and size - 1, with null and empty keys in bucket 0. For "ab" and a
// size of 100, 'a' gives 97, then 98 + 63 * 97 = 6209 leaves 9.
int32 UTranslator::hashKey(const Association& entry, int32 size) {
    const char16* text = entry.key.text;
    if (!text || !*text || size <= 0)
        return 0;
    // At most the first 30 units count, each read as a signed 16-bit value;
    // the sums wrap at 32 bits and the remainder is unsigned.
    uint32 h = 0;
    for (int32 i = 0; i < kHashedUnits && text[i]; ++i)
        h = (static_cast<uint32>(static_cast<int32>(static_cast<int16>(text[i]))) + 63u * h) %
            static_cast<uint32>(size);
    return static_cast<int32>(h);
}

int32 UTranslator::getInterface(const FUID& iid, void** obj) {
    // All three ids give the same pointer, and no reference is counted here.
    if (iid == FUnknown::iid || iid == ITranslator::iid || iid == ITranslator2::iid) {
        *obj = static_cast<ITranslator2*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// ---- the table ----

const char16* UTranslator::translate(const char16* key) {
    if (!key)
        return nullptr;
    // Switched off or disabled, the translator hands the key back, so callers still have a text to
    // show.
    if (!on || disabled)
        return key;
    if (!table.isEmpty()) {
        // An entry whose text is null counts as no translation, and the search goes on in the
        // English texts.
        const Association* found = table.find(Association(key));
        if (found->value.text)
            return found->value.text;
    }
    if (TransConstString* text = baseTexts.lookup(key))
        return text->text;
    return key;
}

int32 UTranslator::addTranslation(const char16* key, const char* language, const char16* text) {
    if (!key || !language || !text)
        return 1;
    // Texts of the current language go to the table, so currentCode has to be set before a
    // document is loaded. The result is 0 for a text taken and 1 for one refused.
    if (currentCode && std::strcmp(language, currentCode) == 0) {
        // A text of just "=" means that the translation is the key itself. It needs no argument
        // check and shares the key's pool copy.
        bool itself = text[0] == u'=' && text[1] == 0;
        // The first translation of a key wins. The checks come before the copying, so a refused
        // text takes no room in the pool.
        if (table.containsKey(key))
            return 1;
        if (!itself && !FormatConversions::sameArguments(key, text))
            return 1;
        const char16* keptKey = allocString(key);
        const char16* keptText = itself ? keptKey : allocString(text);
        return keptKey && keptText && table.add(Association(keptKey, keptText)) ? 0 : 1;
    }
    // Reached when English is not the current language: its texts are kept as the fallback for
    // keys the table lacks. One equal to its key is refused, because translate() returns the key
    // anyway.
    if (std::strcmp(language, ULanguage::getCode(ULanguage::kEnglish)) == 0) {
        if (equal16(key, text) || !FormatConversions::sameArguments(key, text))
            return 1;
        const char16* keptKey = allocString(key);
        const char16* keptText = allocString(text);
        return keptKey && keptText && baseTexts.add(keptKey, keptText) ? 0 : 1;
    }
    return 1;
}

int32 UTranslator::addLanguage(const char* code, const char16* name) {
    if (!code || !name)
        return 0;
    // Two characters decide, so "de-AT" is dropped once "de" is listed. The order of arrival fixes
    // the indexes used by getLanguageCodeAt and getLanguageName.
    for (int32 i = 0; i < languages.getCount(); ++i)
        if (std::strncmp(languages.at(i)->key, code, 2) == 0)
            return 0;
    const char* keptCode = allocCString(code);
    const char16* keptName = allocString(name);
    if (keptCode && keptName)
        languages.add(keptCode, keptName);
    return 0;
}

const char16* UTranslator::untranslate(const char16* text) {
    if (disabled || !text)
        return nullptr;
    // The English texts are searched only while the table is empty. Either way this is a linear
    // search that gives the first key with an equal text, or null when there is none.
    if (table.isEmpty()) {
        for (int32 i = 0; i < baseTexts.getCount(); ++i)
            if (equal16(baseTexts.at(i)->value.text, text))
                return baseTexts.at(i)->key.text;
        return nullptr;
    }
    std::unique_ptr<TIterator<Association>> entries(table.newIterator());
    while (!entries->done()) {
        Association* entry = entries->next();
        if (equal16(entry->value.text, text))
            return entry->key.text;
    }
    return nullptr;
}

// The table is copied entry by entry because a hash table has no end to cut back to; for the two
// lists a count is enough, as long as additions go to their end. The copied entries still point
// into the string pool, so the pool must not be freed while a mark is in use.
UTranslator::Checkpoint UTranslator::checkpoint() {
    Checkpoint mark;
    std::unique_ptr<TIterator<Association>> entries(table.newIterator());
    while (!entries->done()) mark.table.push_back(*entries->next());
    mark.baseTextCount = baseTexts.getCount();
    mark.languageCount = languages.getCount();
    return mark;
}

// Strings added since the mark stay in the pool, unused. The current language and the list of
// loaded resource keys are not restored.
void UTranslator::rollBack(const Checkpoint& mark) {
    table.removeAll();
    for (const Association& entry : mark.table) table.add(entry);
    while (baseTexts.getCount() > mark.baseTextCount) baseTexts.removeAt(baseTexts.getCount() - 1);
    while (languages.getCount() > mark.languageCount) languages.removeAt(languages.getCount() - 1);
}

// Finds the keys sharing the longest beginning with the text, and puts keys that match up to a
// "%s" before them, whatever their length. For "Save file", the keys "Save", "Save as" and "Save
// %s" give "Save %s", then "Save as" with its five common characters. The array is the caller's to
// delete; the entries it points to are not.
TArray<UTranslator::Association*>* UTranslator::findBestMatches(const char16* text) {
    auto* best = new TArray<Association*>(0, 10);
    TArray<Association*> continuingWithText(0, 10);
    if (!text)
        return best;
    size_t bestLength = 0;
    std::unique_ptr<TIterator<Association>> entries(table.newIterator());
    while (!entries->done()) {
        Association* entry = entries->next();
        const char16* key = entry->key.text;
        size_t n = 0;
        while (key[n] && key[n] == text[n]) ++n;
        if (key[n] == u'%' && key[n + 1] == u's') {
            continuingWithText.add(entry);
            continue;
        }
        // A longer match throws out the shorter ones collected so far, while equal lengths pile
        // up. As the best length starts at 0, keys with nothing in common are returned when no key
        // does better.
        if (n > bestLength) {
            best->removeAll();
            bestLength = n;
        }
        if (n == bestLength)
            best->add(entry);
    }
    // Going backwards while inserting at the front keeps these entries in the order they were
    // found.
    for (int32 i = continuingWithText.getCount() - 1; i >= 0; --i)
        best->insertAt(0, *continuingWithText.at(i));
    return best;
}

// ---- languages ----

const char* UTranslator::getLanguageCode() const {
    // currentCode is null until set-up reads the language file, and then the code of the ULanguage
    // instance stands in.
    return currentCode ? currentCode : ULanguage::getCode(ULanguage::instance().getLanguage());
}

int32 UTranslator::getLanguageCode(char* buffer) {
    if (!buffer)
        return kResultOk;
    const char* code = getLanguageCode();
    // The buffer needs room for three bytes: at most two of the code and the terminator. A missing
    // code gives an empty string.
    size_t n = code ? std::min<size_t>(std::strlen(code), 2) : 0;
    std::memcpy(buffer, code, n);
    buffer[n] = 0;
    return kResultOk;
}

const char* UTranslator::getLanguageCodeAt(int32 index) {
    return index >= 0 && index < languages.getCount() ? languages.at(index)->key : nullptr;
}

const char16* UTranslator::getLanguageName(int32 index) {
    return index >= 0 && index < languages.getCount() ? languages.at(index)->value : nullptr;
}

int32 UTranslator::getCurrentLanguageIndex() {
    if (currentCode)
        for (int32 i = 0; i < languages.getCount(); ++i)
            if (std::strcmp(languages.at(i)->key, currentCode) == 0)
                return i;
    // The result 0 also stands for "not found", so it does not prove that the first language is
    // the current one.
    return 0;
}

void UTranslator::defineLanguageCondition() {
    bool declared = false;
    // Checks the language chosen against those the loaded documents declared. With "fr" chosen and
    // just "de" and "en" listed, the table is emptied and the code becomes "en"; the English
    // fallback texts remain in use.
    for (int32 i = 0; currentCode && i < languages.getCount() && !declared; ++i)
        declared = std::strncmp(languages.at(i)->key, currentCode, 2) == 0;
    if (!declared) {
        table.removeAll();
        currentCode = ULanguage::getCode(ULanguage::kEnglish);
    }
    ULanguage::instance().setLanguage(ULanguage::findCode(currentCode));
    if (ULanguage::isAsianLanguage(ULanguage::instance().getLanguage()) &&
        TranslatorGlobals::descriptionConditionDefiner)
        TranslatorGlobals::descriptionConditionDefiner("Language:Asia");
}

// ---- ITranslator ----

int32 UTranslator::loadTranslationData(const void* data, int32 size, int32* result) {
    if (result)
        *result = 0;
    // The list of languages is left alone here; it grows from the documents loaded at start-up.
    return loadFromMemory(data, size, false) ? 0 : 1;
}

int32 UTranslator::translateToBuffer(const char16* key, char16* buffer, int32 capacity) {
    if (!key || !buffer || capacity <= 0)
        return 2;
    const char16* text = translate(key);
    if (!text)
        text = u"";
    // A text too long for the buffer is cut: "Datei" with a capacity of 4 copies four units, and
    // the terminator then replaces the last, leaving "Dat".
    size_t n = std::min(length16(text) + 1, static_cast<size_t>(capacity));
    std::copy(text, text + n, buffer);
    buffer[n - 1] = 0;
    buffer[capacity - 1] = 0;
    return kResultOk;
}

int32 UTranslator::loadTranslationResource(void* module, const char* name, const char* key) {
    // The key makes repeated requests cheap: a resource once loaded under it is not read again. A
    // failed load is not recorded, so it can be retried, and a call without a key loads each time.
    if (key && std::find(loadedResourceKeys.begin(), loadedResourceKeys.end(), key) !=
                   loadedResourceKeys.end())
        return kResultOk;
    if (!loadResource(module, name, false))
        return 1;
    if (key)
        loadedResourceKeys.emplace_back(key);
    return kResultOk;
}

// ---- start-up ----

void UTranslator::setup(bool disable) {
    disabled = disable;
    on = true;
    if (disabled)
        return;
    // The order matters. The code must be known before loading, as addTranslation sorts texts by
    // it, and the languages must be loaded before defineLanguageCondition can look for the code
    // among them.
    readLanguageFile();
    loadTranslations();
    defineLanguageCondition();
    if (TranslatorGlobals::languagePreferenceBuilder)
        TranslatorGlobals::languagePreferenceBuilder(*this);
}

bool UTranslator::loadTranslations() {
    String folder;
    UController::getApplicationFolder().getFullPath(folder);
    if (!folder.isEmpty()) {
        // A translation.xml in the application folder takes precedence; the resource of that name
        // is used when the file is absent or does not load.
        FNPath file(String(u"translation.xml"), UController::getApplicationFolder(), FPath::kFile);
        if (loadFile(file, true))
            return true;
    }
    return loadResource(nullptr, "translation.xml", true);
}

bool UTranslator::loadFile(FNPath& path, bool collectLanguages) {
    if (disabled)
        return false;
    int64 size = gFileSystem->getFileSize(&path);
    // The readers take a 32-bit size, so an empty file or one above 0x7FFFFFFF bytes is refused
    // before memory is allocated for it.
    if (size <= 0 || size > 0x7FFFFFFF)
        return false;
    FStream* stream = gFileSystem->openRead(&path, kOpenForReading, nullptr);
    if (!stream)
        return false;
    std::vector<uint8> data(static_cast<size_t>(size));
    int64 read = stream->readRaw(data.data(), size);
    gFileSystem->closeStream(stream);
    if (read <= 0)
        return false;
    return loadFromMemory(data.data(), static_cast<int32>(read), collectLanguages);
}

bool UTranslator::loadFromMemory(const void* data, int32 size, bool collectLanguages) {
    if (disabled || !data || size <= 0)
        return false;
    ParseContext context;
    // The translator is its own receiver, so the parse fills the table and lists directly. The
    // data has to stay valid just for this call.
    context.receiver = this;
    context.data = data;
    context.size = size;
    context.collectLanguages = collectLanguages;
    return parse(context, true);
}

bool UTranslator::loadResource(void* module, const char* name, bool collectLanguages) {
    if (disabled || !name || !TranslatorGlobals::resourceOpener)
        return false;
    int32 size = 0;
    FStream* stream = TranslatorGlobals::resourceOpener(module, name, size);
    if (!stream)
        return false;
    bool ok = false;
    if (size > 0) {
        // A memory stream is parsed in place without a copy, so its reference may be dropped only
        // after the parse. Other streams are read into a buffer first.
        if (auto* memory = dynamic_cast<FMemoryStream*>(stream)) {
            ok = loadFromMemory(memory->getData(), size, collectLanguages);
        } else {
            std::vector<uint8> data(static_cast<size_t>(size));
            int64 read = stream->readRaw(data.data(), size);
            ok =
                read > 0 && loadFromMemory(data.data(), static_cast<int32>(read), collectLanguages);
        }
    }
    stream->dropReference();
    return ok;
}

void UTranslator::readLanguageFile() {
    // The code points at the buffer being filled. If the file gives no two characters, it is
    // redirected to the code of the ULanguage instance.
    currentCode = codeBuffer;
    codeBuffer[0] = 0;
    FNPath path(FPath::kFile);
    // Written only when the user chooses a language: a refused file's
    // notice promises no kept copy.
    FStream* stream = languageFilePath(path)
                          ? FXmlArchive::openSettingsFile(&path, kLanguageFile, nullptr,
                                                          FXmlArchive::neverWritten)
                          : nullptr;
    if (stream) {
        // Exactly two bytes are read. A shorter file empties the code, and a zero byte among the
        // two makes it too short, so both end in the fallback below.
        if (stream->readRaw(&codeBuffer[0], 1) != 1 || stream->readRaw(&codeBuffer[1], 1) != 1)
            codeBuffer[0] = 0;
        gFileSystem->closeStream(stream);
    }
    codeBuffer[2] = 0;
    if (std::strlen(codeBuffer) != 2)
        currentCode = ULanguage::getCode(ULanguage::instance().getLanguage());
}

void UTranslator::writeLanguageFile(int32 index) {
    const char* code = getLanguageCodeAt(index);
    // Choosing the language already in use writes nothing and shows no notice. The running
    // translator keeps its language in any case, as the new code is read at the next start.
    if (disabled || !code || !*code || (currentCode && std::strcmp(code, currentCode) == 0))
        return;
    // A choice that could not be stored says so instead of asking for the
    // restart: after a restart the old language would come back.
    showAlert(TranslatedString::get(storeLanguageChoice(code) ? restartText : notSavedText), 0);
}

int32 UTranslator::languageChanged(int32 tag, bool store, int32& index) {
    // A foreign tag is returned unchanged so that the caller can tell it was not handled; 0 means
    // it was. The index is an input when storing and an output otherwise.
    if (tag != kLanguageTag)
        return tag;
    if (store)
        writeLanguageFile(index);
    else
        index = getCurrentLanguageIndex();
    return 0;
}

bool UTranslator::storeLanguageChoice(const char* code) {
    // Written to a new file of this process's beside the file (made where
    // nothing held its name, so no link planted there is followed) and put
    // in its place in one step, so that a failed write leaves the previous
    // choice as it was. A file refused as it was read is kept first.
    FNPath path(FPath::kFile);
    if (!languageFilePath(path))
        return false;
    // At most two bytes are stored, matching what readLanguageFile takes back.
    const int64 length = std::min<int64>(2, static_cast<int64>(std::strlen(code)));
    return FXmlArchive::writeSettingsFile(
        &path, [&](FStream* stream) { return stream->writeRaw(code, length) == length; });
}

// ---- reading documents ----

bool UTranslator::parse(ParseContext& context, bool report) {
    const char* bytes = static_cast<const char*>(context.data);
    int32 n = std::min<int32>(context.size, 128);
    bool utf8 = false;
    // Chooses the reader: a byte order mark or a declared UTF-8 encoding leads to the XML parser,
    // everything else to the 8-bit reader. A UTF-8 document with neither is therefore read as
    // 8-bit text.
    if (bytes && n >= 4) {
        if (static_cast<uint8>(bytes[0]) == 0xEF && static_cast<uint8>(bytes[1]) == 0xBB &&
            static_cast<uint8>(bytes[2]) == 0xBF) {
            utf8 = true;
        } else {
            // The first bytes, at most 127 and up to a zero byte.
            std::string head(bytes, static_cast<size_t>(std::min<int32>(n, 127)));
            head.resize(std::strlen(head.c_str()));
            // Lower case lets encoding="UTF-8" match too. The search includes the double quotes,
            // so a declaration in single quotes does not.
            for (char& c : head) c = static_cast<char>(std::tolower(static_cast<uint8>(c)));
            utf8 = head.find("encoding=\"utf-8\"") != std::string::npos;
        }
    }
    bool ok;
    if (utf8) {
        // The handler is declared before the parser that uses it and so is destroyed after it.
        Held<UTranslationXmlHandlerNew> handler(
            new UTranslationXmlHandlerNew(context.receiver, context.collectLanguages));
        Held<FXmlParser2> parser(new FXmlParser2(handler.get(), "UTF-8"));
        Held<FMemoryStream> stream(
            new FMemoryStream(const_cast<void*>(context.data), context.size));
        ok = parser->parse(stream.get());
        if (!ok) {
            StringObject* text = new StringObject;
            parser->getErrorText(text);
            context.errorText.moveFrom(*text);
            text->dropReference();
            context.errorLine = parser->getCurrentLine();
        }
    } else {
        UTranslationParserOld reader(context.receiver, context.data, context.size,
                                     context.collectLanguages);
        ok = reader.parse(nullptr);
        if (!ok) {
            // The report is built while the reader still exists, because it takes the position and
            // the document's bytes from it.
            reportParseError(reader, context.errorText);
            context.errorLine = reader.getLineCount();
        }
    }
    if (!ok && report)
        showAlert(context.errorText.chars16(), 0);
    return ok;
}

void UTranslator::reportParseError(const UTranslationParserOld& parser, String& text) {
    const uint8* data = parser.getBegin();
    const int64 size = parser.getEnd() - data;
    // The reader may have stepped past the end, so the offset is brought back into the document
    // before it serves as an index.
    const int64 at = std::clamp<int64>(parser.getErrorOffset(), 0, size);

    std::string report;
    if (parser.getErrorMessage())
        report += parser.getErrorMessage();
    report += "\n\n";

    // Back to the line break at or before the failure; the scan starts on
    // the last byte there is.
    int64 i = std::min(at, size - 1);
    while (i >= 0 && !isLineBreak(data[i])) --i;
    int32 breaks = 0;
    while (i >= 0) {
        ++breaks;
        int64 distance = at - i;
        // Three breaks are not enough when the lines are short. With a failure at 105 and breaks
        // at 100, 80 and 60, the distances are 5, 25 and 45, so the scan stops at 60 and the
        // context starts at 61. When no break satisfies the test, the context starts at the
        // beginning of the document.
        if (distance >= kContextFar || (breaks >= kContextBreaks && distance >= kContextNear))
            break;
        while (i >= 0 && isLineBreak(data[i])) --i;
        while (i >= 0 && !isLineBreak(data[i])) --i;
    }
    int64 start = i + 1;
    if (at > start)
        report.append(reinterpret_cast<const char*>(data + start), static_cast<size_t>(at - start));
    report += kMarker;
    int64 after = std::min<int64>(kContextAfter, size - at);
    if (after > 0)
        report.append(reinterpret_cast<const char*>(data + at), static_cast<size_t>(after));
    // Zero bytes of the document would end the text early.
    std::replace(report.begin(), report.end(), '\0', ' ');
    text.assignText8(report.c_str(), static_cast<int32>(report.size()));
}

// ---- the string pool ----

void* UTranslator::allocBytes(const void* bytes, size_t size) {
    // Sizes are rounded up to whole 16-bit units, so that a 16-bit string stored after a byte
    // string stays aligned: "de" with its terminator is 3 bytes and takes 2 units.
    size_t units = (size + 1) / 2;
    if (pool.empty() || pool.back().capacity - pool.back().used < units) {
        // A string larger than a normal block gets a block of its own size. What was left in the
        // previous block is not used again.
        size_t capacity = std::max<size_t>(kPoolBlockSize / 2, units);
        std::unique_ptr<char16[]> block(new (std::nothrow) char16[capacity]);
        // Running out of memory comes back as null, which addTranslation turns into a refused
        // text.
        if (!block)
            return nullptr;
        // The pool may move its PoolBlock records as it grows, but the characters stay where they
        // are, so pointers already handed out remain valid.
        pool.push_back(PoolBlock{std::move(block), capacity, 0});
    }
    PoolBlock& block = pool.back();
    void* copy = block.units.get() + block.used;
    std::memcpy(copy, bytes, size);
    block.used += units;
    return copy;
}

const char16* UTranslator::allocString(const char16* text) {
    // The size is in bytes and includes the terminator, as the pool hands out plain
    // zero-terminated strings.
    return text ? static_cast<const char16*>(allocBytes(text, (length16(text) + 1) * 2)) : nullptr;
}

const char* UTranslator::allocCString(const char* text) {
    return text ? static_cast<const char*>(allocBytes(text, std::strlen(text) + 1)) : nullptr;
}

}  // namespace Kestrovan
