#include "appkit/nsfont.h"

NSFont* NSFont::menuFontOfSize(CGFloat size) {
    auto* font = new NSFont("Sans", size > 0 ? size : 13, 0);
    font->autorelease();
    return font;
}

NSFont* NSFont::controlContentFontOfSize(CGFloat size) {
    auto* font = new NSFont("Sans", size > 0 ? size : 13, 0);
    font->autorelease();
    return font;
}

CGFloat NSFont::systemFontSizeForControlSize(NSUInteger controlSize) {
    return controlSize == 1 ? 11 : controlSize >= 2 ? 9 : 13;
}

NSFontManager* NSFontManager::sharedFontManager() {
    static NSFontManager* manager = new NSFontManager;
    return manager;
}

NSFont* NSFontManager::convertFont(NSFont* font, NSUInteger trait) {
    if (!font)
        return nullptr;
    auto* converted = new NSFont(font->familyName(), font->pointSize(), font->traits() | trait);
    converted->autorelease();
    return converted;
}
