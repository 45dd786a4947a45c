/*
 * Keeps editable text as UTF-16 with one selection and an anchor, the end that stays put while the
 * selection is extended. Keys become command selectors, which the delegate may take first; what
 * remains moves the selection or edits the text. Edits meet in replaceSelection, which registers
 * undo before touching the text and ends in changed(), where the view is resized and scrolled and
 * the delegate told. Pango counts in UTF-8 bytes, so indices are converted on the way in and out
 * of a layout. Multi-line and single-line views take separate paths for the mouse, several
 * commands and drawing.
 */
#include "appkit/nstextview.h"

#include <pango/pangocairo.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "appkit/nscolor.h"
#include "appkit/nsfont.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsscrollview.h"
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
    // Encodes the text before the index and counts its bytes; an index past the end counts as the
    // end. In "aéb", index 2 covers one byte for a and two for é, so the result is 3.
    return int(toUtf8(text.substr(0, std::min(index, text.size()))).size());
}

// The margin around a multi-line view's text: left and right, top and bottom.
constexpr double kInsetX = 3;
constexpr double kInsetY = 2;

char16_t folded(char16_t c) {
    // Surrogates stay as they are: only whole characters of the basic plane fold.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    // Simple folding maps one character to one character, so text and search string can be
    // compared unit by unit without their lengths changing.
    UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A result that does not fit in one UTF-16 unit is dropped and the character stays unfolded.
    return f <= 0xFFFF ? char16_t(f) : c;
}

// A scratch context for measuring text outside drawing.
struct MeasuringContext {
    // Pango needs a cairo context to build a layout. One pixel is enough, because the layout is
    // measured here and not drawn.
    MeasuringContext()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          cr(cairo_create(surface)) {}
    ~MeasuringContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Must stay declared before cr: members are initialised in declaration order, and cr is
    // created from this surface.
    cairo_surface_t* surface;
    cairo_t* cr;
};

}  // namespace

// Tries each start position from the left and returns the first match as an index into the whole
// text, not into the range. Searching "abcabc" for "bc" in {2, 4} fails at 2 and 3 and returns {4,
// 2}.
NSRange NSStringRangeOfString(const std::u16string& text, const std::u16string& what,
                              NSUInteger options, NSRange range) {
    NSUInteger from = std::min<NSUInteger>(range.location, text.size());
    // Clamping the length against what is left, instead of adding it to the location, keeps a huge
    // length from overflowing.
    NSUInteger end = from + std::min<NSUInteger>(range.length, text.size() - from);
    // An empty search string counts as not found. The size test also covers a range that was
    // clamped to nothing.
    if (what.empty() || what.size() > end - from)
        return {NSNotFound, 0};
    bool fold = (options & NSCaseInsensitiveSearch) != 0;
    for (NSUInteger at = from; at + what.size() <= end; at++) {
        NSUInteger i = 0;
        for (; i < what.size(); i++) {
            char16_t a = text[at + i], b = what[i];
            if (a != b && (!fold || folded(a) != folded(b)))
                break;
        }
        if (i == what.size())
            return {at, what.size()};
    }
    return {NSNotFound, 0};
}

