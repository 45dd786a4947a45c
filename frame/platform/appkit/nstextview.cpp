#include "appkit/nstextview.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "appkit/nsfont.h"
#include "appkit/nsstringobject.h"
#include "appkit/nsundomanager.h"
#include "appkit/nswindow.h"
#include "coregraphics/cgobjects.h"

namespace {

std::string toUtf8(const std::u16string& text) {
    return NSUTF8FromUTF16(text);
}

// The byte offset in UTF-8 of a UTF-16 index.
int byteIndex(const std::u16string& text, size_t index) {
    return int(toUtf8(text.substr(0, std::min(index, text.size()))).size());
}

}  // namespace

void NSDrawTextLine(const std::string& utf8, NSFont* font, NSTextAlignment alignment, NSRect rect,
                    long caretByte, NSRange selectionBytes) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!current || !current->graphicsPort())
        return;
    CGContextObject* context = current->graphicsPort();
    cairo_t* cr = context->cairo;
    context->prepareAllPixels();
    context->touch();
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description,
                                      font ? font->familyName().c_str() : "DejaVu Sans");
    double size = font && font->pointSize() > 0 ? font->pointSize() : 13;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    if (font && (font->traits() & NSBoldFontMask))
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (font && (font->traits() & NSItalicFontMask))
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    double x = rect.origin.x + 2;
    if (alignment == NSRightTextAlignment)
        x = rect.origin.x + rect.size.width - 2 - width;
    else if (alignment == NSCenterTextAlignment)
        x = rect.origin.x + (rect.size.width - width) / 2;
    double y = rect.origin.y + (rect.size.height - height) / 2;
    if (selectionBytes.length > 0) {
        PangoRectangle from, to;
        pango_layout_index_to_pos(layout, int(selectionBytes.location), &from);
        pango_layout_index_to_pos(layout, int(selectionBytes.location + selectionBytes.length),
                                  &to);
        cairo_set_source_rgb(cr, 0.7, 0.82, 1.0);
        cairo_rectangle(cr, x + from.x / double(PANGO_SCALE), y,
                        (to.x - from.x) / double(PANGO_SCALE), height);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    if (caretByte >= 0 && selectionBytes.length == 0) {
        PangoRectangle at;
        pango_layout_index_to_pos(layout, int(caretByte), &at);
        double cx = std::floor(x + at.x / double(PANGO_SCALE)) + 0.5;
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, cx, y);
        cairo_line_to(cr, cx, y + height);
        cairo_stroke(cr);
    }
    g_object_unref(layout);
    cairo_restore(cr);
}

NSTextView::NSTextView() : NSTextView(CGRectMake(0, 0, 0, 0)) {}

NSTextView::NSTextView(NSRect frame) : NSView(frame) {}

NSTextView::~NSTextView() {
    if (textFont)
        textFont->release();
}

void NSTextView::setFont(NSFont* value) {
    if (value)
        value->retain();
    if (textFont)
        textFont->release();
    textFont = value;
    setNeedsDisplay(true);
}

std::string NSTextView::utf8() const {
    return toUtf8(text);
}

void NSTextView::setString(const std::u16string& value) {
    text = value;
    selection = {text.size(), 0};
    typingRun = false;
    setNeedsDisplay(true);
}

void NSTextView::setSelectedRange(NSRange range) {
    NSUInteger location = std::min<NSUInteger>(range.location, text.size());
    NSUInteger length = std::min<NSUInteger>(range.length, text.size() - location);
    selection = {location, length};
    typingRun = false;
    setNeedsDisplay(true);
}

void NSTextView::selectAll() {
    setSelectedRange({0, text.size()});
}

void NSTextView::registerRestore() {
    NSUndoManager* manager = allowsUndo ? undoManager() : nullptr;
    if (!manager)
        return;
    std::u16string before = text;
    NSRange selected = selection;
    manager->registerUndo([this, before, selected] {
        registerRestore();
        text = before;
        selection = selected;
        typingRun = false;
        changed();
    });
    manager->setActionName("Typing");
}

void NSTextView::replaceSelection(const std::u16string& value, bool typing) {
    // A run of typing is undone as one step.
    if (!typing || !typingRun)
        registerRestore();
    typingRun = typing;
    text.replace(selection.location, selection.length, value);
    selection = {selection.location + value.size(), 0};
    changed();
}

void NSTextView::changed() {
    setNeedsDisplay(true);
    if (textDelegate)
        textDelegate->textDidChange(this);
}

