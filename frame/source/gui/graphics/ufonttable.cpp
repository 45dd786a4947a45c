/*
 * Collects the font families available to the process into a name-sorted list of entries and
 * answers lookups by name. The constructor activates a font folder, lists the families, picks a
 * default entry and then sorts; after that the lookups only walk the finished list. A second list
 * holds the faces in use, with one reference per element; these may be entries of the table itself
 * or fonts made for names that are not installed. The process-wide table is built by the first
 * instance() call, and its destructor clears the global pointer.
 */
#include "gui/graphics/ufonttable.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "base/onetimeprocedure.h"
#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/fstream.h"
#include "coretext/ctfontcollection.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

MetaClass UFontDesc::metaClass("UFontDesc", &UFontDesc::create, nullptr, &UFont::metaClass);

namespace {

constexpr const char16* kDefaultFamily = u"Lucida Grande";

// Folds only A to Z; other letters, accented ones included, must match exactly in the comparisons
// built on this.
char16 lower(char16 c) {
    return c >= u'A' && c <= u'Z' ? char16(c - u'A' + u'a') : c;
}

bool equalIgnoringCase(const char16* a, const char16* b) {
    for (; *a && *b; a++, b++)
        if (lower(*a) != lower(*b))
            return false;
    // The loop ends with the shorter text, so this holds only if both ended: "Arial" against
    // "Arial Black" compares a terminator with a space and fails.
    return *a == *b;
}

// An empty part is refused, since it would otherwise occur in every text and an entry without a
// name would win the last pass of findFont.
bool containsIgnoringCase(const char16* text, const char16* part) {
    if (!*part)
        return false;
    for (; *text; text++) {
        const char16* t = text;
        const char16* p = part;
        while (*t && *p && lower(*t) == lower(*p)) {
            t++;
            p++;
        }
        if (!*p)
            return true;
    }
    return false;
}

// The compared length includes the terminator of b, so a name never equals a longer one that
// begins with it. Null equals nothing, not even another null.
bool same(const char16* a, const char16* b) {
    return a && b &&
           std::char_traits<char16>::compare(a, b, std::char_traits<char16>::length(a) + 1) == 0;
}

// 65001 is the UTF-8 code page; wideOf is the way back.
std::string utf8Of(const char16* text) {
    String converted(text);
    converted.narrow(65001);
    return converted.chars8() ? std::string(converted.chars8()) : std::string();
}

String wideOf(const std::string& utf8) {
    String text(utf8.c_str());
    text.widen(65001);
    return text;
}

// The bundle's "Contents/fonts": below the application folder when the
// controller made one, else beside the program.
std::string applicationFontFolder() {
    char buffer[PATH_MAX];
    if (UController::peekInstance() && !UController::getApplicationFolder().getName().isEmpty() &&
        UController::getApplicationFolder().getPosixPath(buffer))
        return std::string(buffer) + "/fonts";
    // readlink writes no terminator, so the string below is built from the returned length. A
    // program at /opt/app/bin/prog gives /opt/app/bin/Contents/fonts.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string program(buffer, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/')) + "/Contents/fonts";
}

// Set by instance() and reset by the destructor of the table it points to, which is why
// terminate() does not touch it after dropping the reference.
UFontTable* theTable = nullptr;

OneTimeProcedure fontTableTermination(
    false, [](OneTimeProcedure*) { return UFontTable::terminate(); }, "FontTable", 50);

}  // namespace

// --- UFontDesc ----------------------------------------------------------------

UFontDesc::UFontDesc(int32 fontNumber, const char16* name)
    : UFont(fontNumber, name, 12), storedName(name ? name : u"") {}

// Accepts any UFont, so a plain font can be matched with an entry; only the names count, not size,
// style or font number. The class test must precede the cast.
bool UFontDesc::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(UFont::kClassName, true))
        return false;
    return same(getName(), static_cast<const UFont*>(other)->getName());
}

int32 UFontDesc::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(UFont::kClassName, true))
        return -1;
    return String(getName()).compareFrom(0, String(static_cast<const UFont*>(other)->getName()));
}

