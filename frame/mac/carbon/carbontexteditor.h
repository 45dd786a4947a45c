// The native multi-line editor of a framework text editor view in a Carbon
// window: the text engine's object shown by a text view inside a scroll
// view in the window's root view. It answers the native control contract
// and the editing contract as the Cocoa editor does, with these
// differences: the text length is counted in bytes of 16-bit text, the
// text always comes out as 16-bit text with its terminator, a search runs
// from the caret to the end (no wrapping), and the six edit commands are
// performed here through the text engine and the current scrap. A click
// gives the view the framework focus; over the text the cursor is the
// I-beam; while it has the keyboard focus it offers its selection to the
// service requests (copy and paste of 16-bit text).
//
// Style bits of the view read at construction: 0x2 wrap lines at the
// view's edge (only a vertical scroll bar), 0x10 the spell-checking
// commands, 0x20 regular-size scroll bars (small ones otherwise).
#pragma once

#include "carbon/carbontextengine.h"
#include "containers/cmobject.h"
#include "gui/controls/iplatformcontrol.h"
#include "gui/controls/iplatformtexteditorcontrol.h"

namespace Kestrovan {

class UPlatformControl;

class CarbonTextEditor : public CmObject,
                         public IPlatformTextEditorControl,
                         public IPlatformControl {
    FCLASS(CarbonTextEditor, CmObject)

public:
    enum Style : int32 { kWrap = 0x2, kSpellChecking = 0x10, kRegularScrollBars = 0x20 };

    // The views for the frame (window coordinates), put into the root view
    // when the view's window is a Carbon window.
    CarbonTextEditor(UPlatformControl* view, const URect& frame);
    ~CarbonTextEditor() override;
    CarbonTextEditor(const CarbonTextEditor&) = delete;
    CarbonTextEditor& operator=(const CarbonTextEditor&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IPlatformControl.
    void setTitle(const char16*) override {}
    void setEnabled(bool enabled) override;
    void setFrame(const URect& rect) override;
    void valueChanged(UValue*) override {}
    void defaultChanged() override {}
    void invalidRect(const URect& rect) override;
    void takeFocus() override;
    void releaseFocus() override;

    // IPlatformTextEditorControl.
    void setBackgroundColor(const UColor& color) override;
    void setFont(const UFont& font) override;
    // Bytes of 16-bit text.
    int32 getTextLength() override;
    void setText(const void* text, bool wide) override;
    // Always 16-bit text with its terminator.
    void getText(Buffer& out, bool wide) override;
    void setSelection(int32 start, int32 end) override;
    void scrollToLine(int32) override {}
    int32 getLineOfPosition(int32) override { return -1; }
    bool getSelection(int32& start, int32& end) override;
    bool getSelectedText(Buffer& out) override;
    void setCaret(int32 position) override;
    int32 getCaret() override;
    bool find(const char16* text, int32 options, int32 from) override;
    bool doCommand(const char* name) override;

    HIViewRef getTextView() const { return textView; }
    HIViewRef getScrollView() const { return scrollView; }
    TXNObject getTextObject() const { return textObject; }
    EventHandlerRef getWindowHandler() const { return windowHandler; }
    UPlatformControl* getEditorView() const { return editorView; }

private:
    static OSStatus events(EventHandlerCallRef next, EventRef event, void* data);
    OSStatus serviceEvent(UInt32 kind, EventRef event);
    // Appends the 16-bit text from start to end with its terminator.
    void appendText(Buffer& out, TXNOffset start, TXNOffset end);
    WindowRef nativeWindow() const;

    UPlatformControl* editorView;
    HIViewRef textView = nullptr;
    HIViewRef scrollView = nullptr;
    TXNObject textObject = nullptr;
    EventHandlerRef windowHandler = nullptr;
    EventHandlerRef textHandler = nullptr;
    TXNFrameID frameID = 0;
};

}  // namespace Kestrovan
