// Fonts of the window-system stand-in, as far as menus and controls use them:
// the menu font, the title font of controls by control size, and the font
// manager's conversion to a trait (bold, italic).
#pragma once

#include <string>

#include "appkit/nsobject.h"
#include "coregraphics/cggeometry.h"

enum : NSUInteger { NSItalicFontMask = 1, NSBoldFontMask = 2 };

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
