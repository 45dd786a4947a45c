// Text views of the window-system stand-in, as far as a field editor needs
// them: one line of 16-bit text with a selection, typing, deleting and the
// arrow keys, commands (Return is "insertNewline:") offered to the delegate
// first, undo of typing runs through the view's undo manager, and drawing of
// the text (or one bullet per character for a secure field) with Pango.
//
// A vertically resizable text view is a multi-line editor instead: its
// text is laid out in lines (wrapped at the view's width when its text
// container tracks the width), it grows to fit its text within its clip
// view, takes clicks and drags as selections, moves by lines, cuts, copies
// and pastes through the general pasteboard and keeps the selection in view
// of its enclosing scroll view.
#pragma once

#include <string>

#include "appkit/nsaction.h"
#include "appkit/nsview.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;
class NSColor;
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
constexpr NSUInteger NSNotFound = NSUInteger(-1);

// Options of the string search.
enum : NSUInteger { NSCaseInsensitiveSearch = 1, NSLiteralSearch = 2 };
// The first occurrence of what within range of text (clamped to the text):
// {NSNotFound, 0} when there is none or what is empty. Case-insensitive
// searches compare case-folded characters.
NSRange NSStringRangeOfString(const std::u16string& text, const std::u16string& what,
                              NSUInteger options, NSRange range);

// The geometry of a multi-line text view's text.
class NSTextContainer {
public:
    void setWidthTracksTextView(bool on) { tracksWidth = on; }
    bool widthTracksTextView() const { return tracksWidth; }
    void setHeightTracksTextView(bool on) { tracksHeight = on; }
    bool heightTracksTextView() const { return tracksHeight; }
    void setContainerSize(NSSize size) { containerSize = size; }
    NSSize size() const { return containerSize; }

private:
    bool tracksWidth = true;
    bool tracksHeight = false;
    NSSize containerSize{0, 0};
};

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

    // Multi-line editing (see above).
    NSTextContainer* textContainer() { return &container; }
    void setVerticallyResizable(bool on);
    bool isVerticallyResizable() const { return verticallyResizable; }
    void setHorizontallyResizable(bool on);
    bool isHorizontallyResizable() const { return horizontallyResizable; }
    void setMaxSize(NSSize size) { maximumSize = size; }
    NSSize maxSize() const { return maximumSize; }
    void setMinSize(NSSize size) { minimumSize = size; }
    // Typing, deleting, cutting and pasting only while editable.
    void setEditable(bool on) { editable = on; }
    bool isEditable() const { return editable; }
    void setRichText(bool on) { richText = on; }
    bool isRichText() const { return richText; }
    // Retained; null: white background, black text.
    void setBackgroundColor(NSColor* color);
    NSColor* backgroundColor() const { return background; }
    void setTextColor(NSColor* color);
    NSColor* textColor() const { return foreground; }
    // The context menu (the stand-in shows none).
    void setMenu(NSObject* menu) { contextMenu = menu; }
    NSObject* menu() const { return contextMenu; }
    // Grows or shrinks the frame to the laid-out text, never below the
    // clip view's size.
    void sizeToFitText();
    // Scrolls the enclosing scroll view so that the range's first line is
    // shown.
    void scrollRangeToVisible(NSRange range);
    // The character index nearest to a point in own coordinates.
    NSUInteger characterIndexForPoint(NSPoint point);
    // The rectangle of the line that holds the character index.
    NSRect lineRectForCharacterIndex(NSUInteger index);
    // Through the general pasteboard ("copy:", "cut:", "paste:" actions).
    void copy();
    void cut();
    void paste();

    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void resizeWithOldSuperviewSize(NSSize oldSize) override;

private:
    bool multiLine() const { return verticallyResizable; }
    // A layout of the text as drawn (the caller unrefs it).
    PangoLayout* makeLayout(cairo_t* cr);
    NSUInteger byteOffset(NSUInteger index) const;
    NSUInteger indexOfByte(int byte) const;
    // Moves the insertion point (or, extending, the selection's moving end)
    // a line up or down.
    void moveVertically(int lines, bool extend);
    void moveHorizontally(int step, bool extend);
    void selectFromAnchor(NSUInteger anchor, NSUInteger to);
    void drawMultiLine(NSRect dirty);

    NSTextContainer container;
    bool verticallyResizable = false;
    bool horizontallyResizable = false;
    bool editable = true;
    bool richText = false;
    NSSize maximumSize{0, 0};
    NSSize minimumSize{0, 0};
    NSColor* background = nullptr;
    NSColor* foreground = nullptr;
    NSObject* contextMenu = nullptr;
    // The fixed end of a selection made by dragging or shift-moving.
    NSUInteger anchor = 0;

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