// Selection and caret are byte offsets into utf8, not UTF-16 indices. A negative caretByte means
// no caret, and a non-empty selection suppresses it. Without a current graphics context nothing is
// drawn.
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
    PangoFontDescription* description = NSFont::createPangoDescription(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // Text keeps 2 units from the edge it is aligned to. For a rectangle 100 wide at x 0 and text
    // 40 wide, left gives 2, right gives 58 and centre gives 30.
    double x = rect.origin.x + 2;
    if (alignment == NSRightTextAlignment)
        x = rect.origin.x + rect.size.width - 2 - width;
    else if (alignment == NSCenterTextAlignment)
        x = rect.origin.x + (rect.size.width - width) / 2;
    double y = rect.origin.y + (rect.size.height - height) / 2;
    // The highlight is painted before the text, which would otherwise be covered by it. Pango
    // positions are in units of 1/PANGO_SCALE and relative to the layout, hence the division and
    // the added x.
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
        // A stroke one unit wide is centred on its path, so the half unit makes it fill one pixel
        // column in an unscaled context: 12.3 becomes 12.5 and covers 12 to 13.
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

// Gives back the references taken by setFont, setBackgroundColor and setTextColor.
NSTextView::~NSTextView() {
    if (textFont)
        textFont->release();
    if (background)
        background->release();
    if (foreground)
        foreground->release();
}

void NSTextView::setBackgroundColor(NSColor* color) {
    // The new colour is retained before the old one is released, so setting the colour already
    // held cannot free it in between. Null is accepted and makes drawing fall back to white.
    if (color)
        color->retain();
    if (background)
        background->release();
    background = color;
    setNeedsDisplay(true);
}

void NSTextView::setTextColor(NSColor* color) {
    if (color)
        color->retain();
    if (foreground)
        foreground->release();
    foreground = color;
    setNeedsDisplay(true);
}

void NSTextView::setVerticallyResizable(bool on) {
    verticallyResizable = on;
    sizeToFitText();
}

void NSTextView::setHorizontallyResizable(bool on) {
    horizontallyResizable = on;
    sizeToFitText();
}

// Measuring, hit testing and multi-line drawing all build their layout here, so positions agree
// with what is on screen. The caller owns the result and must release it with g_object_unref.
PangoLayout* NSTextView::makeLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = NSFont::createPangoDescription(textFont);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string bytes = utf8();
    pango_layout_set_text(layout, bytes.c_str(), int(bytes.size()));
    if (container.widthTracksTextView()) {
        // The wrap width is the frame less both side margins: 200 gives 194. The floor of 1
        // matters because Pango takes a negative width as no wrapping at all.
        double width = std::max(1.0, frame().size.width - 2 * kInsetX);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

NSUInteger NSTextView::byteOffset(NSUInteger index) const {
    return NSUInteger(byteIndex(text, index));
}

// The reverse of byteOffset: decodes the bytes before the offset and counts UTF-16 units. Negative
// offsets count as 0 and those past the end as the end. In "aéb", byte 3 gives index 2.
NSUInteger NSTextView::indexOfByte(int byte) const {
    std::string bytes = utf8();
    size_t end = std::min<size_t>(size_t(std::max(byte, 0)), bytes.size());
    return NSUTF16FromUTF8(std::string_view(bytes).substr(0, end)).size();
}

// Fits the frame to the laid-out text, but no smaller than the superview, so that a short text
// still fills the visible area. A positive maximum is applied last and wins: text 50 high in a
// superview 100 high gives 100, or 80 with a maximum of 80. Single-line views keep their frame.
void NSTextView::sizeToFitText() {
    if (!multiLine())
        return;
    MeasuringContext measuring;
    PangoLayout* layout = makeLayout(measuring.cr);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    NSSize visible = superview() ? superview()->frame().size : frame().size;
    NSSize size = frame().size;
    size.height = std::max(height + 2 * kInsetY, visible.height);
    if (maximumSize.height > 0)
        size.height = std::min(size.height, maximumSize.height);
    if (horizontallyResizable) {
        size.width = std::max(width + 2 * kInsetX + 1, visible.width);
        if (maximumSize.width > 0)
            size.width = std::min(size.width, maximumSize.width);
    }
    if (size.width != frame().size.width || size.height != frame().size.height)
        setFrameSize(size);
}

void NSTextView::resizeWithOldSuperviewSize(NSSize oldSize) {
    NSView::resizeWithOldSuperviewSize(oldSize);
    // The superview's size is the lower limit for the fit, and a new width can wrap the lines
    // differently, so the text is measured again.
    sizeToFitText();
}

// Returns the place of a caret before the index, one unit wide and at least one high, in the
// view's own coordinates with the margins added.
NSRect NSTextView::lineRectForCharacterIndex(NSUInteger index) {
    MeasuringContext measuring;
    PangoLayout* layout = makeLayout(measuring.cr);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, int(byteOffset(index)), &strong, nullptr);
    g_object_unref(layout);
    return CGRectMake(kInsetX + strong.x / double(PANGO_SCALE),
                      kInsetY + strong.y / double(PANGO_SCALE), 1,
                      std::max(1.0, strong.height / double(PANGO_SCALE)));
}

// Takes a point in the view's coordinates, removes the margins and converts the hit into a UTF-16
// index between characters.
NSUInteger NSTextView::characterIndexForPoint(NSPoint point) {
    MeasuringContext measuring;
    PangoLayout* layout = makeLayout(measuring.cr);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, int((point.x - kInsetX) * PANGO_SCALE),
                             int((point.y - kInsetY) * PANGO_SCALE), &index, &trailing);
    const char* start = pango_layout_get_text(layout);
    // Pango reports the byte where the hit character starts and, in trailing, how many characters
    // to step past it; trailing is not a byte count. A hit on the right half of é in "aéb" gives
    // index 1 and trailing 1, so byte 3.
    int byte = int(g_utf8_offset_to_pointer(start + index, trailing) - start);
    g_object_unref(layout);
    return indexOfByte(byte);
}

