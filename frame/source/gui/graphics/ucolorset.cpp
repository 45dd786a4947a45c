/*
 * Keeps a palette as two parallel lists, colours and names paired by index, with a second such
 * pair for the defaults. Edits write the lists and then call changed, which records the kind of
 * change as a bit in flags and lets flushChanges signal it. While kDeferred is set the bits only
 * gather, so removeAll and restoreDefaults can make many edits and signal once. Loading rebuilds
 * the colours through insertColor, where a skin may replace them, but fills the defaults directly.
 */
#include "gui/graphics/ucolorset.h"

#include <algorithm>
#include <string>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "gui/core/utranslator.h"
#include "gui/graphics/umainschemecolors.h"

namespace Kestrovan {

MetaClass UColorSet::metaClass("UColorSet", &UColorSet::create, nullptr, &CmObject::metaClass, 0);

namespace {

constexpr int32 kNotification = 1;
constexpr uint32 kWhite = 0xFFFFFF;

// The translation key of a text when the translator knows one, else the text.
std::string untranslated(const ConstString& text) {
    // Names may be held in the displayed language; turning them back into translation keys lets
    // one skin entry match in each language. Null text gives an empty string.
    if (UTranslator* translator = UTranslator::getGlobal()) {
        String wide(text.chars16());
        if (const char16* key = translator->untranslate(wide.chars16()))
            return String(key).chars8();
    }
    return text.chars8() ? text.chars8() : "";
}

}  // namespace

UColorSet::UColorSet(const char* name) : setName(name ? name : "") {}

UColorSet::UColorSet(const UColorSet& other)
    : CmObject(),
      colors(other.colors),
      defaultColors(other.defaultColors),
      names(other.names),
      defaultNames(other.defaultNames),
      setName(other.setName),
      flags(other.flags) {}

UColorSet::~UColorSet() = default;

UColor UColorSet::getColor(int32 index) const {
    if (index < 0 || index >= getCount())
        return UColor(kWhite);
    return UColor(colors[size_t(index)]);
}

String UColorSet::getColorName(int32 index) const {
    if (index < 0 || index >= getCount())
        return String("Index out of range!");
    return size_t(index) < names.size() ? String(names[size_t(index)]) : String();
}

int32 UColorSet::indexOf(const UColor& colour) const {
    for (int32 i = 0; i < getCount(); ++i)
        if (UColor(colors[size_t(i)]) == colour)
            return i;
    return -1;
}

bool UColorSet::findName(const ConstString& name, int32& index) const {
    index = -1;
    // Runs on past a match, so with duplicate names the highest index wins, whereas indexOf stops
    // at the first equal colour.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].findMismatch(name) == -1)
            index = int32(i);
    return index >= 0;
}

UColor UColorSet::getColorByName(const ConstString& name) const {
    int32 index = -1;
    findName(name, index);
    return getColor(index);
}

UColor UColorSet::getDefaultColor(int32 index) const {
    if (index < 0 || index >= getDefaultCount())
        return UColor(kWhite);
    return UColor(defaultColors[size_t(index)]);
}

String UColorSet::getDefaultName(int32 index) const {
    return index >= 0 && size_t(index) < defaultNames.size() ? String(defaultNames[size_t(index)])
                                                             : String();
}

void UColorSet::changed(uint16 bit) {
    flags |= bit;
    flushChanges();
}

void UColorSet::flushChanges() {
    if (flags & kDeferred)
        return;
    // The bits are cleared before the signal, so a dependent that edits the set in response does
    // not signal this change again. With no bit set nothing is signalled.
    bool any = flags & kChangeBits;
    flags &= uint16(~kChangeBits);
    if (any)
        signalChange(kNotification);
}

// Deferral is one bit, not a counter: after two calls with true, a single false ends it and sends
// whatever gathered. A false without a running deferral does nothing.
void UColorSet::deferChanges(bool defer) {
    if (defer) {
        flags |= kDeferred;
    } else if (flags & kDeferred) {
        flags &= uint16(~kDeferred);
        flushChanges();
    }
}

// Only a caller that gets true may end the deferral. When restoreDefaults calls removeAll, the
// inner call gets false and leaves the outer deferral open.
bool UColorSet::beginOwnDeferral() {
    if (flags & kDeferred)
        return false;
    flags |= kDeferred;
    return true;
}

// With the set named Paint and the colour Red at index 3, the key is ColorSet.Paint.3.Red when
// neither name has a translation key.
String UColorSet::makeSkinKey(int32 index, const ConstString& name) const {
    std::string key = "ColorSet." + untranslated(setName) + "." + std::to_string(index) + "." +
                      untranslated(name);
    return String(key.c_str());
}

// An index outside the list, such as -1, appends. The skin key uses the final position: appending
// to three colours looks up index 3. Entries shifted up by an insertion are not looked up again,
// and a later setColor stores its colour without asking the skin.
void UColorSet::insertColor(const ConstString& name, const UColor& colour, int32 index) {
    int32 at = index;
    if (index < 0 || index >= getCount()) {
        at = getCount();
        colors.push_back(colour.getRGB());
        names.emplace_back(name);
    } else {
        colors.insert(colors.begin() + index, colour.getRGB());
        names.insert(names.begin() + std::min<size_t>(size_t(index), names.size()), FString(name));
    }
    UColor skin;
    if (UMainSchemeColors::findSkinColor(makeSkinKey(at, name).chars8(), skin)) {
        colors[size_t(at)] = skin.getRGB();
        changed(kColorChanged);
    }
    changed(kCountChanged);
}

void UColorSet::setColor(int32 index, const UColor& colour) {
    if (index < 0 || index >= getCount())
        return;
    colors[size_t(index)] = colour.getRGB();
    changed(kColorChanged);
}

void UColorSet::setColorByName(const ConstString& name, const UColor& colour) {
    int32 index = -1;
    if (findName(name, index))
        setColor(index, colour);
}

void UColorSet::setColorName(int32 index, const ConstString& name) {
    if (index >= 0 && index < getCount() && size_t(index) < names.size())
        names[size_t(index)] = name;
    changed(kColorChanged);
}

void UColorSet::removeColor(int32 index) {
    if (index >= 0) {
        if (size_t(index) < names.size())
            names.erase(names.begin() + index);
        if (index < getCount())
            colors.erase(colors.begin() + index);
    }
    changed(kCountChanged);
}

void UColorSet::removeAll() {
    bool own = beginOwnDeferral();
    while (getCount() > 0)
        removeColor(0);
    if (own)
        deferChanges(false);
}

void UColorSet::setSetName(const ConstString& name) {
    setName = name;
    changed(kNameChanged);
}

// The result is held within 0 to 255: 240 plus 30 gives 255, and 20 minus 30 gives 0. After
// clamping, the opposite delta does not restore the colour: 255 minus 30 is 225, not 240.
void UColorSet::adjustHSL(int32 delta, bool saturation) {
    for (int32 i = 0; i < getCount(); ++i) {
        UColor colour(colors[size_t(i)]);
        int32 hue = 0, sat = 0, light = 0;
        colour.getHSL(hue, sat, light);
        int32& value = saturation ? sat : light;
        value = delta >= 0 ? std::min(value + delta, 255) : std::max(value + delta, 0);
        colour.setHSL(hue, sat, light);
        setColor(i, colour);
    }
}

void UColorSet::makeDefault() {
    defaultColors = colors;
    defaultNames = names;
}

// Equal counts overwrite the entries in place; otherwise the list is emptied and rebuilt by
// appending. With no defaults stored, a filled set ends up empty.
void UColorSet::restoreDefaults() {
    bool own = beginOwnDeferral();
    if (getCount() != getDefaultCount()) {
        removeAll();
        for (int32 i = 0; i < getDefaultCount(); ++i)
            insertColor(getDefaultName(i), getDefaultColor(i), -1);
        flags |= kCountChanged;
    } else {
        for (int32 i = 0; i < getCount(); ++i) {
            setColor(i, getDefaultColor(i));
            setColorName(i, getDefaultName(i));
        }
        flags &= uint16(~kCountChanged);
    }
    if (own)
        deferChanges(false);
}

// The field order must match load. Names come through the getters, which give an empty string for
// a missing one, so each colour is still preceded by a name.
bool UColorSet::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !setName.writeToArchive(archive) || !stream->writeUInt32(uint32(colors.size())))
        return false;
    for (size_t i = 0; i < colors.size(); ++i)
        if (!FString(getColorName(int32(i))).writeToArchive(archive) ||
            !stream->writeUInt32(colors[i]))
            return false;
    if (!stream->writeUInt32(uint32(defaultColors.size())))
        return false;
    for (size_t i = 0; i < defaultColors.size(); ++i)
        if (!FString(getDefaultName(int32(i))).writeToArchive(archive) ||
            !stream->writeUInt32(defaultColors[i]))
            return false;
    return stream->writeBool(flags & kFixedSize) && archive.getError() == 0;
}

