// IPlatformTextEdit: the native single-line editor that lies over a text
// control while the user types into it. The platform layer makes it
// (createNativeTextEdit), the control seeds it with text and selection, asks
// it to redraw after drawing itself, reads the text back when the edit ends
// and then drops it, which takes the native field out of the window.
//
// The control it edits answers ITextEditOwner: what the editor reads of it
// (font, style, alignment, displayed text, its view for window, geometry and
// keys) and where it reports a change of the typed text.
//
// Kept in this header so that the controls reach the editor without linking
// the platform layer, which registers its maker here.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class UFont;
class UTextEdit;
class UView;

class IPlatformTextEdit : public FUnknown {
public:
    static constexpr FUID iid{0x3F61C2D8, 0x9B174E05, 0xA64D21C7, 0x58E0B39A};

    // Replaces the field's text; a null text changes nothing.
    virtual void setText(const char16* text) = 0;
    // The field's current text.
    virtual void getText(String& text) = 0;
    // Selects the characters start to end - 1; nothing without an active
    // editor, when start > end or when end lies beyond the text.
    virtual void setSelection(int32 start, int32 end) = 0;
    // The active editor's selection; false (outputs untouched) without one.
    virtual bool getSelection(int32& start, int32& end) = 0;
    // Marks the native field for redrawing.
    virtual void redraw() = 0;

protected:
    ~IPlatformTextEdit() = default;
};

// What the native editor asks of the control it edits (UTextEdit answers it).
class ITextEditOwner {
public:
    // The control as a view: its window, visible rectangle and coordinates,
    // its key handling (onKeyDown) and its reference count.
    virtual UView* getTextEditView() = 0;
    // The control's own font.
    virtual const UFont& getTextEditFont() = 0;
    // The control's style word (0x40000: a password field).
    virtual int32 getTextEditStyle() = 0;
    // 1 left, 2 right, any other value centred.
    virtual int32 getTextEditAlignment() = 0;
    // The displayed text (the native field's text while editing).
    virtual void getTextEditText(String& text) = 0;
    // The typed text changed (reported 0.3 s after the last key, and only
    // when it differs from the text last reported).
    virtual void onTextChanged() = 0;

protected:
    ~ITextEditOwner() = default;
};

// The platform layer's maker: one reference for the caller, or null.
typedef IPlatformTextEdit* (*NativeTextEditMaker)(ITextEditOwner* owner, const Rect& textRect);

struct NativeTextEdits {
    static inline NativeTextEditMaker maker = nullptr;
    static inline const FSlot makerSlot{&maker, "NativeTextEdits::maker", "kestrovan_gui_core",
                                        FSlot::filledBy("kestrovan_mac")};
};

inline void setNativeTextEditMaker(NativeTextEditMaker maker) {
    NativeTextEdits::maker = maker;
}

// A native editor for the control over the text rectangle (window
// coordinates); null without an owner or without a platform layer.
inline IPlatformTextEdit* createNativeTextEdit(ITextEditOwner* owner, const Rect& textRect) {
    return owner && NativeTextEdits::maker ? NativeTextEdits::maker(owner, textRect) : nullptr;
}

}  // namespace Kestrovan
