// The scheme as the view library completes it (the class itself is declared
// in gui/core/uscheme.h, the face every library reaches): the skin colour
// entry, the scheme-defined font, the system scheme, the holder of a
// platform colour, and the control factories through which the libraries
// that build the controls let the scheme make them.
#pragma once

#include "coregraphics/cgcolor.h"
#include "gui/core/uscheme.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"

namespace Kestrovan {

// A colour that a skin defines under a name of its own.
class USkinColorEntry : public CmObject {
    FCLASS(USkinColorEntry, CmObject)

public:
    USkinColorEntry(const char* name, const UColor& colour) : name(name), colour(colour) {}
    USkinColorEntry(const USkinColorEntry& other)
        : CmObject(), name(other.name), colour(other.colour) {}
    CmObject* clone() const override { return new USkinColorEntry(*this); }

    String name;  // 8-bit text
    UColor colour;
};

// A font made from a font of the main scheme, with a colour, mode and factor
// of its own. Without a main scheme it starts from a default font.
class USchemeDefinedFont : public UFont {
public:
    USchemeDefinedFont(int32 fontIndex, const UColor& colour, int16 mode, float factor);
};

// Holds one platform object for a scope and releases it at the end.
template <class Ref>
class CFObject {
public:
    explicit CFObject(Ref object = nullptr) : object(object) {}
    ~CFObject() {
        if (object)
            CFRelease(object);
    }
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    Ref* operator&() { return &object; }
    operator Ref() const { return object; }

private:
    Ref object;
};

// The scheme that leans further on the platform: native check boxes and
// radio buttons, and the message font for its data fonts.
class USystemScheme : public UScheme {
    FCLASS(USystemScheme, UScheme)

public:
    USystemScheme() = default;
    USystemScheme(const USystemScheme& other) = default;
    CmObject* clone() const override { return new USystemScheme(*this); }

    // Fonts 4 ("data") and 5 ("smalldata") answer font 0 ("message").
    UFont& getFont(int32 index) override;
    // Kinds 2 and 3 make the platform's check box and radio button; the
    // others are made as the scheme makes them.
    UView* createControl(int32 kind, const URect& frame, int32 style, UValue* value,
                         const char16* title) override;
};

// Makes a control of one kind: 0 text button, 1 help button, 2 check box, 3
// radio button, 4 scroll bar, 5 slider, 8 the platform's progress bar (6 and
// 7 are never made). The library that builds a control's class registers its
// factory; until then the kind answers null.
typedef UView* (*USchemeControlFactory)(const URect& frame, int32 style, UValue* value,
                                        const char16* title);
// Kinds outside 0 to 8, and 6 and 7, are refused (false).
bool registerSchemeControl(int32 kind, USchemeControlFactory factory);
// The system scheme's own check box (2) and radio button (3); other kinds
// are refused.
bool registerSystemSchemeControl(int32 kind, USchemeControlFactory factory);

// The platform's system colour of the index (the platform layer's table).
UColor getSystemColor(int32 index);
// A platform colour as a framework colour.
UColor colorFromNSColor(CGColorRef colour);

}  // namespace Kestrovan
