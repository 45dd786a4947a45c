// UTextEditorView: the multi-line text editor control. Its native control is
// the platform's text editor (IPlatformTextEditorControl), which owns the
// live text while the view is attached; the view shows the text of the
// UTextEditorBuffer of its bound UTextEditorValue and copies the text
// between the native editor and the buffer at fixed moments: when attached,
// when the value signals a change, on focus loss or removal when its style
// asks for it, and when asked to. It keeps the search state of the find
// dialog and takes the keys of the find and save commands (and of the
// pass-through commands) so that they are not typed; the keys of the edit
// commands go to the native editor.
//
// Style bits: 0x1 "border", 0x2 "wordwrap" and 0x20 (regular-size scroll
// bars) are the native editor's; 0x4 "sync-on-detach" and 0x8
// "sync-on-focus" store the native text into the value before the view is
// removed or loses the focus; with 0x40 every key not taken otherwise sends
// "TextEditTyping" (attribute "View") to the value's target.
#pragma once

#include "base/fstring.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/values/utexteditorbuffer.h"

namespace Kestrovan {

class Buffer;
class IPlatformTextEditorControl;
class UTextEditorValue;

class UTextEditorView : public UPlatformControl, public ITextEditorBufferView {
    FCLASS(UTextEditorView, UControl)

public:
    enum Style : int32 {
        kBorder = 0x1,
        kWordWrap = 0x2,
        kSyncOnDetach = 0x4,
        kSyncOnFocus = 0x8,
        kRegularScrollBars = 0x20,
        kTypingMessages = 0x40,
    };
    // Search flags.
    enum SearchFlags : int32 { kMatchCase = 0x1, kMatchWholeWord = 0x2 };

    // With a null value a new UTextEditorValue over a new 16-bit buffer.
    UTextEditorView(const URect& frame, UValue* value, int32 style);
    // A new value over the buffer (null: a new one); a given buffer's
    // encoding is detected first.
    UTextEditorView(const URect& frame, UTextEditorBuffer* buffer, int32 style);
    // A new value over a new buffer.
    UTextEditorView(const URect& frame, int32 style);
    // Unlinks the buffer from this view.
    ~UTextEditorView() override;

    // The value's buffer when the value is a UTextEditorValue, else null.
    UTextEditorBuffer* getBuffer() const;
    // The native editor, or null (no reference added).
    IPlatformTextEditorControl* getTextEditor() const;

    // --- Text transfer ------------------------------------------------------

    // ITextEditorBufferView: the native editor's text into the buffer (in its
    // width), the native caret, text of byteCount bytes to the native editor.
    void storeTextToBuffer(UTextEditorBuffer& buffer) override;
    int32 getCursor() override;
    void setNativeText(const void* text, uint32 byteCount, bool wide) override;
    // A terminated text (16-bit when wide) to the native editor.
    void setNativeText(const void* text, bool wide);
    // Value to native editor.
    void updateFromValue();
    // Native editor to value; the value's target hears of a user edit.
    void updateValue();
    // Swaps the value's buffer (storing the native text into the old one
    // first with updateFirst) and shows the new one; false when the value is
    // no UTextEditorValue.
    bool setBuffer(UTextEditorBuffer* buffer, bool updateFirst);

    // --- The native editor --------------------------------------------------

    void setCursor(int32 position);
    bool getSelection(int32& start, int32& end);
    void setSelection(int32 start, int32 end);
    int32 getTextLength();
    // Appends the selection as 16-bit text.
    bool getSelectedText(Buffer& out);
    void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    void setBackgroundColor(const UColor& color);
    const UColor& getEditorBackground() const { return background; }
    void showLine(int32 line);
    void revealCursor();

    // --- Search -------------------------------------------------------------

    void find(const char16* text, int32 flags);
    // Searches the search text on from the selection; "Text not found." when
    // there is no match. True when one was found.
    bool findNext();
    const String& getSearchText() const { return searchText; }
    void setSearchText(const char16* text) { searchText = String(text ? text : u""); }
    int32 getSearchFlags() const { return searchFlags; }
    void setSearchFlags(int32 flags) { searchFlags = flags; }

    // A command whose keys the view takes like those of Find and Save.
    static void addPassThroughCommand(const char* category, const char* name);

    // --- UView and UControl -------------------------------------------------

    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    bool onKeyDown(const UKeyCode& key) override;
    void onLooseFocus() override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;
    // The value's name is not published for this view.
    bool getValueText(const Point& where, bool editableOnly, UValue*& value, String& text) override;
    using UControl::getValueText;

private:
    UTextEditorView(const UTextEditorView& source, ControlCopyTag tag);
    void initEditor();
    UTextEditorValue* editorValue() const;

    String searchText;
    int32 searchFlags = 0;
    UFont font;
    UColor background;
};

}  // namespace Kestrovan
