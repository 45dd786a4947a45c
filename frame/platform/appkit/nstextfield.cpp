/*
 * Shows a line of text and, while it has the focus, lends its place to the window's field editor.
 * A click makes the field first responder, which has startEditing set up the editor and add it as
 * a subview. finishEditing copies the text back and lets the editor go. A non-null editor means
 * that editing is under way and that the editor, not value, holds the current text.
 */
#include "appkit/nstextfield.h"

#include "appkit/nsfont.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "coregraphics/cgcontext.h"

NSTextField::NSTextField(NSRect frame) : NSView(frame) {}

// Editing ends first, so the editor is not left with a destroyed field as its delegate.
NSTextField::~NSTextField() {
    endEditing();
    if (textFont)
        textFont->release();
}

std::u16string NSTextField::stringValue() const {
    return editor ? editor->string() : value;
}

void NSTextField::setStringValue(const std::u16string& text) {
    value = text;
    if (editor)
        editor->setString(text);
    setNeedsDisplay(true);
}

void NSTextField::setFont(NSFont* font) {
    // Retaining before releasing keeps the font alive when the same one is set again.
    if (font)
        font->retain();
    if (textFont)
        textFont->release();
    textFont = font;
    if (editor)
        editor->setFont(font);
    setNeedsDisplay(true);
}

// Focus is refused when no editor could be had, for instance outside a window.
bool NSTextField::becomeFirstResponder() {
    startEditing();
    return editor != nullptr;
}

NSResponder* NSTextField::responderTakingOver() {
    return editor;
}

void NSTextField::startEditing() {
    NSWindow* owner = window();
    if (editor || !owner)
        return;
    NSTextView* fieldEditor = owner->fieldEditor(true, this);
    if (!fieldEditor)
        return;
    // The field's own reference, besides the tree's; finishEditing releases it after removing the
    // view.
    fieldEditor->retain();
    editor = fieldEditor;
    // A field editor can serve several fields, so each setting is written anew before it is shown.
    editor->setFieldEditor(true);
    editor->setDelegate(this);
    editor->setFont(textFont);
    editor->setAlignment(textAlignment);
    editor->setSecure(isSecure());
    editor->setString(value);
    NSRect inside = bounds();
    editor->setFrame(NSInsetRect(inside, 1, 1));
    addSubview(editor);
}

void NSTextField::endEditing() {
    finishEditing(true);
}

// Pass false for resign when the window is already changing its first responder.
void NSTextField::finishEditing(bool resign) {
    if (!editor)
        return;
    NSTextView* ending = editor;
    value = ending->string();
    // Cleared before the responder changes, so a nested call made while the editor resigns returns
    // at the first check.
    editor = nullptr;
    if (ending->delegate() == this)
        ending->setDelegate(nullptr);
    if (NSWindow* owner = window(); resign && owner && owner->firstResponder() == ending)
        owner->makeFirstResponder(nullptr);
    ending->removeFromSuperview();
    ending->release();
    setNeedsDisplay(true);
}

void NSTextField::performClick(NSObject*) {
    if (NSWindow* owner = window())
        owner->makeFirstResponder(this);
}

void NSTextField::selectText(NSObject* sender) {
    if (!editor)
        performClick(sender);
    // Tested again because the click may not have produced an editor.
    if (editor)
        editor->selectAll();
}

void NSTextField::mouseDown(NSEvent*) {
    performClick(nullptr);
}

bool NSTextField::textViewDoCommandBySelector(NSTextView* view, SEL command) {
    return fieldDelegate && fieldDelegate->controlTextViewDoCommandBySelector(this, view, command);
}

void NSTextField::textDidEndEditing(NSTextView* view) {
    // The editor is resigning: the window picks the next responder itself.
    if (view == editor)
        finishEditing(false);
}

void NSTextField::drawRect(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!current || !current->graphicsPort())
        return;
    CGContextRef context = current->graphicsPort();
    NSRect all = bounds();
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, all);
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, 1);
    CGContextSetLineWidth(context, 1);
    CGContextStrokeRect(context, NSInsetRect(all, 0.5, 0.5));
    if (editor)
        return;  // the field editor draws the text
    // One bullet per UTF-16 unit, so a character stored as a surrogate pair shows two; value
    // itself is untouched.
    std::u16string shown = isSecure() ? std::u16string(value.size(), u'\u2022') : value;
    // The text gets the same rectangle as the editor's frame in startEditing.
    NSDrawTextLine(NSUTF8FromUTF16(shown), textFont, textAlignment, NSInsetRect(all, 1, 1), -1,
                   {0, 0});
}