bool UColorSet::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    FString name;
    uint32 count = 0;
    if (!stream || !name.readFromArchive(archive))
        return false;
    // The name has to be set before the inserts because insertColor builds skin keys from it, and
    // the old colours have to go so that the positions in those keys count from 0.
    setName = name;
    removeAll();
    if (!stream->readUInt32(count))
        return false;
    for (uint32 i = 0; i < count; ++i) {
        FString colourName;
        uint32 rgb = 0;
        if (!colourName.readFromArchive(archive) || !stream->readUInt32(rgb))
            return false;
        insertColor(colourName, UColor(rgb), -1);
    }
    defaultColors.clear();
    defaultNames.clear();
    if (!stream->readUInt32(count))
        return false;
    // Defaults are stored as read, with no skin lookup and no signal. Name and colour are pushed
    // only once both were read, which keeps the two lists the same length.
    for (uint32 i = 0; i < count; ++i) {
        FString defaultName;
        uint32 rgb = 0;
        if (!defaultName.readFromArchive(archive) || !stream->readUInt32(rgb))
            return false;
        defaultNames.push_back(defaultName);
        defaultColors.push_back(rgb);
    }
    bool fixed = false;
    if (!stream->readBool(fixed))
        return false;
    setFixedSize(fixed);
    return archive.getError() == 0;
}