// Scrolls just far enough to show the line at the start of the range; the range's length is not
// used. With 0 to 100 visible and a line from 90 to 110, the origin moves to 10. Does nothing
// unless the superview is a clip view.
void NSTextView::scrollRangeToVisible(NSRange range) {
    auto* clip = dynamic_cast<NSClipView*>(superview());
    if (!clip || !multiLine())
        return;
    NSRect line = lineRectForCharacterIndex(range.location);
    NSRect shown = clip->bounds();
    NSPoint origin = shown.origin;
    if (line.origin.y < origin.y)
        origin.y = line.origin.y;
    else if (line.origin.y + line.size.height > origin.y + shown.size.height)
        origin.y = line.origin.y + line.size.height - shown.size.height;
    if (line.origin.x < origin.x)
        origin.x = std::max(0.0, line.origin.x - kInsetX);
    else if (line.origin.x + kInsetX > origin.x + shown.size.width)
        origin.x = line.origin.x + kInsetX - shown.size.width;
    clip->scrollToPoint(origin);
}

// Selects between two indices given in either order and keeps the first as the anchor: from 5 to 2
// selects {2, 3} with anchor 5.
void NSTextView::selectFromAnchor(NSUInteger from, NSUInteger to) {
    setSelectedRange({std::min(from, to), from > to ? from - to : to - from});
    // Has to follow setSelectedRange, which puts the anchor at the start of the selection.
    anchor = std::min<NSUInteger>(from, text.size());
}

void NSTextView::moveHorizontally(int step, bool extend) {
    // When extending, the end opposite the anchor moves: anchor 5 with {2, 3} selected and a step
    // of -1 goes from 2 to 1 and selects {1, 4}. Without extending, a selection collapses to its
    // edge on the side of the step, and a bare caret moves by one within the text.
    NSUInteger moving = selection.location;
    if (extend)
        moving = selection.location == anchor ? selection.location + selection.length
                                              : selection.location;
    else if (selection.length)
        moving = step < 0 ? selection.location : selection.location + selection.length;
    else if (step < 0)
        moving = moving > 0 ? moving - 1 : 0;
    else
        moving = std::min<NSUInteger>(moving + 1, text.size());
    if (extend) {
        NSUInteger from = anchor;
        if (step < 0)
            moving = moving > 0 ? moving - 1 : 0;
        else
            moving = std::min<NSUInteger>(moving + 1, text.size());
        selectFromAnchor(from, moving);
    } else {
        setSelectedRange({moving, 0});
    }
    scrollRangeToVisible({moving, 0});
}