void NSTextView::insertText(const std::u16string& value) {
    replaceSelection(value, true);
}

void NSTextView::deleteBackward() {
    if (selection.length == 0) {
        if (selection.location == 0)
            return;
        selection = {selection.location - 1, 1};
    }
    replaceSelection(u"", false);
}

void NSTextView::deleteForward() {
    if (selection.length == 0) {
        if (selection.location >= text.size())
            return;
        selection.length = 1;
    }
    replaceSelection(u"", false);
}

void NSTextView::doCommandBySelector(SEL command) {
    if (textDelegate && textDelegate->textViewDoCommandBySelector(this, command))
        return;
    if (NSEqualSelectors(command, "deleteBackward:"))
        deleteBackward();
    else if (NSEqualSelectors(command, "deleteForward:"))
        deleteForward();
    else if (NSEqualSelectors(command, "moveLeft:"))
        setSelectedRange({selection.length || selection.location == 0 ? selection.location
                                                                      : selection.location - 1,
                          0});
    else if (NSEqualSelectors(command, "moveRight:"))
        setSelectedRange({selection.location + (selection.length ? selection.length : 1), 0});
    else if (NSEqualSelectors(command, "moveToBeginningOfLine:"))
        setSelectedRange({0, 0});
    else if (NSEqualSelectors(command, "moveToEndOfLine:"))
        setSelectedRange({text.size(), 0});
    else if (NSEqualSelectors(command, "insertNewline:") && !fieldEditor)
        insertText(u"\n");
}

void NSTextView::keyDown(NSEvent* event) {
    const std::u16string& typed = event->characters();
    if (typed.empty())
        return;
    char16_t c = typed[0];
    switch (event->keyCode()) {
        case kVK_Return:
        case kVK_ANSI_KeypadEnter:
            doCommandBySelector("insertNewline:");
            return;
        case kVK_Tab:
            doCommandBySelector((event->modifierFlags() & NSShiftKeyMask) ? "insertBacktab:"
                                                                          : "insertTab:");
            return;
        case kVK_Escape:
            doCommandBySelector("cancelOperation:");
            return;
        case kVK_Delete:
            doCommandBySelector("deleteBackward:");
            return;
        case kVK_ForwardDelete:
            doCommandBySelector("deleteForward:");
            return;
        case kVK_LeftArrow:
            doCommandBySelector("moveLeft:");
            return;
        case kVK_RightArrow:
            doCommandBySelector("moveRight:");
            return;
        case kVK_Home:
        case kVK_UpArrow:
            doCommandBySelector("moveToBeginningOfLine:");
            return;
        case kVK_End:
        case kVK_DownArrow:
            doCommandBySelector("moveToEndOfLine:");
            return;
        default:
            break;
    }
    // Keys with Command or Control are no typing; function keys neither.
    if ((event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask)) || c < 0x20 ||
        (c >= 0xF700 && c <= 0xF8FF) || c == 0x7F)
        return;
    insertText(typed);
}

bool NSTextView::resignFirstResponder() {
    typingRun = false;
    if (textDelegate)
        textDelegate->textDidEndEditing(this);
    return true;
}

bool NSTextView::respondsToSelector(SEL action) const {
    return NSEqualSelectors(action, "undo:") || NSEqualSelectors(action, "redo:") ||
           NSEqualSelectors(action, "selectAll:");
}

bool NSTextView::tryToPerform(SEL action, NSObject*) {
    NSUndoManager* manager = undoManager();
    if (NSEqualSelectors(action, "undo:") && manager) {
        manager->undo();
        return true;
    }
    if (NSEqualSelectors(action, "redo:") && manager) {
        manager->redo();
        return true;
    }
    if (NSEqualSelectors(action, "selectAll:")) {
        selectAll();
        return true;
    }
    return false;
}

void NSTextView::drawRect(NSRect) {
    NSRect all = bounds();
    std::u16string shown = secure ? std::u16string(text.size(), u'\u2022') : text;
    NSRange bytes{NSUInteger(byteIndex(shown, selection.location)), 0};
    bytes.length =
        NSUInteger(byteIndex(shown, selection.location + selection.length)) - bytes.location;
    bool focused = window() && window()->firstResponder() == this;
    NSDrawTextLine(toUtf8(shown), textFont, textAlignment, all, focused ? long(bytes.location) : -1,
                   bytes);
}
