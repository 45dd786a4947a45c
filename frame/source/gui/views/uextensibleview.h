// UExtensibleView: a base part (a view built from a template) and, while its
// bound value is positive, an extension built from another template on one
// side of the base ("left", "right", "top" or "bottom"), optionally with a
// split bar between them. Opening either takes room from the base or, with
// "resize", grows the view and through every ancestor the window; closing
// gives the room back. The extension's last size and state can be kept while
// it is closed ("remember-ext"), and the view takes part in the window's
// saved view states ("BaseViewRect", "ExtendedViewRect").
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class FAttributes;
class IController;
class UValue;

class UExtensibleView : public UView {
    FCLASS(UExtensibleView, UView)

public:
    enum Style : uint32 {
        kSeparator = 0x1,            // "separator": a split bar between base and extension
        kInverse = 0x2,              // "inv": the base keeps its size (bar: "attach-tl")
        kResize = 0x4,               // "resize": opening grows the view and the window
        kTop = 0x8,                  // "top"
        kBottom = 0x10,              // "bottom"
        kLeft = 0x20,                // "left"
        kRight = 0x40,               // "right"
        kFullSeparator = 0x80,       // "full-sep": a full bar instead of a thin one
        kResetSeparator = 0x100,     // "reset-sep": a double click resets the bar
        kRememberExtension = 0x200,  // "remember-ext": size and state kept while closed
        kNoDefaultSize = 0x400,      // "no-defsize": no default sizes recorded or restored
        kNoResizeMaximized = 0x800,  // "no-resize-maximized": no growing while maximized
    };

    // The base (may be null) is taken over and added as child; the value
    // (may be null) gets a reference and opens the extension at once when
    // it is not 0; the controller (may be null) gets a reference.
    UExtensibleView(const URect& frame, UValue* value, uint32 style, UView* base,
                    IController* controller, const char* extensionTemplate);
    ~UExtensibleView() override;

    // The first child that is neither the base nor a split bar, or null.
    UView* findExtension() const;
    // With "resize": true, unless "no-resize-maximized" is set and the
    // window is maximized.
    bool canGrow();
    void extend();
    void retract();

    // Grows the view and every ancestor by the changes; they come back as
    // the changes the root view (normally the window) actually took.
    static void growBy(UView* view, int32& dw, int32& dh);
    // growBy to the rect's size; the rect's right and bottom then follow the
    // size reached.
    static void growTo(UView* view, URect& rect);

    // The side the extension goes to (kLeft, kRight, kTop, kBottom; the
    // first set in that order), 0 for none.
    uint32 getSide() const;
    bool isVertical() const { return (getSide() & (kTop | kBottom)) != 0; }
    uint32 getStyle() const { return style; }
    UView* getBaseView() const { return base; }
    UValue* getValue() const { return value; }
    FAttributes& getExtensionAttributes() { return *extensionAttributes; }

    void objectUpdated(CmObject* changed, int32 message) override;
    // "BaseViewRect" and "ExtendedViewRect" while open (without a bar); the
    // remembered "lastExtendedSize" and "extendedAttributes" while closed
    // (with "remember-ext").
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // "Reset Position" from the bar: the extension regains its built size.
    int32 handleMessage(FMessage& message) override;
    // A closed view of the same frame, style, value, controller and
    // extension template, without base.
    CmObject* clone() const override;

private:
    UExtensibleView(const UExtensibleView& source, CopyTag);
    // The size along the extension's axis.
    int32 along(const UView* view) const;
    int32 across(const UView* view) const;
    // The extension lies right of or below the base.
    bool extensionAfterBase() const { return (getSide() & (kRight | kBottom)) != 0; }
    // The rects of extension and base in a view of size W x H that keeps its
    // size.
    void placeWithin(int32 width, int32 height, int32 ew, int32 eh, URect& extension,
                     URect& baseRect) const;

    UValue* value = nullptr;
    uint32 style;
    FAttributes* extensionAttributes;
    UView* base = nullptr;
    IController* controller = nullptr;
    String extensionTemplate;
};

}  // namespace Kestrovan