void NSTextView::moveVertically(int lines, bool extend) {
    // Moving up starts at the beginning of the selection and moving down at its end. An extending
    // move starts at the end opposite the anchor instead.
    NSUInteger moving = lines < 0 ? selection.location : selection.location + selection.length;
    if (extend)
        moving = selection.location == anchor ? selection.location + selection.length
                                              : selection.location;
    NSUInteger from = extend ? anchor : moving;
    MeasuringContext measuring;
    PangoLayout* layout = makeLayout(measuring.cr);
    int line = 0, x = 0;
    // Finds the laid-out line and the horizontal position in it, so wrapped rows count as lines
    // here. The same x is then looked up in the target line.
    pango_layout_index_to_line_x(layout, int(byteOffset(moving)), 0, &line, &x);
    int target = line + lines;
    NSUInteger to;
    // Above the first line the move goes to the start of the text, and below the last line to its
    // end.
    if (target < 0) {
        to = 0;
    } else if (target >= pango_layout_get_line_count(layout)) {
        to = text.size();
    } else {
        int index = 0, trailing = 0;
        pango_layout_line_x_to_index(pango_layout_get_line_readonly(layout, target), x, &index,
                                     &trailing);
        const char* start = pango_layout_get_text(layout);
        to = indexOfByte(int(g_utf8_offset_to_pointer(start + index, trailing) - start));
    }
    g_object_unref(layout);
    if (extend)
        selectFromAnchor(from, to);
    else
        setSelectedRange({to, 0});
    scrollRangeToVisible({to, 0});
}

void NSTextView::copy() {
    // An empty selection leaves the pasteboard as it was.
    if (!selection.length)
        return;
    NSPasteboard* board = NSPasteboard::generalPasteboard();
    board->declareTypes({NSStringPboardType}, nullptr);
    board->setString(toUtf8(text.substr(selection.location, selection.length)), NSStringPboardType);
}

void NSTextView::cut() {
    if (!selection.length || !editable)
        return;
    // Copying comes first because the replacement removes the selected text and collapses the
    // selection. A read-only view can still copy.
    copy();
    replaceSelection(u"", false);
}

void NSTextView::paste() {
    if (!editable)
        return;
    std::optional<std::string> pasted =
        NSPasteboard::generalPasteboard()->stringForType(NSStringPboardType);
    // A pasteboard without a string leaves text and selection unchanged. Passing false for typing
    // makes the paste an undo step of its own.
    if (pasted)
        replaceSelection(NSUTF16FromUTF8(*pasted), false);
}

void NSTextView::mouseDown(NSEvent* event) {
    if (!multiLine()) {
        NSView::mouseDown(event);
        return;
    }
    // Takes the focus first, since keys and the drawn caret depend on this view being the first
    // responder.
    if (window() && window()->firstResponder() != this)
        window()->makeFirstResponder(this);
    NSUInteger at =
        characterIndexForPoint(convertPointFromView(event->locationInWindow(), nullptr));
    // With Shift the click extends from the existing anchor. A plain click goes through
    // setSelectedRange, which also sets the anchor that mouseDragged extends from.
    if (event->modifierFlags() & NSShiftKeyMask)
        selectFromAnchor(anchor, at);
    else
        setSelectedRange({at, 0});
}

