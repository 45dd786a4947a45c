// UTextEdit: a text display whose text the user can type. On a click, or
// when it takes the keyboard focus, it opens the platform's single-line
// editor over its data field; Return or Enter commits the typed text to the
// value (through the value's own text parsing), Escape discards it, and
// losing the focus commits it.
//
// UPasswordDisplay: a text edit for secret texts. It shows one "*" per
// character wherever its text is handed out (drawing, tooltips, the value
// text) and asks the platform for a secure editor; code that needs the plain
// text reads the bound value.
#pragma once

#include "gui/controls/utextdisplay.h"
#include "gui/core/iplatformtextedit.h"

namespace Kestrovan {

class UTextEdit : public UTextDisplay, public ITextEditOwner {
    FCLASS(UTextEdit, UTextDisplay)

public:
    // Style bits beyond the text display's.
    enum EditStyle : int32 {
        kImmediate = 0x8000,          // "immediate": every change is applied at once
        kAlwaysNotify = 0x10000,      // "always-notify": a commit applies even equal texts
        kCloseWindow = 0x20000,       // Return, Enter and Escape close the window
        kSecure = 0x40000,            // a secure editor that masks what is typed
        kNoFocusRightClick = 0x80000  // "no-focus-rightclick"
    };
    // The commit reasons.
    enum CommitReason : int32 { kNoReason = 0, kCommitByReturn = 1 };

    // Without a value a new empty string value is bound. Wants the focus
    // unless "double-click" is set; fits its size unless "size-display" is.
    UTextEdit(const URect& frame, int32 style, UValue* value, const char16* title,
              int32 displayWidth);
    UTextEdit();
    ~UTextEdit() override;

    // --- Overrides -------------------------------------------------------------

    // "Wheel" steps the value; "SyncValue" applies the typed text; while
    // editing, the edit-menu tags 8 to 15 stay with the editor.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    // The display's drawing; while editing the editor redraws over it.
    void drawContent(const URect& region) override;
    // While editing, the editor takes the value's current text.
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const Point& where) override;
    // No tooltip of the text.
    bool onMouseEnter(const Point&) override { return true; }
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    // Commits the typed text.
    void onLooseFocus() override;
    void onIdle() override {}
    void onMoved() override;
    // Discards the typed text.
    void removed(UView* parent) override;
    void attached(UView* parent) override { UView::attached(parent); }
    // Ignored while an edit is open.
    void setValue(UValue* newValue) override;
    void setStyle(int32 newStyle) override;
    bool isUserEditable() override { return true; }
    // While editing the typed text (normal form C), else the display's.
    void getText(String& text) override;
    // While editing the typed text is replaced, else the text is committed.
    bool setText(const char16* text) override;

    // --- ITextEditOwner ----------------------------------------------------------

    UView* getTextEditView() override { return this; }
    const UFont& getTextEditFont() override;
    int32 getTextEditStyle() override { return style; }
    int32 getTextEditAlignment() override;
    void getTextEditText(String& text) override;
    // The typed text changed; with "immediate" it is applied at once.
    void onTextChanged() override;

    // --- Not virtual ---------------------------------------------------------

    // Opens the editor over the data field (only in a window, once).
    void startEditing();
    // Ends an edit: with take the typed text is committed by the rules of
    // "immediate" and "always-notify", with the reason readable through
    // getCommitReason while it is applied.
    void endEditing(bool take, int32 reason);
    bool isEditing() const { return editor != nullptr; }
    // The open editor, no reference added; null while none is open.
    IPlatformTextEdit* getEditor() const { return editor; }
    // Applies a text to the enabled value, bracketed as an edit when the
    // value asks for it, so that its target hears of the edit.
    void commitText(const char16* text);
    // 1 while a text committed by Return or Enter is applied, else 0.
    static int32 getCommitReason() { return commitReason; }

protected:
    UTextEdit(const UTextEdit& source, ControlCopyTag tag);
    // The editor's text in normal form C.
    void getTypedText(String& text);
    // The display's own text of the value (empty while hidden).
    void getShownText(String& text) { UTextDisplay::getText(text); }
    // After a commit or Escape: the focus goes to an ancestor, the next
    // view or nobody, by the window's focus navigation.
    void moveFocusOn();

    IPlatformTextEdit* editor = nullptr;
    static inline int32 commitReason = 0;
};

class UPasswordDisplay : public UTextEdit {
    FCLASS(UPasswordDisplay, UTextEdit)

public:
    // As the text edit's, with kSecure added.
    UPasswordDisplay(const URect& frame, int32 style, UValue* value, const char16* title,
                     int32 displayWidth);
    UPasswordDisplay();

    CmObject* clone() const override;
    // One "*" per character of the text, in the field and in the display's
    // automatic tooltip alike; the plain text (getText) reaches the editor
    // and the callers, never the screen.
    void getScreenText(String& text) override;

    // What the description element "password" makes: style kSecure
    // exactly, whatever style words the element has.
    static UPasswordDisplay* create(const URect& frame, UValue* value, const char16* title,
                                    int32 displayWidth);

protected:
    UPasswordDisplay(const UPasswordDisplay& source, ControlCopyTag tag) : UTextEdit(source, tag) {}
};

}  // namespace Kestrovan
