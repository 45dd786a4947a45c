// The objects behind the CoreText references and the one Pango context they
// share; for the sources of this stand-in only.
#pragma once

#include <pango/pangocairo.h>

#include <string>

#include "corefoundation/cfbase.h"
#include "coretext/ctfont.h"

struct CTFontObject : CFTypeObject {
    ~CTFontObject() override {
        if (font)
            g_object_unref(font);
        if (description)
            pango_font_description_free(description);
        if (metrics)
            pango_font_metrics_unref(metrics);
    }
    PangoFontDescription* description = nullptr;
    PangoFont* font = nullptr;  // the face fontconfig found
    PangoFontMetrics* metrics = nullptr;
    CGFloat size = 12;
    CGAffineTransform matrix = CGAffineTransformIdentity;
};

namespace CTStandIn {

// The shared context: 72 dots per inch, no hinting of metrics, so widths grow
// in proportion to the size.
PangoContext* context();
// The text as UTF-8; unpaired surrogates become U+FFFD.
std::string utf8Of(CFStringRef string);

}  // namespace CTStandIn