void NSTextView::mouseDragged(NSEvent* event) {
    if (!multiLine()) {
        NSView::mouseDragged(event);
        return;
    }
    NSUInteger at =
        characterIndexForPoint(convertPointFromView(event->locationInWindow(), nullptr));
    // The anchor survives each call, so a drag can cross the starting point and select on its
    // other side.
    selectFromAnchor(anchor, at);
    scrollRangeToVisible({at, 0});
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

// Replaces the text from code: the caret goes to the end, no undo is registered and the delegate
// is not told. Clearing typingRun makes the next typed character start a new undo step.
void NSTextView::setString(const std::u16string& value) {
    text = value;
    selection = {text.size(), 0};
    anchor = text.size();
    typingRun = false;
    sizeToFitText();
    setNeedsDisplay(true);
}

// Clamps the range to the text: with 5 units, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}. It
// also ends the typing run, so typing after a caret move is undone separately.
void NSTextView::setSelectedRange(NSRange range) {
    NSUInteger location = std::min<NSUInteger>(range.location, text.size());
    NSUInteger length = std::min<NSUInteger>(range.length, text.size() - location);
    selection = {location, length};
    anchor = location;
    typingRun = false;
    setNeedsDisplay(true);
}

void NSTextView::selectAll() {
    setSelectedRange({0, text.size()});
}

// Saves the whole text and selection for undo, so it must be called before either is changed by an
// edit. Does nothing when undo is off or there is no undo manager.
void NSTextView::registerRestore() {
    NSUndoManager* manager = allowsUndo ? undoManager() : nullptr;
    if (!manager)
        return;
    std::u16string before = text;
    NSRange selected = selection;
    manager->registerUndo([this, before, selected] {
        // Registers the present state before putting the old one back, which is what allows an
        // undone step to be redone.
        registerRestore();
        text = before;
        selection = selected;
        typingRun = false;
        changed();
    });
    manager->setActionName("Typing");
}

// Puts value in place of the selection and leaves the caret after it: "hello" with {1, 3} selected
// and "i" inserted becomes "hio" with the caret at 2.
void NSTextView::replaceSelection(const std::u16string& value, bool typing) {
    // A run of typing is undone as one step.
    if (!typing || !typingRun)
        registerRestore();
    // Typing a, b and c in a row registers once, with the text from before a. A paste or deletion
    // passes false, so it registers itself and the next typed character registers again.
    typingRun = typing;
    text.replace(selection.location, selection.length, value);
    selection = {selection.location + value.size(), 0};
    changed();
}

void NSTextView::changed() {
    // Edits and undo write the selection directly, bypassing setSelectedRange, so the anchor is
    // brought back in line here.
    anchor = selection.location;
    if (multiLine()) {
        // The frame gets its new size before the scroll, so the clip view is asked to scroll a
        // view that already has room for the edited text.
        sizeToFitText();
        scrollRangeToVisible(selection);
    }
    setNeedsDisplay(true);
    // The delegate is told last and sees the finished text, selection and frame.
    if (textDelegate)
        textDelegate->textDidChange(this);
}

void NSTextView::insertText(const std::u16string& value) {
    if (!editable)
        return;
    replaceSelection(value, true);
}

void NSTextView::deleteBackward() {
    if (!editable)
        return;
    if (selection.length == 0) {
        if (selection.location == 0)
            return;
        // A bare caret is widened over the unit before it, and replaceSelection then removes that:
        // "abc" with the caret at 2 selects {1, 1} and becomes "ac" with the caret at 1. At the
        // start of the text there is nothing to delete and no undo step is registered.
        selection = {selection.location - 1, 1};
    }
    replaceSelection(u"", false);
}

void NSTextView::deleteForward() {
    if (!editable)
        return;
    if (selection.length == 0) {
        if (selection.location >= text.size())
            return;
        // Widens the caret over the unit after it, so the caret stays in place when that unit is
        // removed.
        selection.length = 1;
    }
    replaceSelection(u"", false);
}

void NSTextView::doCommandBySelector(SEL command) {
    // The delegate is asked first, and true from it ends the command. This is how an owner can
    // give Return, Tab or Escape its own meaning.
    if (textDelegate && textDelegate->textViewDoCommandBySelector(this, command))
        return;
    if (multiLine()) {
        struct Move {
            const char* name;
            int lines;
            int step;
            bool extend;
        };
        static const Move moves[] = {
            {"moveUp:", -1, 0, false},
            {"moveDown:", 1, 0, false},
            {"moveLeft:", 0, -1, false},
            {"moveRight:", 0, 1, false},
            {"moveUpAndModifySelection:", -1, 0, true},
            {"moveDownAndModifySelection:", 1, 0, true},
            {"moveLeftAndModifySelection:", 0, -1, true},
            {"moveRightAndModifySelection:", 0, 1, true},
        };
        for (const Move& move : moves) {
            if (!NSEqualSelectors(command, move.name))
                continue;
            // A non-zero lines makes the entry a vertical move; otherwise step gives the
            // horizontal direction.
            if (move.lines)
                moveVertically(move.lines, move.extend);
            else
                moveHorizontally(move.step, move.extend);
            return;
        }
        // Tab inserts a character in multi-line views. In a single-line view the command has no
        // effect here unless the delegate handles it.
        if (NSEqualSelectors(command, "insertTab:")) {
            insertText(u"\t");
            return;
        }
        if (NSEqualSelectors(command, "moveToBeginningOfLine:") ||
            NSEqualSelectors(command, "moveToEndOfLine:")) {
            bool begin = NSEqualSelectors(command, "moveToBeginningOfLine:");
            // Line ends are searched in the text, so a wrapped paragraph counts as one line. In
            // "ab\ncd" with the caret at 4, the beginning is 3 and the end 5.
            NSUInteger at = begin ? selection.location : selection.location + selection.length;
            if (begin)
                while (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r') at--;
            else
                while (at < text.size() && text[at] != u'\n' && text[at] != u'\r') at++;
            setSelectedRange({at, 0});
            scrollRangeToVisible(selection);
            return;
        }
    }
    // Multi-line views get here for deletions and new lines, as their moves have returned above.
    // The move commands below treat the whole text as one line and rely on setSelectedRange to
    // stop at its end. A field editor inserts no line break, and unknown commands are ignored.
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

// Editing keys are sent as named commands rather than carried out here, so that the delegate gets
// its say in doCommandBySelector. An event without characters is dropped before its key code is
// looked at.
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
            // Shift extends the selection in multi-line views; in single-line ones the arrow moves
            // the caret as if Shift were not held.
            doCommandBySelector(multiLine() && (event->modifierFlags() & NSShiftKeyMask)
                                    ? "moveLeftAndModifySelection:"
                                    : "moveLeft:");
            return;
        case kVK_RightArrow:
            doCommandBySelector(multiLine() && (event->modifierFlags() & NSShiftKeyMask)
                                    ? "moveRightAndModifySelection:"
                                    : "moveRight:");
            return;
        case kVK_UpArrow:
        case kVK_DownArrow:
            if (multiLine()) {
                bool up = event->keyCode() == kVK_UpArrow;
                bool extend = (event->modifierFlags() & NSShiftKeyMask) != 0;
                doCommandBySelector(up ? (extend ? "moveUpAndModifySelection:" : "moveUp:")
                                       : (extend ? "moveDownAndModifySelection:" : "moveDown:"));
                return;
            }
            // With a single line there is no row above or below, so Up goes to the start and Down
            // to the end.
            doCommandBySelector(event->keyCode() == kVK_UpArrow ? "moveToBeginningOfLine:"
                                                                : "moveToEndOfLine:");
            return;
        case kVK_Home:
            doCommandBySelector("moveToBeginningOfLine:");
            return;
        case kVK_End:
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
    // Ends the typing run, so text typed after the focus returns is a separate undo step.
    typingRun = false;
    if (textDelegate)
        textDelegate->textDidEndEditing(this);
    return true;
}

bool NSTextView::respondsToSelector(SEL action) const {
    // Must agree with tryToPerform: the pasteboard actions are claimed and performed in multi-line
    // views alone.
    if (multiLine() && (NSEqualSelectors(action, "copy:") || NSEqualSelectors(action, "cut:") ||
                        NSEqualSelectors(action, "paste:")))
        return true;
    return NSEqualSelectors(action, "undo:") || NSEqualSelectors(action, "redo:") ||
           NSEqualSelectors(action, "selectAll:");
}

bool NSTextView::tryToPerform(SEL action, NSObject*) {
    // Without an undo manager, undo and redo fall through to the final false, which reports the
    // action as not performed.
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
    if (multiLine()) {
        if (NSEqualSelectors(action, "copy:")) {
            copy();
            return true;
        }
        if (NSEqualSelectors(action, "cut:")) {
            cut();
            return true;
        }
        if (NSEqualSelectors(action, "paste:")) {
            paste();
            return true;
        }
    }
    return false;
}

void NSTextView::drawMultiLine(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!current || !current->graphicsPort())
        return;
    CGContextObject* context = current->graphicsPort();
    cairo_t* cr = context->cairo;
    context->prepareAllPixels();
    context->touch();
    cairo_save(cr);
    // The whole bounds are repainted whatever part was asked for: background, then highlight, then
    // text, then caret, each over the one before.
    NSRect all = bounds();
    if (background)
        cairo_set_source_rgb(cr, background->redComponent(), background->greenComponent(),
                             background->blueComponent());
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, all.origin.x, all.origin.y, all.size.width, all.size.height);
    cairo_fill(cr);
    PangoLayout* layout = makeLayout(cr);
    if (selection.length) {
        int from = int(byteOffset(selection.location));
        int to = int(byteOffset(selection.location + selection.length));
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
            // Only lines that hold part of the selection (a line end in it
            // counts).
            const int lineEnd = line->start_index + line->length;
            // Take "ab\n\ncd" with bytes 3 to 5 selected. The first line ends at 2 and is skipped,
            // the empty line at 3 is kept because its length is 0, and the last starts at 4,
            // before 5, and is kept. In this do-while loop, continue still runs the condition, so
            // the iterator advances.
            if (lineEnd < from || line->start_index >= to || (lineEnd == from && line->length))
                continue;
            int top = 0, bottom = 0;
            pango_layout_iter_get_line_yrange(lines, &top, &bottom);
            int* ranges = nullptr;
            int count = 0;
            // Gives pairs of left and right edges in Pango units, more than one pair when text
            // directions mix on the line. The array belongs to the caller, hence g_free.
            pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
            for (int i = 0; i < count; i++)
                cairo_rectangle(cr, kInsetX + ranges[2 * i] / double(PANGO_SCALE),
                                kInsetY + top / double(PANGO_SCALE),
                                (ranges[2 * i + 1] - ranges[2 * i]) / double(PANGO_SCALE),
                                (bottom - top) / double(PANGO_SCALE));
            g_free(ranges);
        } while (pango_layout_iter_next_line(lines));
        pango_layout_iter_free(lines);
        // The loop adds its rectangles to one path, which is filled here in a single call.
        cairo_set_source_rgb(cr, 0.7, 0.82, 1.0);
        cairo_fill(cr);
    }
    if (foreground)
        cairo_set_source_rgb(cr, foreground->redComponent(), foreground->greenComponent(),
                             foreground->blueComponent());
    else
        cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, kInsetX, kInsetY);
    pango_cairo_show_layout(cr, layout);
    bool focused = window() && window()->firstResponder() == this;
    // The caret shows while the view has the focus and nothing is selected.
    if (focused && selection.length == 0) {
        PangoRectangle strong;
        pango_layout_get_cursor_pos(layout, int(byteOffset(selection.location)), &strong, nullptr);
        double x = std::floor(kInsetX + strong.x / double(PANGO_SCALE)) + 0.5;
        double y = kInsetY + strong.y / double(PANGO_SCALE);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + strong.height / double(PANGO_SCALE));
        cairo_stroke(cr);
    }
    g_object_unref(layout);
    cairo_restore(cr);
}

void NSTextView::drawRect(NSRect dirty) {
    if (multiLine()) {
        drawMultiLine(dirty);
        return;
    }
    NSRect all = bounds();
    // One bullet stands for each UTF-16 unit, so selection indices fit the bullets as they fit the
    // text.
    std::u16string shown = secure ? std::u16string(text.size(), u'\u2022') : text;
    // Byte offsets are taken from the string shown, not the real one: a bullet is 3 bytes in
    // UTF-8, so {2, 1} in a secure view becomes bytes {6, 3}.
    NSRange bytes{NSUInteger(byteIndex(shown, selection.location)), 0};
    bytes.length =
        NSUInteger(byteIndex(shown, selection.location + selection.length)) - bytes.location;
    bool focused = window() && window()->firstResponder() == this;
    // Without the focus, -1 hides the caret, while a selection is still highlighted.
    NSDrawTextLine(toUtf8(shown), textFont, textAlignment, all, focused ? long(bytes.location) : -1,
                   bytes);
}
