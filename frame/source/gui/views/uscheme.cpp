/*
 * Keeps the colours, fonts and metrics that controls are drawn with, each addressed by its
 * position in a name table. Values build up in layers: built-in tables come first, then the
 * platform's colours, faces and theme metrics, and finally entries of a skin description or theme
 * that are matched by name. Colour names outside the table are kept in a separate list of skin
 * colours, which the getNamedColor methods ask before using a fallback. Everything sits in one
 * Values block that is overwritten in place, so references handed out stay valid as long as the
 * scheme lives.
 */
#include "gui/views/uscheme.h"

#include <cstring>

#include "coregraphics/hitheme.h"
#include "gui/core/ulanguage.h"
#include "gui/graphics/ufonttable.h"
#include "gui/graphics/umainschemecolors.h"

namespace Kestrovan {

namespace {

// The position of a name is the metric's index, and kDefaultMetrics follows the same order. For
// example, "scrollbarwidth" is index 6 with default 15. A new name needs its default at the same
// position.
const char* const kMetricNames[UScheme::kMetricCount] = {"margin",
                                                         "buttonheight",
                                                         "buttonwidth",
                                                         "datafieldheight",
                                                         "datafieldwidth",
                                                         "datafieldborder",
                                                         "scrollbarwidth",
                                                         "listrowheight",
                                                         "radiobuttonheight",
                                                         "checkboxheight",
                                                         "texteditframe",
                                                         "listboxframe",
                                                         "tabheight",
                                                         "tabwidth",
                                                         "taboverlap",
                                                         "columnheaderheight",
                                                         "expansionboxwidth",
                                                         "expansionboxheight"};

constexpr int32 kDefaultMetrics[UScheme::kMetricCount] = {8,  28, 82, 20, 80, 2, 15, 14, 18,
                                                          18, 2,  2,  23, 50, 3, 16, 11, 11};

// The position is the colour's index into the pens, the brushes and both colour tables below, so
// all of them have to be extended or reordered together.
const char* const kColorNames[UScheme::kColorCount] = {"buttonface",
                                                       "buttonhilight",
                                                       "buttontop",
                                                       "buttonbottom",
                                                       "buttontop2",
                                                       "buttonbottom2",
                                                       "frame",
                                                       "frametop",
                                                       "framebottom",
                                                       "frame2",
                                                       "frametop2",
                                                       "framebottom2",
                                                       "datafieldback",
                                                       "datafieldfore",
                                                       "datafieldforeinactive",
                                                       "datafieldtop",
                                                       "datafieldbottom",
                                                       "windowback",
                                                       "dialogback",
                                                       "panelback",
                                                       "labelcolor",
                                                       "labelcolorinactive",
                                                       "workarea",
                                                       "multipane",
                                                       "focus",
                                                       "select",
                                                       "text",
                                                       "textselect",
                                                       "listback",
                                                       "listfore",
                                                       "listselect",
                                                       "listselecttext",
                                                       "tooltipback",
                                                       "tooltipfore",
                                                       "menuback",
                                                       "hyperlink",
                                                       "preferenceheader",
                                                       "sortmarker",
                                                       "datafieldledback"};

// The named colour of each scheme colour, and the system colour that
// replaces it (0: none; -1: the table's text colour). The list text
// ("listfore") takes the text colour: the control colour is the face of
// controls, light like the list's background, and would hide every row.
constexpr int32 kNamedColors[UScheme::kColorCount] = {4, 1, 1,  8, 1, 10, 0,  1, 7, 0,  1, 7, 1,
                                                      0, 7, 10, 1, 4, 4,  4,  0, 7, 3,  3, 9, 12,
                                                      0, 0, 1,  0, 5, 0,  25, 0, 4, 18, 9, 7, 0};
constexpr int16 kSystemColors[UScheme::kColorCount] = {
    4,  6,  7, 8, 7,  9,  0,  0,  0, 0, 0,  0,  28, 29, 11, 7, 8,  0,  0, 0,
    29, 11, 0, 0, 16, 20, 29, 25, 4, 29, 20, 21, 0, 0, 0,  0, 19, -1, -1};
// Indices into kColorNames for the colours that initColors treats specially; they must follow any
// reordering of the table. kBlue is different: it is a number for setNamedColor, not an index.
constexpr int32 kHyperlink = 35;
constexpr int32 kBlue = 18;
constexpr int32 kSelect = 25;
constexpr int32 kListSelect = 30;

struct FontRow {
    const char* name;
    const char16* face;
    int16 size;
    int16 style;
};
// The row number is the font index. USystemScheme::getFont relies on rows 0, 4 and 5, so moving
// rows changes what it returns.
const FontRow kFonts[UScheme::kFontCount] = {
    {"message", u"Lucida Grande", 13, 0},    {"label", u"Lucida Grande", 11, 0},
    {"smalllabel", u"Lucida Grande", 10, 0}, {"tinylabel", u"Lucida Grande", 9, 0},
    {"data", u"Lucida Grande", 11, 0},       {"smalldata", u"Lucida Grande", 10, 0},
    {"largedata", u"Lucida Grande", 14, 1},  {"monospaced", u"Monaco", 12, 0},
    {"smallmonospaced", u"Monaco", 9, 0},    {"list", u"Lucida Grande", 11, 0},
    {"tab", u"Lucida Grande", 12, 0},        {"column", u"Lucida Grande", 11, 0},
    {"songpos", u"Lucida Grande", 12, 0},    {"smallsongpos", u"Lucida Grande", 10, 0}};
constexpr const char16* kFallbackFace = u"Lucida Grande";
constexpr const char16* kJapaneseFace = u"Osaka";

// Compares whole names, case-sensitively, and returns the first match. A null or unknown name
// gives -1, which callers test before indexing.
int32 indexIn(const char* const* names, int32 count, const char* name) {
    if (!name)
        return -1;
    for (int32 i = 0; i < count; i++)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

std::string narrowed(const String& text) {
    // narrow converts the string in place, so it works on a copy and the caller's text keeps its
    // form. A text without narrow characters gives an empty string.
    String copy(text);
    copy.narrow(65001);
    return copy.chars8() ? std::string(copy.chars8()) : std::string();
}

// Leaves out untouched on failure, so a caller can preset it with the value to keep. A number
// outside 32 bits, such as 3000000000, is refused rather than cut off.
bool readInteger(const String& text, int32& out) {
    int64 number = 0;
    String copy(text);
    copy.narrow(65001);
    if (!copy.chars8() || !String::readInt64Text(copy.chars8(), &number, true) ||
        number < INT32_MIN || number > INT32_MAX)
        return false;
    out = static_cast<int32>(number);
    return true;
}

// A scheme font from a 'font' entry as the description's generic node
// carries it: the face (a list separated by ",", tried in order) in "data"
// and the size in "value"; the font keeps its style, mode and colour.
bool fontFromTexts(const String& data, const String& value, UFont& font) {
    UFontTable* table = UFontTable::instance();
    std::string faces = narrowed(data);
    size_t start = 0;
    // The test allows start to equal the length, so an empty list still makes one pass, whose
    // empty face is skipped. For "Foo, Monaco" the first piece is "Foo"; start then becomes 4 and
    // the second piece, " Monaco", is trimmed before the lookup.
    while (start <= faces.size()) {
        size_t comma = faces.find(',', start);
        std::string face =
            faces.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!face.empty() && face.front() == ' ') face.erase(0, 1);
        while (!face.empty() && face.back() == ' ') face.pop_back();
        String wide(face.c_str());
        wide.widen(65001);
        if (UFontDesc* found = face.empty() ? nullptr : table->findFont(wide.chars16())) {
            // The old size stays when the value is not a readable number.
            int32 size = font.getSize();
            readInteger(value, size);
            // The assignment from the table's font replaces the whole object, so what should
            // survive is saved before it and put back after it.
            int16 style = font.getStyle(), mode = font.getMode();
            UColor colour = font.getColor();
            font = *found;
            font.setSize(size);
            font.setStyle(style);
            font.setMode(mode);
            font.setColor(colour);
            return true;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return false;
}

UColor colourOf(const CGFloat* components) {
    UColor colour;
    // Scales components from 0 to 1 onto 16-bit channels and drops the fraction: 0.5 becomes 32767
    // and 1.0 becomes 65534. Exactly three components are read, in the order red, green, blue.
    colour.setChannels(static_cast<uint16>(components[0] * 65534),
                       static_cast<uint16>(components[1] * 65534),
                       static_cast<uint16>(components[2] * 65534));
    return colour;
}

// The graphics library reaches the main scheme's key colour and skin
// colours through its face.
const UColor* mainSchemeKeyColor() {
    // Points into the live scheme rather than at a copy, so later changes of the key colour show
    // through it. It is null while there is no main scheme.
    return UScheme::mainScheme ? &UScheme::mainScheme->getKeyColor() : nullptr;
}

bool mainSchemeSkinColor(const char* name, UColor& out) {
    return UScheme::mainScheme && UScheme::mainScheme->findSkinColor(name, out);
}

// The lambda runs for its side effect during static initialization, when it installs both
// functions. The constant itself carries no information.
const bool mainSchemeColorsRegistered = [] {
    UMainSchemeColors::keyColorGetter = &mainSchemeKeyColor;
    UMainSchemeColors::skinColorFinder = &mainSchemeSkinColor;
    return true;
}();

}  // namespace

// A colour is stored twice, once in its pen and once in its brush, so whoever changes a scheme
// colour has to write both.
struct UScheme::Values {
    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    UFont fonts[kFontCount];
    int32 metrics[kMetricCount];
    // The cast selects the constructor that takes a named colour's number, the one initColors uses
    // too.
    UColor keyColor{int32(1)};
    std::vector<USkinColorEntry*> skinColors;  // owned, in the order made

    // Only the metrics need filling here, as a plain integer array would otherwise start
    // undefined. Colours and fonts remain default objects until initColors and initFonts run.
    Values() { std::memcpy(metrics, kDefaultMetrics, sizeof(metrics)); }
    Values(const Values& other) { assign(other); }
    // A memberwise assignment would leave two owners for the same skin colour entries; assign
    // clones them instead.
    Values& operator=(const Values&) = delete;
    ~Values() { clearSkinColors(); }
    // Takes the other's values in place (what was handed out by reference
    // stays where it is).
    void assign(const Values& other) {
        for (int32 i = 0; i < kColorCount; i++) {
            pens[i] = other.pens[i];
            brushes[i] = other.brushes[i];
        }
        for (int32 i = 0; i < kFontCount; i++) fonts[i] = other.fonts[i];
        std::memcpy(metrics, other.metrics, sizeof(metrics));
        keyColor = other.keyColor;
        // The own entries go before the other's are cloned, so assigning a block to itself would
        // lose them all. takeValuesOf guards against that.
        clearSkinColors();
        for (USkinColorEntry* entry : other.skinColors)
            skinColors.push_back(static_cast<USkinColorEntry*>(entry->clone()));
    }
    void clearSkinColors() {
        for (USkinColorEntry* entry : skinColors) entry->dropReference();
        skinColors.clear();
    }
    USkinColorEntry* skinColor(const char* name) const {
        // The length test demands the whole name, so a match on just the beginning is not enough.
        // A null name matches nothing.
        for (USkinColorEntry* entry : skinColors)
            if (name && entry->name.compareFrom(0, ConstString(name)) == 0 &&
                entry->name.length() == static_cast<int32>(std::strlen(name)))
                return entry;
        return nullptr;
    }
};

UColor getSystemColor(int32 index) {
    // The colour comes from a Create function and is therefore owned here; the holder keeps it
    // alive while its components are read.
    CFObject<CGColorRef> colour(CGColorCreateSystemColor(index));
    return colorFromNSColor(colour);
}

UColor colorFromNSColor(CGColorRef colour) {
    // No colour gives a default UColor, so callers need no check of their own.
    if (!colour)
        return UColor();
    return colourOf(CGColorGetComponents(colour));
}

// --- UScheme: values ------------------------------------------------------------

UScheme::UScheme() : values(new Values) {}

// The base is built fresh instead of copied, so the clone starts with its own base state. The
// values are copied in depth and the two schemes share nothing in them.
UScheme::UScheme(const UScheme& other)
    : CmObject(), values(new Values(*other.values)), skinDefined(other.skinDefined) {}

UScheme::~UScheme() {
    delete values;
}

CmObject* UScheme::clone() const {
    return new UScheme(*this);
}

UColor& UScheme::getColor(int32 index) {
    // Returns the brush's colour itself, not a copy. Writing through the reference changes the
    // brush but not the pen of the same index. The index is not checked and must lie from 0 to
    // kColorCount - 1.
    return values->brushes[index].getColor();
}

UBrush& UScheme::getBrush(int32 index) {
    return values->brushes[index];
}

UPen& UScheme::getPen(int32 index) {
    return values->pens[index];
}

UFont& UScheme::getFont(int32 index) {
    return values->fonts[index];
}

int32 UScheme::getMetric(int32 index) {
    return values->metrics[index];
}

void UScheme::setMetric(int32 index, int32 value) {
    values->metrics[index] = value;
}

UColor& UScheme::getKeyColor() {
    return values->keyColor;
}

void UScheme::setKeyColor(const UColor& colour) {
    // Sets the channels in place, so a pointer obtained through mainSchemeKeyColor sees the new
    // colour.
    values->keyColor.setChannels(colour.red, colour.green, colour.blue);
}

int32 UScheme::findSkinColor(const char* name, UColor& out) {
    USkinColorEntry* entry = values->skinColor(name);
    // On a miss out keeps its contents and the result is 0, which is how the getNamedColor methods
    // know to apply their fallback.
    if (!entry)
        return 0;
    out.setChannels(entry->colour.red, entry->colour.green, entry->colour.blue);
    return 1;
}

void UScheme::setSkinColor(const char* name, const UColor& colour) {
    if (!name)
        return;
    // An existing entry is updated where it is, so a name occurs at most once; a new name goes to
    // the end of the list.
    if (USkinColorEntry* entry = values->skinColor(name))
        entry->colour.setChannels(colour.red, colour.green, colour.blue);
    else
        values->skinColors.push_back(new USkinColorEntry(name, colour));
}

int32 UScheme::getSkinColorCount() const {
    return static_cast<int32>(values->skinColors.size());
}

void UScheme::getNamedColor(const char* name, int32 namedColorIndex, UColor& out) {
    if (!findSkinColor(name, out))
        out.setNamedColor(namedColorIndex);
}

void UScheme::getNamedColorRGB(const char* name, uint32 rgb, UColor& out) {
    if (!findSkinColor(name, out))
        out.setRGB(rgb);
}

void UScheme::getNamedColorScheme(const char* name, int32 schemeColorIndex, UColor& out) {
    if (!findSkinColor(name, out)) {
        const UColor& colour = getColor(schemeColorIndex);
        out.setChannels(colour.red, colour.green, colour.blue);
    }
}

// --- UScheme: activation and skins --------------------------------------------

int32 UScheme::initColors() {
    // Later steps override earlier ones. "select" starts as named colour 12, is replaced by system
    // colour 20 and may be replaced again by the theme's highlight below, while "frame" has system
    // entry 0 and keeps its named colour.
    for (int32 i = 0; i < kColorCount; i++) {
        UColor colour(kNamedColors[i]);
        if (kSystemColors[i] != 0)
            colour = getSystemColor(kSystemColors[i]);
        if (i == kHyperlink)
            colour.setNamedColor(kBlue);
        values->pens[i].color = colour;
        values->brushes[i].color = colour;
    }
    CFObject<CGColorRef> highlight;
    // When the theme offers no highlight, both selection colours keep what the loop gave them.
    if (HIThemeBrushCreateCGColor(kThemeBrushPrimaryHighlightColor, &highlight) == kHIThemeNoErr &&
        highlight) {
        UColor colour = colorFromNSColor(highlight);
        for (int32 i : {kSelect, kListSelect}) {
            values->pens[i].color = colour;
            values->brushes[i].color = colour;
        }
    }
    return 1;
}

int32 UScheme::initFonts() {
    UFontTable* table = UFontTable::instance();
    bool japanese = ULanguage::instance().getLanguage() == ULanguage::kJapanese;
    for (int32 i = 0; i < kFontCount; i++) {
        const FontRow& row = kFonts[i];
        // The search goes from the row's face, or the Japanese one for all rows, to the fallback
        // face and then to the table's default font, so a missing face does not leave a font
        // unset.
        UFontDesc* found = table->findFont(japanese ? kJapaneseFace : row.face);
        if (!found)
            found = table->findFont(kFallbackFace);
        if (!found)
            found = table->getDefaultFont();
        UFont& font = values->fonts[i];
        if (found)
            font = *found;
        else
            font.setFamily(0, row.face);  // no faces at all: the platform's own choice
        // Size and style come last, because assigning the found font would overwrite them.
        font.setSize(row.size);
        font.setStyle(row.style);
    }
    int32 metric = 0;
    // Index 6 is "scrollbarwidth" and index 12 below is "tabheight". If the theme cannot answer,
    // the metric keeps its present value.
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &metric) == kHIThemeNoErr)
        values->metrics[6] = metric;
    if (GetThemeMetric(kThemeMetricLargeTabHeight, &metric) == kHIThemeNoErr)
        values->metrics[12] = metric;
    return 1;
}

void UScheme::takeValuesOf(const UScheme& other) {
    // Besides saving work, this protects the skin colours, which assign clears before it copies.
    if (&other == this)
        return;
    values->assign(*other.values);
    skinDefined = other.skinDefined;
}

int32 UScheme::resetSchemeToDefaults() {
    skinDefined = 0;
    // Skin colours have no built-in defaults, so they are dropped rather than reset.
    values->clearSkinColors();
    initColors();
    initFonts();
    return 1;
}

void UScheme::takeDescriptionEntry(int32 tag, const String& name, const String& data,
                                   const String& value, FTagNode* node) {
    std::string key = narrowed(name);
    // A size or font with an unknown name is ignored, whereas a colour with an unknown name
    // becomes a skin colour.
    switch (tag) {
        case kSizeTag: {
            int32 index = findMetric(key.c_str());
            int32 number = 0;
            if (index >= 0 && readInteger(value, number))
                setMetric(index, number);
            break;
        }
        case kFontTag: {
            int32 index = findFont(key.c_str());
            if (index < 0)
                break;
            // The reader works on a copy that starts from the present font, so attributes it does
            // not set are kept and a failed read changes nothing.
            UFont font(values->fonts[index]);
            // An installed fontReader takes precedence when there is a node to read; otherwise the
            // plain texts are used.
            bool made =
                fontReader && node ? fontReader(node, font) : fontFromTexts(data, value, font);
            if (made)
                values->fonts[index] = font;
            break;
        }
        case kColorTag: {
            UColor colour;
            if (!UColor::fromText(narrowed(value).c_str(), colour))
                break;
            int32 index = findColor(key.c_str());
            // "listback" is in the table and sets pen and brush 28. A name that is not there is
            // stored for findSkinColor, unless it is empty.
            if (index >= 0) {
                values->pens[index].color = colour;
                values->brushes[index].color = colour;
            } else if (!key.empty()) {
                setSkinColor(key.c_str(), colour);
            }
            break;
        }
        default:
            break;
    }
}

void UScheme::describeEntry(int32 tag, int32 index, String& data, String& value) {
    // Large enough for each format used here: a 32-bit decimal takes at most 11 characters plus
    // the terminator.
    char number[16];
    switch (tag) {
        case kSizeTag:
            std::snprintf(number, sizeof(number), "%d", getMetric(index));
            value = String(number);
            break;
        case kFontTag:
            // Writes the form that fontFromTexts reads back, with the face in data and the size in
            // value. Style and colour are not part of it.
            data = String(getFont(index).getName());
            std::snprintf(number, sizeof(number), "%d", getFont(index).getSize());
            value = String(number);
            break;
        case kColorTag:
            std::snprintf(number, sizeof(number), "#%06X", getColor(index).getRGB());
            value = String(number);
            break;
        default:
            break;
    }
    // The texts were built narrow, so both are widened here once for all tags.
    data.widen(65001);
    value.widen(65001);
}

void UScheme::takeThemeColor(const char* id, const UColor& colour) {
    static constexpr char kPrefix[] = "scheme.";
    if (!id || std::strncmp(id, kPrefix, sizeof(kPrefix) - 1) != 0)
        return;
    // sizeof counts the terminator, so the prefix length is 7 and "scheme.listback" is looked up
    // as "listback". In contrast to takeDescriptionEntry, an unknown name is dropped and creates
    // no skin colour.
    int32 index = findColor(id + sizeof(kPrefix) - 1);
    if (index < 0)
        return;
    values->pens[index].color = colour;
    values->brushes[index].color = colour;
}

// --- UScheme: the name tables ---------------------------------------------------

int32 UScheme::findMetric(const char* name) {
    return indexIn(kMetricNames, kMetricCount, name);
}

int32 UScheme::findColor(const char* name) {
    return indexIn(kColorNames, kColorCount, name);
}

int32 UScheme::findFont(const char* name) {
    if (!name)
        return -1;
    // A loop of its own, because the font names sit inside the rows and indexIn expects a plain
    // array of names.
    for (int32 i = 0; i < kFontCount; i++)
        if (std::strcmp(kFonts[i].name, name) == 0)
            return i;
    return -1;
}

const char* UScheme::getMetricName(int32 index) {
    // Checks the range and answers null outside it, unlike getMetric, which expects a valid index.
    return index >= 0 && index < kMetricCount ? kMetricNames[index] : nullptr;
}

const char* UScheme::getColorName(int32 index) {
    return index >= 0 && index < kColorCount ? kColorNames[index] : nullptr;
}

const char* UScheme::getFontName(int32 index) {
    return index >= 0 && index < kFontCount ? kFonts[index].name : nullptr;
}

// --- Companions ---------------------------------------------------------------

USchemeDefinedFont::USchemeDefinedFont(int32 fontIndex, const UColor& colour, int16 mode,
                                       float factor)
    : UFont(UScheme::mainScheme ? UScheme::mainScheme->getFont(fontIndex) : UFont()) {
    // The base was copied from the scheme's font, or from a default one without a main scheme, so
    // these settings do not touch the scheme and its later font changes do not arrive here.
    setColor(colour);
    setFactor(factor);
    setMode(mode);
}

UFont& USystemScheme::getFont(int32 index) {
    // "data" and "smalldata" are answered with the "message" font, so by the built-in table they
    // come out at size 13 instead of 11 and 10. Other indices pass through unchanged.
    return UScheme::getFont(index == 4 || index == 5 ? 0 : index);
}

}  // namespace Kestrovan
