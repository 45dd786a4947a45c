/*
 * Describes a font by number, family name, size and style, and turns that into a Core Text font on
 * request. getMetrics creates such a font once, stores its measurements divided by its size, and
 * releases it. Because they are per point, copies of a font can share one reference-counted
 * metrics object even at another size. Changing the family drops the font's reference, and the
 * next getMetrics call measures again.
 */
#include "gui/graphics/ufont.h"

#include <cmath>

#include "gui/core/ulanguage.h"

namespace Kestrovan {

MetaClass UFont::metaClass("UFont", &UFont::create, nullptr, &CmObject::metaClass);

namespace {

// One standard font: the number and family name that a kind resolves to.
struct Kind {
    int32 number;
    const char16* family;
};

// Indexed by kind, in the same order as kJapaneseKinds and kLookupNames. Reordering one alone
// would make a kind found by name select a different family.
const Kind kKinds[UFont::kStandardKinds] = {{0, u"Lucida Grande"}, {3, u"Geneva"},
                                            {21, u"Helvetica"},    {22, u"Courier"},
                                            {20, u"Times Roman"},  {23, u"Symbol"}};
const Kind kJapaneseKinds[UFont::kStandardKinds] = {{0, u"Osaka"}, {0, u"Osaka"}, {0, u"Osaka"},
                                                    {0, u"Osaka"}, {0, u"Osaka"}, {23, u"Symbol"}};
const char16* const kLookupNames[UFont::kStandardKinds] = {u"System",  u"Geneva", u"Helvetica",
                                                           u"Courier", u"Times",  u"Symbol"};

// A kind out of range becomes kind 0. The language is asked on each call, but a font keeps the
// name it was given then.
const Kind& kindFor(int32 kind) {
    if (kind < 0 || kind >= UFont::kStandardKinds)
        kind = 0;
    bool japanese = ULanguage::instance().determineLanguage() == ULanguage::kJapanese;
    return japanese ? kJapaneseKinds[kind] : kKinds[kind];
}

// Folds ASCII letters only; other characters compare exactly.
char16 lower(char16 c) {
    return c >= u'A' && c <= u'Z' ? char16(c - u'A' + u'a') : c;
}

bool equalIgnoringCase(const char16* a, const char16* b) {
    for (; *a && *b; a++, b++)
        if (lower(*a) != lower(*b))
            return false;
    // The loop stops at the first end, so equality here means both strings ended together; a mere
    // prefix does not match.
    return *a == *b;
}

}  // namespace

UFont::UFont() : name(u"") {}

UFont::UFont(int32 kind, int32 size, int16 style, int16 mode, float factor)
    : size(size), style(style), mode(mode), factor(factor) {
    const Kind& row = kindFor(kind);
    fontNumber = row.number;
    name = String(row.family);
}

UFont::UFont(int32 number, const char16* family, int32 size, int16 style, int16 mode, float factor)
    : size(size),
      style(style),
      mode(mode),
      factor(factor),
      fontNumber(number),
      name(family ? family : u"") {}

UFont::UFont(const UFont& other) : CmObject(), name(u"") {
    *this = other;
}

// Keeps the shared metrics despite the new size, since they are per point.
UFont::UFont(const UFont& other, int32 newSize) : UFont(other) {
    size = newSize;
}

UFont::~UFont() {
    dropMetrics();
}

UFont& UFont::operator=(const UFont& other) {
    colour = other.colour;
    fontNumber = other.fontNumber;
    name = other.name;
    size = other.size;
    style = other.style;
    mode = other.mode;
    factor = other.factor;
    // The new reference is taken before the old one is dropped. In self-assignment both are the
    // same object, and dropping first could destroy it.
    UFontMetrics* shared = other.metrics;
    if (shared)
        shared->addReference();
    dropMetrics();
    metrics = shared;
    return *this;
}

void UFont::dropMetrics() {
    if (metrics)
        metrics->dropReference();
    metrics = nullptr;
}

// Never returns null, so createPlatformFont can walk the characters without a check.
const char16* UFont::getName() const {
    const char16* text = name.chars16();
    return text ? text : u"";
}

void UFont::setFamily(int32 number, const char16* family) {
    fontNumber = number;
    name = String(family ? family : u"");
    // The metrics measured the previous family; the next getMetrics call builds new ones.
    dropMetrics();
}

const char16* UFont::setStandardKind(int32 kind) {
    dropMetrics();
    const Kind& row = kindFor(kind);
    fontNumber = row.number;
    name = String(row.family);
    return getName();
}

// Returns the kind, or -1 for null or no match. It compares with the lookup names, not the family
// names: "times" gives 4, "Times Roman" gives -1.
int32 UFont::isStandardFamilyName(const char16* family) {
    if (!family)
        return -1;
    for (int32 kind = 0; kind < kStandardKinds; kind++)
        if (equalIgnoringCase(family, kLookupNames[kind]))
            return kind;
    return -1;
}

// On true the caller owns result and must release it; on false result is null. The font may still
// lack requested traits, because failing to style it is not an error.
bool UFont::createPlatformFont(CTFontRef& result) const {
    const char16* family = getName();
    CFIndex length = 0;
    while (family[length]) length++;
    CFStringRef cfName = CFStringCreateWithCharacters(kCFAllocatorDefault, family, length);
    CTFontRef font = CTFontCreateWithName(cfName, CGFloat(size), nullptr);
    result = font;
    if (!font) {
        CFRelease(cfName);
        return false;
    }
    // Underline is not a font trait, so alone it needs no styled copy.
    if (style == 0 || style == kUnderline) {
        CFRelease(cfName);
        return true;
    }
    // Collects only traits the face lacks; a family name that already selects a bold face needs no
    // bold added.
    CTFontSymbolicTraits have = CTFontGetSymbolicTraits(font), missing = 0;
    if ((style & kBold) && !(have & kCTFontBoldTrait))
        missing |= kCTFontBoldTrait;
    if ((style & kItalic) && !(have & kCTFontItalicTrait))
        missing |= kCTFontItalicTrait;
    if ((style & kCondense) && !(have & kCTFontCondensedTrait))
        missing |= kCTFontCondensedTrait;
    if ((style & kExtend) && !(have & kCTFontExpandedTrait))
        missing |= kCTFontExpandedTrait;
    if (!missing) {
        CFRelease(cfName);
        return true;
    }
    CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(font, 0.0, nullptr, 0x63, missing);
    if (!styled && (missing & kCTFontItalicTrait)) {
        // No italic face: the upright one sheared.
        CGAffineTransform oblique = CGAffineTransformMake(1, 0, 0.25, 1, 0, 0);
        // The shear moves a point 8 units up 2 units right. Other missing traits are tried
        // together with it; if that fails, the sheared face goes without them.
        CTFontSymbolicTraits others = missing & ~kCTFontItalicTrait;
        if (others)
            styled = CTFontCreateCopyWithSymbolicTraits(font, 0.0, &oblique, 0x62, others);
        if (!styled)
            styled = CTFontCreateWithName(cfName, CGFloat(size), &oblique);
    }
    // The styled font replaces the plain one, which is released here. Otherwise result still holds
    // the plain font.
    if (styled) {
        CFRelease(font);
        result = styled;
    }
    CFRelease(cfName);
    return true;
}

// The returned object belongs to the font, so callers must not release it. A failure returns null
// and stores nothing, so the next call tries again.
UFontMetrics* UFont::getMetrics() {
    if (metrics)
        return metrics;
    CTFontRef font = nullptr;
    if (!createPlatformFont(font))
        return nullptr;
    // A size of 0 would give metrics that are not finite: the platform font
    // then has its default size, and the metrics are per point of that.
    float per = float(CTFontGetSize(font));
    metrics = new UFontMetrics;
    // An ascent of 15 at size 20 is stored as 0.75.
    metrics->ascent = float(CTFontGetAscent(font)) / per;
    metrics->descent = float(CTFontGetDescent(font)) / per;
    metrics->leading = float(CTFontGetLeading(font)) / per;
    metrics->capHeight = float(CTFontGetCapHeight(font)) / per;
    metrics->xHeight = float(CTFontGetXHeight(font)) / per;
    // An angle does not grow with the size, so it is not divided.
    metrics->slantAngle = float(CTFontGetSlantAngle(font));
    metrics->underlinePosition = float(CTFontGetUnderlinePosition(font)) / per;
    metrics->underlineThickness = float(CTFontGetUnderlineThickness(font)) / per;
    CFRelease(font);
    return metrics;
}

}  // namespace Kestrovan