// The name written is storedName, which the constructor and load set. Number first, then name:
// load reads them in this order.
bool UFontDesc::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return UFont::save(archive) && stream && stream->writeInt32(getFontNumber()) &&
           FString(storedName).writeToArchive(archive);
}

bool UFontDesc::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 number = 0;
    FString name;
    if (!UFont::load(archive) || !stream || !stream->readInt32(number) ||
        !name.readFromArchive(archive))
        return false;
    // Renaming before storedName is set means that a later save writes the new name.
    if (name.compareFrom(0, ConstString("Kestrovan Notation")) == 0)
        name = ConstString(u"Kestrovan Notat Legacy");
    storedName = name;
    storedName.widen(65001);
    setFamily(number, storedName.chars16());
    return true;
}

// --- UFontTable ---------------------------------------------------------------

UFontTable* UFontTable::instance() {
    if (!theTable)
        theTable = new UFontTable(applicationFontFolder().c_str());
    return theTable;
}

bool UFontTable::terminate() {
    if (theTable)
        theTable->dropReference();
    return true;
}

UFontTable::UFontTable(const char* fontFolder) {
    // Activation has to come before the family names are listed, because the list is taken only
    // once. If it fails, the table holds just the families that are available anyway.
    if (fontFolder && *fontFolder &&
        ATSFontActivateFromFileReference(fontFolder, kATSFontContextLocal,
                                         kATSFontFormatUnspecified, nullptr, kATSOptionFlagsDefault,
                                         nullptr) == kATSNoErr)
        ATSFontNotify(kATSFontNotifyActionFontsChanged, nullptr);
    std::vector<std::string> families = CTFontCopyAvailableFamilyNames();
    fonts.reserve(families.size());
    UFontDesc* standIn = nullptr;
    String standInName = wideOf(CTFontMapFamilyName(utf8Of(kDefaultFamily)));
    for (size_t i = 0; i < families.size(); i++) {
        String name = wideOf(families[i]);
        // The font number is the position in the unsorted family list, so after the sort it is
        // generally not the entry's index in the table.
        auto* entry = new UFontDesc(static_cast<int32>(i), name.chars16());
        // Computes the metrics now instead of on first use. The result is ignored: a family for
        // which none can be made still gets its entry.
        entry->getMetrics();
        fonts.push_back(entry);
        if (same(name.chars16(), kDefaultFamily))
            defaultFont = entry;
        else if (same(name.chars16(), standInName.chars16()))
            standIn = entry;
    }
    // Done before sorting, so the last resort is the first family in the system's order, not the
    // alphabetical one. The sort moves only pointers, and defaultFont stays valid.
    if (!defaultFont)
        defaultFont = standIn ? standIn : (fonts.empty() ? nullptr : fonts.front());
    std::sort(fonts.begin(), fonts.end(),
              [](const UFontDesc* a, const UFontDesc* b) { return a->compare(b) < 0; });
}

// Copies the entries in their sorted order and points defaultFont at the copy of the original's
// default, never at the other table's entry. Used fonts go through clone(), which keeps their
// class.
UFontTable::UFontTable(const UFontTable& other) : CmObject() {
    for (const UFontDesc* entry : other.fonts) {
        auto* copy = new UFontDesc(*entry);
        fonts.push_back(copy);
        if (entry == other.defaultFont)
            defaultFont = copy;
    }
    for (UFont* used : other.usedFonts) usedFonts.push_back(static_cast<UFont*>(used->clone()));
}

UFontTable::~UFontTable() {
    clearUsedFonts();
    for (UFontDesc* entry : fonts) entry->dropReference();
    // Only the process's table clears the pointer; a clone or a separately built table leaves it
    // alone.
    if (theTable == this)
        theTable = nullptr;
}

UFontDesc* UFontTable::getFont(int32 index) const {
    return index >= 0 && index < getCount() ? fonts[static_cast<size_t>(index)] : nullptr;
}

