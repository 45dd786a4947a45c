// UTextView: a multi-line text (the view's title), formatted and wrapped in
// the view's font, optionally bound to a value whose text it shows and
// optionally growing with its text. An interactive text view offers "Copy" in
// its context menu and opens a modal text editor on a click.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UValue;

// Puts the text on the platform clipboard as a standard data package; false
// when there is no clipboard.
bool copyTextToClipboard(const char16* text);

// Where an interactive text view's "Copy" and "Edit" go: "Copy" to the
// platform clipboard; the modal text editor's library registers "Edit",
// until then a click opens no editor.
struct UTextViewServices {
    // Puts the text on the clipboard as a standard data package; false when
    // there is no clipboard.
    typedef bool (*CopyText)(const char16* text);
    // Runs the modal text editor titled title over rect (in the view's
    // coordinates) with the font and text; true when it ends with OK, text
    // then holding the edited text.
    typedef bool (*EditText)(UView* view, const URect& rect, const char16* title, const UFont& font,
                             String& text);

    static inline CopyText copyText = &copyTextToClipboard;
    static inline EditText editText = nullptr;
    static inline const FSlot editTextSlot{&editText, "UTextViewServices::editText",
                                           "kestrovan_gui_controls",
                                           FSlot::filledBy("kestrovan_gui_app")};
};

class UTextView : public UView {
    FCLASS(UTextView, UView)

public:
    // Style bits; bits 0-7 are the text-format flags of the formatted drawing.
    enum Style : int32 {
        kFormatMask = 0xFF,
        kInteractive = 0x1000,
        kTruncate = 0x2000,
        kAutoSize = 0x4000,
    };

    // With a value the view shows its text at once and observes it; with
    // kAutoSize it sizes itself. The frame's size is the smallest size
    // automatic sizing takes.
    UTextView(const URect& frame, const char16* title, int32 style, UValue* value, int32 wrapWidth);
    ~UTextView() override;

    // A change of the bound value (message 1) becomes the title.
    void objectUpdated(CmObject* changed, int32 message) override;
    // With kInteractive: "ContextMenu" adds "Copy" (answer 2), "MenuSelect"
    // with tag 1 copies the text (answer 1); everything else answers 0.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // With kInteractive a click opens the editor ("Edit") and is handled.
    bool onMouseDown(const Point& where) override;
    // A different text becomes the title and is redrawn at once.
    void setTitle(const char16* text) override;
    void onSizeChanged(const URect& oldBounds) override;
    // The text's size (wrapped to the wrap width), at least the minimum size.
    void sizeToFit(int32 hMargin = 0, int32 vMargin = 0) override;

    virtual void setFont(const UFont& newFont);

    const UFont& getFont() const { return font; }
    int32 getStyle() const { return style; }
    UValue* getValue() const { return value; }
    int32 getWrapWidth() const { return wrapWidth; }
    // Where the editor opens; an empty rectangle means the view's own.
    void setEditorRect(const URect& rect) { editorRect = rect; }
    const URect& getEditorRect() const { return editorRect; }
    // Receives "Text Edit" with the object "TextView" after an edit; not owned.
    void setEditTarget(CmObject* target) { editTarget = target; }
    CmObject* getEditTarget() const { return editTarget; }

protected:
    UTextView(const UTextView& source, CopyTag);
    // Asks the parent for the frame (or sets it without a parent) when it
    // differs from the current one.
    void requestFrame(const URect& newFrame);

    URect editorRect;
    UFont font;
    int32 style = 0;
    CmObject* editTarget = nullptr;
    UValue* value = nullptr;
    int32 minWidth = 0;
    int32 minHeight = 0;
    int32 wrapWidth = 0;
};

}  // namespace Kestrovan
