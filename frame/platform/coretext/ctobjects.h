// The objects behind the CoreText references and the one Pango context they
// share; for the sources of this stand-in only.
#pragma once

#include <pango/pangocairo.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "corefoundation/cfbase.h"
#include "coretext/ctfont.h"

// A font is made once per description and kept (see CTStandIn::fontCache):
// every holder shares it, so what is learnt about it (its heights, the copies
// with other traits, the widths of texts measured in it) is kept with it.
struct CTFontObject : CFTypeObject {
    ~CTFontObject() override;
    PangoFontDescription* description = nullptr;
    PangoFont* font = nullptr;  // the face fontconfig found
    PangoFontMetrics* metrics = nullptr;
    CGFloat size = 12;
    CGAffineTransform matrix = CGAffineTransformIdentity;
    CTFontSymbolicTraits traits = 0;  // of the face that was found

    // Filled on first use, under lock.
    mutable std::mutex lock;
    mutable bool heightsKnown = false;
    mutable CGFloat capHeight = 0, xHeight = 0;
    // The copies with other traits made from this font (null where no face
    // has them), by size, matrix, trait values and mask; references held.
    using CopyKey = std::tuple<CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat,
                               CTFontSymbolicTraits, CTFontSymbolicTraits>;
    mutable std::map<CopyKey, const CTFontObject*> copies;
    // The advance widths of texts (UTF-8, a leading byte 1 when underlined)
    // laid out in this font, and the layout that measures them.
    mutable std::unordered_map<std::string, double> widths;
    mutable PangoLayout* measuring = nullptr;
};

namespace CTStandIn {

// The shared context: 72 dots per inch, no hinting of metrics, so widths grow
// in proportion to the size.
PangoContext* context();
// The text as UTF-8; unpaired surrogates become U+FFFD.
std::string utf8Of(CFStringRef string);
// A new layout of the text in the font, underlined when asked (the caller
// unrefs it).
PangoLayout* newLayout(CTFontRef font, const std::string& text, bool underline);
// Drops the kept fonts made by name (the installed fonts changed); fonts
// still held stay valid.
void forgetFonts();
// The advance width of the text laid out in the font, measured once and kept
// with the font.
double widthOf(CTFontRef font, const std::string& text, bool underline);

}  // namespace CTStandIn
