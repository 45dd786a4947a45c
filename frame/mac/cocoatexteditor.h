// The native multi-line editor of a framework text editor view: a text view
// (DWQLCocoa1250611512_NSTextView) inside a scroll view, put into the
// content view of the control's Cocoa window at the control's place. It
// answers the native control contract and the editing contract through
// which the view sets and reads text, selection and caret, font and colours,
// searches and passes the edit commands. The text view keeps its own undo
// history, offers every key to the framework view first (the view takes the
// keys of its commands) and gives the view the framework focus when it is
// clicked.
//
// Style bits of the view read at construction: 0x1 a line border, 0x2 wrap
// lines at the view's width (no horizontal scroller), 0x20 regular-size
// scrollers (small ones otherwise).
//
// The CoreFoundation objects made for the font are held by CFObject
// (gui/views/uscheme.h).
#pragma once

#include "appkit/nsaction.h"
#include "appkit/nstextview.h"
#include "containers/cmobject.h"
#include "coretext/ctfont.h"
#include "gui/controls/iplatformcontrol.h"
#include "gui/controls/iplatformtexteditorcontrol.h"

class NSFont;
class NSScrollView;

namespace Kestrovan {
class UFont;
class UPlatformControl;

// The editors' font: the font's family at its size with the traits of its
// style (bold; italic, also for underlined text; condensed; expanded), or
// the plain font when no such copy exists; one reference, null when no
// font can be made.
CTFontRef createEditorFont(const UFont& font);
// The native text's font of a CoreText font: its family and size with the
// traits the font has (bold, italic, condensed, expanded); one reference,
// null for null.
NSFont* createNSFont(CTFontRef font);
}

class DWQLCocoa1250611512_NSTextView : public NSTextView,
                                       public NSTextViewDelegate,
                                       public NSMenuItemValidation {
public:
    // initWithFrame:andTextEditor: (the control is not counted); the view is
    // its own delegate and has an undo manager of its own.
    DWQLCocoa1250611512_NSTextView(NSRect frame, Kestrovan::UPlatformControl* textEditor);
    ~DWQLCocoa1250611512_NSTextView() override;
    const char* className() const override { return "DWQLCocoa1250611512_NSTextView"; }

    NSUndoManager* undoManager() override { return _undoManager; }
    void undo();
    void redo();
    // undo: and redo: take their titles and states from the undo manager.
    bool validateMenuItem(NSMenuItem* item) override;
    // Gives the framework view the focus before the click is handled.
    void mouseDown(NSEvent* event) override;
    // Keys the framework view takes do not reach the text.
    void keyDown(NSEvent* event) override;

    Kestrovan::UPlatformControl* textEditor() const { return _textEditor; }
    void setTextEditor(Kestrovan::UPlatformControl* value) { _textEditor = value; }

private:
    Kestrovan::UPlatformControl* _textEditor;
    NSUndoManager* _undoManager;
};

namespace Kestrovan {

class CocoaTextEditor : public CmObject,
                        public IPlatformTextEditorControl,
                        public IPlatformControl {
    FCLASS(CocoaTextEditor, CmObject)

public:
    // Style bits of the control.
    enum Style : int32 { kBorder = 0x1, kWrap = 0x2, kRegularScrollers = 0x20 };

    // Makes the views when the control's window is a Cocoa window with a
    // content view; otherwise the editor has none and does nothing.
    explicit CocoaTextEditor(UPlatformControl* control);
    ~CocoaTextEditor() override;
    CocoaTextEditor(const CocoaTextEditor&) = delete;
    CocoaTextEditor& operator=(const CocoaTextEditor&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IPlatformControl.
    void setTitle(const char16* title) override;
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
    int32 getTextLength() override;
    void setText(const void* text, bool wide) override;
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

    DWQLCocoa1250611512_NSTextView* getTextView() const { return textView; }
    NSScrollView* getScrollView() const { return scrollView; }
    UPlatformControl* getControl() const { return control; }

private:
    DWQLCocoa1250611512_NSTextView* textView = nullptr;
    NSScrollView* scrollView = nullptr;
    UPlatformControl* control;
};

}  // namespace Kestrovan
