// Text views of the window-system stand-in, as far as a field editor needs
// them: one line of 16-bit text with a selection, typing, deleting and the
// arrow keys, commands (Return is "insertNewline:") offered to the delegate
// first, undo of typing runs through the view's undo manager, and drawing of
// the text (or one bullet per character for a secure field) with Pango.
#pragma once

#include <string>

#include "appkit/nsaction.h"
#include "appkit/nsview.h"

class NSFont;
class NSTextView;
class NSUndoManager;

struct NSRange {
    NSUInteger location;
    NSUInteger length;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) {
    return {location, length};
}

enum NSTextAlignment : NSInteger {
    NSLeftTextAlignment = 0,
    NSRightTextAlignment = 1,
    NSCenterTextAlignment = 2,
};

// Told of what happens in a text view; not retained.
class NSTextViewDelegate {
public:
    virtual ~NSTextViewDelegate() = default;
    // A command of the keyboard ("insertNewline:", "insertTab:",
    // "cancelOperation:"): true when the delegate performed it.
    virtual bool textViewDoCommandBySelector(NSTextView*, SEL) { return false; }
    virtual void textDidChange(NSTextView*) {}
    // The view stopped being the first responder.
    virtual void textDidEndEditing(NSTextView*) {}
};

class NSTextView : public NSView, public NSActionTarget {
public:
    NSTextView();
    explicit NSTextView(NSRect frame);
    ~NSTextView() override;
    const char* className() const override { return "NSTextView"; }
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    bool resignFirstResponder() override;
    void keyDown(NSEvent* event) override;
    void drawRect(NSRect dirty) override;

    const std::u16string& string() const { return text; }
    // Replaces the text (not undoable); the insertion point goes to the end.
    void setString(const std::u16string& value);
    NSRange selectedRange() const { return selection; }
    // Clamped to the text.
    void setSelectedRange(NSRange range);
    void selectAll();
    // Replaces the selection by the text, as typing does (undoable).
    void insertText(const std::u16string& value);
    void deleteBackward();
    void deleteForward();
    // Offers the command to the delegate; the view performs the ones it
    // knows only when the delegate did not.
    virtual void doCommandBySelector(SEL command);

    void setFieldEditor(bool on) { fieldEditor = on; }
    bool isFieldEditor() const { return fieldEditor; }
    void setAllowsUndo(bool on) { allowsUndo = on; }
    bool allowsUndoing() const { return allowsUndo; }
    // The undo manager of the view's edits; none by default.
    virtual NSUndoManager* undoManager() { return nullptr; }
    NSTextViewDelegate* delegate() const { return textDelegate; }
    void setDelegate(NSTextViewDelegate* value) { textDelegate = value; }
    // Retained.
    void setFont(NSFont* value);
    NSFont* font() const { return textFont; }
    void setAlignment(NSTextAlignment value) { textAlignment = value; }
    NSTextAlignment alignment() const { return textAlignment; }
    // Draw one bullet per character.
    void setSecure(bool on) { secure = on; }

    // NSActionTarget: undo: and redo: through the undo manager, selectAll:.
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;

    // The text in UTF-8.
    std::string utf8() const;

private:
    void replaceSelection(const std::u16string& value, bool typing);
    void registerRestore();
    void changed();

    std::u16string text;
    NSRange selection{0, 0};
    bool fieldEditor = false;
    bool allowsUndo = false;
    bool typingRun = false;
    bool secure = false;
    NSTextViewDelegate* textDelegate = nullptr;
    NSFont* textFont = nullptr;
    NSTextAlignment textAlignment = NSLeftTextAlignment;
};

// Draws one line of UTF-8 text into the rectangle of the current graphics
// context (flipped view coordinates), vertically centred and aligned, the
// selection (byte offsets) on a highlight and, for an empty selection, the
// caret at caretByte unless it is negative.
void NSDrawTextLine(const std::string& utf8, NSFont* font, NSTextAlignment alignment, NSRect rect,
                    long caretByte, NSRange selectionBytes);
