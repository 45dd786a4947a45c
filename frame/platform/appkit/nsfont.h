// Fonts of the window-system stand-in, as far as menus, controls and text
// use them: a family at a size with its traits (bold, italic, and the widths
// condensed and expanded that the installed faces offer), the menu font,
// the title font of controls by control size, the font manager's conversion
// to a trait, and the Pango description the stand-in draws text with.
#pragma once

#include <string>

#include "appkit/nsobject.h"
#include "coregraphics/cggeometry.h"

enum : NSUInteger {
    NSItalicFontMask = 0x1,
    NSBoldFontMask = 0x2,
    NSExpandedFontMask = 0x20,
    NSCondensedFontMask = 0x40
};

typedef struct _PangoFontDescription PangoFontDescription;

class NSFont : public NSObject {
public:
    NSFont(const std::string& family, CGFloat size, NSUInteger traits)
        : family(family), size(size), traitMask(traits) {}
    const char* className() const override { return "NSFont"; }
    // The menu font at the size (0 or less: the standard size, 13);
    // autoreleased.
    static NSFont* menuFontOfSize(CGFloat size);
    // The font of control titles at the size (0 or less: 13); autoreleased.
    static NSFont* controlContentFontOfSize(CGFloat size);
    // The title size of controls of a control size: 13 regular (0), 11
    // small (1), 9 mini (2).
    static CGFloat systemFontSizeForControlSize(NSUInteger controlSize);
    const std::string& familyName() const { return family; }
    CGFloat pointSize() const { return size; }
    NSUInteger traits() const { return traitMask; }
    bool isBold() const { return (traitMask & NSBoldFontMask) != 0; }
    // The face the font draws with: family, size, weight, style and width
    // (DejaVu Sans at 13 for a null font); the caller frees it.
    static PangoFontDescription* createPangoDescription(const NSFont* font);

private:
    std::string family;
    CGFloat size;
    NSUInteger traitMask;
};

class NSFontManager : public NSObject {
public:
    const char* className() const override { return "NSFontManager"; }
    static NSFontManager* sharedFontManager();
    // The font with the trait added (autoreleased); null for a null font.
    NSFont* convertFont(NSFont* font, NSUInteger trait);
};
