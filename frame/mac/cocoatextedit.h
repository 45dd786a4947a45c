// The native single-line editor that lies over a framework text field while
// the user types: CocoaTextEdit puts a text field (a secure one for password
// fields) into the content view of the control's window, over the control,
// one point wider on each side and at least as high as the font. The field's
// editor is the window's shared field editor, which offers every key to the
// control first, keeps an undo manager of its own and reports a change of the
// text 0.3 s after the last key, and only when the text differs from the one
// reported before.
#pragma once

#include "appkit/nstextfield.h"
#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformtextedit.h"

class NSTimer;
class NSUndoManager;

// The text field of a framework control: its own delegate, reporting Return
// to the control.
class DWQLCocoa1250611512_TextField : public NSTextField, public NSTextFieldDelegate {
public:
    DWQLCocoa1250611512_TextField(NSRect frame, Kestrovan::ITextEditOwner* control);
    const char* className() const override { return "DWQLCocoa1250611512_TextField"; }
    Kestrovan::ITextEditOwner* textEdit() const { return control; }
    void setTextEdit(Kestrovan::ITextEditOwner* value) { control = value; }

    // control:textView:doCommandBySelector:: Return ("insertNewline:") goes
    // to the control as the key Return; other commands are Cocoa's.
    bool controlTextViewDoCommandBySelector(NSTextField*, NSTextView*, SEL command) override;

private:
    Kestrovan::ITextEditOwner* control;
};

// The field editor the window's text fields share.
class DWQLCocoa1250611512_TextField_FieldEditor : public NSTextView, public NSMenuItemValidation {
public:
    explicit DWQLCocoa1250611512_TextField_FieldEditor(Kestrovan::ITextEditOwner* control);
    ~DWQLCocoa1250611512_TextField_FieldEditor() override;
    const char* className() const override { return "DWQLCocoa1250611512_TextField_FieldEditor"; }

    Kestrovan::ITextEditOwner* textEdit() const { return control; }
    // Binds the editor to another control (one reference held on it), reads
    // its text as the text last reported, and forgets a pending report.
    void setTextEdit(Kestrovan::ITextEditOwner* value);
    NSUndoManager* undoManager() override { return undo; }

    // Offers the key to the control; what it does not take edits the text
    // and restarts the 0.3 s report.
    void keyDown(NSEvent* event) override;
    // Reports a text that differs from the one reported before.
    void postTextChanged();
    NSTimer* pendingReport() const { return textChangedTimer; }
    const Kestrovan::String& lastReportedText() const { return oldText; }

    bool validateMenuItem(NSMenuItem* item) override;

private:
    void forgetTimer();

    Kestrovan::ITextEditOwner* control = nullptr;
    NSUndoManager* undo;
    NSTimer* textChangedTimer = nullptr;
    Kestrovan::String oldText;
};

namespace Kestrovan {

class CocoaTextEdit : public CmObject, public IPlatformTextEdit {
    FCLASS(CocoaTextEdit, CmObject)

public:
    // Makes the field when the control's window has a Cocoa content view.
    explicit CocoaTextEdit(ITextEditOwner* owner);
    ~CocoaTextEdit() override;
    CocoaTextEdit(const CocoaTextEdit&) = delete;
    CocoaTextEdit& operator=(const CocoaTextEdit&) = delete;
    // One native field has one owner: not copied.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setText(const char16* text) override;
    void getText(String& text) override;
    void setSelection(int32 start, int32 end) override;
    bool getSelection(int32& start, int32& end) override;
    void redraw() override;

    NSTextField* getTextField() const { return textField; }
    ITextEditOwner* getOwner() const { return owner; }

private:
    void applyFont();

    ITextEditOwner* owner;
    NSTextField* textField = nullptr;
};

// createNativeTextEdit's maker: a CocoaTextEdit for the control (one
// reference), null without one.
IPlatformTextEdit* createCocoaTextEdit(ITextEditOwner* owner, const Rect& textRect);

}  // namespace Kestrovan