namespace {

void appendEntry(FAttributes& attributes, const char* key, const String& name, uint32 rgb) {
    FAttributes* tree = FAttributes::newTree();
    if (!tree)
        return;
    tree->setString16("Name", name.chars16(), true);
    tree->setInt64("Color", rgb);
    // A successful append hands the tree's reference to the list; after a failed one it is still
    // held here and has to be dropped.
    if (!attributes.appendSubAttributes(key, tree))
        tree->dropReference();
}

// Hands each sub-tree of the list that has both "Name" and "Color" to take.
template <class Take>
void readEntries(FAttributes& attributes, const char* key, Take take) {
    int32 count = attributes.getListCount(key);
    attributes.resetList(key);
    for (int32 i = 0; i < count; ++i) {
        FAttributes* tree = attributes.getNextSubAttributes(key);
        if (!tree)
            continue;
        String name;
        int64 rgb = 0;
        // An incomplete entry is skipped, so the following ones take lower indexes. The mask keeps
        // the low 24 bits: 0xFF102030 becomes 0x102030.
        if (tree->getStringObject("Name", name) && tree->getInt64("Color", rgb))
            take(name, uint32(rgb) & 0xFFFFFF);
        tree->dropReference();
    }
}

}  // namespace

bool UColorSet::saveAttributes(FAttributes& attributes) {
    attributes.setString16("SetName", setName.chars16(), true);
    for (size_t i = 0; i < colors.size(); ++i)
        appendEntry(attributes, "Set", getColorName(int32(i)), colors[i]);
    for (size_t i = 0; i < defaultColors.size(); ++i)
        appendEntry(attributes, "DefSet", getDefaultName(int32(i)), defaultColors[i]);
    if (flags & kFixedSize)
        attributes.setInt64("FixedSize", 1);
    return true;
}

bool UColorSet::loadAttributes(FAttributes& attributes) {
    String name;
    if (attributes.getStringObject("SetName", name))
        setName = name;
    removeAll();
    defaultColors.clear();
    defaultNames.clear();
    readEntries(attributes, "Set", [this](const String& entryName, uint32 rgb) {
        insertColor(entryName, UColor(rgb), -1);
    });
    readEntries(attributes, "DefSet", [this](const String& entryName, uint32 rgb) {
        defaultNames.emplace_back(entryName);
        defaultColors.push_back(rgb);
    });
    int64 fixed = 0;
    // saveAttributes writes the key only for a fixed set, so a missing key has to clear the flag
    // that a reused set may still carry.
    setFixedSize(attributes.getInt64("FixedSize", fixed) && fixed >= 1);
    return true;
}

}  // namespace Kestrovan