UFontDesc* UFontTable::findFont(const char16* name) const {
    if (!name || !*name)
        return nullptr;
    for (UFontDesc* entry : fonts)
        if (equalIgnoringCase(entry->getName(), name))
            return entry;
    // The families of the other platform that the framework names stand for
    // installed ones here; no other name is widened this way, so a name that
    // no family carries finds nothing rather than the matcher's fallback.
    std::string asked = utf8Of(name);
    std::string standIn = CTFontMapFamilyName(asked);
    if (standIn != asked) {
        String wide = wideOf(standIn);
        for (UFontDesc* entry : fonts)
            if (equalIgnoringCase(entry->getName(), wide.chars16()))
                return entry;
    }
    // The first hit in table order wins, not the longest: if "Arial" stands before "Arial Black",
    // asking for "Arial Black Italic" yields "Arial".
    for (UFontDesc* entry : fonts)
        if (containsIgnoringCase(name, entry->getName()))
            return entry;
    return nullptr;
}

int16 UFontTable::indexOfFont(const char16* name) const {
    if (!name || !*name)
        return -1;
    for (size_t i = 0; i < fonts.size(); i++)
        if (same(fonts[i]->getName(), name))
            return static_cast<int16>(i);
    return -1;
}

UFontDesc* UFontTable::findFontForCommand(const char16* category, const char16* name) const {
    if (!same(category, u"Text Font"))
        return nullptr;
    int16 index = indexOfFont(name);
    return index >= 0 ? fonts[static_cast<size_t>(index)] : nullptr;
}

UFontDesc* UFontTable::findInstalled(const UFont& font) const {
    for (UFontDesc* entry : fonts)
        if (entry->isEqual(&font))
            return entry;
    return nullptr;
}

// An installed face goes in as the table's own entry, sharing it. Otherwise addToUsed takes its
// own reference to the new entry and the creator's is dropped, which frees the entry again if an
// equal name was already listed.
int16 UFontTable::addUsedEntry(const UFont& font) {
    if (UFontDesc* installed = findInstalled(font))
        return addToUsed(installed, usedFonts);
    auto* made = new UFontDesc(0, font.getName());
    int16 index = addToUsed(made, usedFonts);
    made->dropReference();
    return index;
}

int16 UFontTable::addUsedFont(const UFont& font) {
    const char16* name = font.getName();
    if (!name || !*name)
        return 0;
    return addUsedEntry(font);
}

int16 UFontTable::addUsedFont(const char16* name) {
    if (!name)
        return 0;
    // This local entry only carries the name and is never put into the list itself.
    UFontDesc asked(0, name);
    return addUsedEntry(asked);
}

int16 UFontTable::addToUsed(UFont* entry, std::vector<UFont*>& list) {
    UFont* copy = nullptr;
    if (!entry) {
        if (!defaultFont)
            return -1;
        entry = copy = new UFont(*defaultFont);
    }
    // The pointer test is needed for an entry without a name, since same() is false for null;
    // without it the search for the index below could miss the element just added.
    auto equalTo = [entry](UFont* element) {
        return element == entry || same(element->getName(), entry->getName());
    };
    if (std::none_of(list.begin(), list.end(), equalTo)) {
        entry->addReference();
        list.push_back(entry);
        signalChange(1);
    }
    if (copy)
        copy->dropReference();
    return static_cast<int16>(std::find_if(list.begin(), list.end(), equalTo) - list.begin());
}

UFont* UFontTable::getUsedFont(int32 index) const {
    return index >= 0 && index < getUsedCount() ? usedFonts[static_cast<size_t>(index)] : nullptr;
}

bool UFontTable::isUsedFont(int32 index, const char16* name) const {
    UFont* used = getUsedFont(index);
    return used && same(used->getName(), name);
}

// The list is emptied by the swap before any reference is dropped, so nothing that runs during the
// release can find a font on its way out in it.
bool UFontTable::clearUsedFonts() {
    std::vector<UFont*> dropped;
    dropped.swap(usedFonts);
    for (UFont* used : dropped) used->dropReference();
    return true;
}

}  // namespace Kestrovan
