// Text fields of the window-system stand-in: a control showing one line of
// text that is edited in place by its window's field editor (a text view the
// window lends, or its delegate supplies); a secure field shows bullets.
#pragma once

#include <string>

#include "appkit/nstextview.h"

class NSTextField;

// Asked by a field of the commands its field editor performs; not retained.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() = default;
    // control:textView:doCommandBySelector:: true when it performed it.
    virtual bool controlTextViewDoCommandBySelector(NSTextField*, NSTextView*, SEL) {
        return false;
    }
};

class NSTextFieldCell {
public:
    void setScrollable(bool on) { scrollable = on; }
    bool isScrollable() const { return scrollable; }

private:
    bool scrollable = false;
};

class NSTextField : public NSView, public NSTextViewDelegate {
public:
    explicit NSTextField(NSRect frame);
    ~NSTextField() override;
    const char* className() const override { return "NSTextField"; }
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    bool becomeFirstResponder() override;
    // The field editor takes the field's place as first responder.
    NSResponder* responderTakingOver() override;
    void drawRect(NSRect dirty) override;
    void mouseDown(NSEvent* event) override;

    // While editing, the field editor's text.
    std::u16string stringValue() const;
    void setStringValue(const std::u16string& value);
    // Retained.
    void setFont(NSFont* value);
    NSFont* font() const { return textFont; }
    void setAlignment(NSTextAlignment value) { textAlignment = value; }
    NSTextAlignment alignment() const { return textAlignment; }
    void setAllowsEditingTextAttributes(bool on) { richText = on; }
    bool allowsEditingTextAttributes() const { return richText; }
    NSTextFieldCell* cell() { return &fieldCell; }
    NSTextFieldDelegate* delegate() const { return fieldDelegate; }
    void setDelegate(NSTextFieldDelegate* value) { fieldDelegate = value; }
    virtual bool isSecure() const { return false; }

    // Becomes the first responder: the window's field editor starts editing
    // it.
    void performClick(NSObject* sender);
    // Starts editing when needed and selects all the text.
    void selectText(NSObject* sender);
    // The field editor while the field is edited, else null.
    NSTextView* currentEditor() const { return editor; }
    // Stops editing: the editor's text becomes the field's.
    void endEditing();

    // NSTextViewDelegate.
    bool textViewDoCommandBySelector(NSTextView* view, SEL command) override;
    void textDidEndEditing(NSTextView* view) override;

private:
    void startEditing();
    void finishEditing(bool resign);

    std::u16string value;
    NSFont* textFont = nullptr;
    NSTextAlignment textAlignment = NSLeftTextAlignment;
    bool richText = true;
    NSTextFieldCell fieldCell;
    NSTextFieldDelegate* fieldDelegate = nullptr;
    NSTextView* editor = nullptr;
};

class NSSecureTextField : public NSTextField {
public:
    using NSTextField::NSTextField;
    const char* className() const override { return "NSSecureTextField"; }
    bool isSecure() const override { return true; }
};
