/*
 * Puts a native scrolling text view into a Cocoa window on behalf of a multi-line framework
 * control and carries out the control's text, selection, font, search and edit commands on it.
 * Keys and clicks arrive at the text view, which turns to the control first and then lets the
 * native behaviour follow. Text positions are offsets in UTF-16 units throughout. If the control
 * has no Cocoa window the constructor stops early and both view pointers stay null, which the
 * later calls test for. The two font functions also serve the single-line editor.
 */
#include "frame/mac/cocoatexteditor.h"

#include <unicode/uchar.h>

#include <cfloat>
#include <cstring>
#include <string_view>

#include "appkit/nscolor.h"
#include "appkit/nsfont.h"
#include "appkit/nsmenu.h"
#include "appkit/nsscroller.h"
#include "appkit/nsscrollview.h"
#include "appkit/nsstringobject.h"
#include "appkit/nsundomanager.h"
#include "appkit/nswindow.h"
#include "base/fbuffer.h"
#include "base/fstring.h"
#include "coretext/ctfont.h"
#include "frame/mac/cocoabasewindow.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoawindow.h"
#include "frame/mac/machelpers.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

// --- The text view -------------------------------------------------------------------

DWQLCocoa1250611512_NSTextView::DWQLCocoa1250611512_NSTextView(NSRect frame,
                                                               UPlatformControl* textEditor)
    : NSTextView(frame), _textEditor(textEditor), _undoManager(new NSUndoManager) {
    setDelegate(this);
}

// The delegate is the view itself, so it is cleared before the base class is torn down. The undo
// manager's reference from new ends here.
DWQLCocoa1250611512_NSTextView::~DWQLCocoa1250611512_NSTextView() {
    setDelegate(nullptr);
    _undoManager->release();
}

void DWQLCocoa1250611512_NSTextView::undo() {
    _undoManager->undo();
}

void DWQLCocoa1250611512_NSTextView::redo() {
    _undoManager->redo();
}

// The titles come from the undo manager, so they can name the step that would be undone or redone.
// An item with another action is enabled when the view responds to that action.
bool DWQLCocoa1250611512_NSTextView::validateMenuItem(NSMenuItem* item) {
    if (NSEqualSelectors(item->action(), "undo:")) {
        item->setTitle(_undoManager->undoMenuItemTitle());
        return _undoManager->canUndo();
    }
    if (NSEqualSelectors(item->action(), "redo:")) {
        item->setTitle(_undoManager->redoMenuItemTitle());
        return _undoManager->canRedo();
    }
    return respondsToSelector(item->action());
}

void DWQLCocoa1250611512_NSTextView::mouseDown(NSEvent* event) {
    // The control takes the focus before the click is handled, so the framework already counts it
    // as focused while the base class places the caret or tracks a selection.
    if (_textEditor && !_textEditor->hasFocus())
        _textEditor->takeFocus();
    NSTextView::mouseDown(event);
}

void DWQLCocoa1250611512_NSTextView::keyDown(NSEvent* event) {
    if (_textEditor) {
        UKeyCode key;
        makeKeyCode(key, event);
        // The view may go while it handles the key.
        retain()->autorelease();
        // A key the control takes ends here and never changes the text. One it declines goes on to
        // the base class, for which the view must still exist.
        if (_textEditor->onKeyDown(key))
            return;
    }
    NSTextView::keyDown(event);
}

// --- The editor ----------------------------------------------------------------------

namespace Kestrovan {

namespace {

// The content view of the control's window when that is a Cocoa window.
NSView* cocoaContentViewOf(UView* control) {
    CocoaWindow* cocoa = CocoaWindow::ofWindow(control ? control->getWindow() : nullptr);
    return cocoa ? cocoa->getContentView() : nullptr;
}

// Both forms are read up to their terminating zero; the narrow one is widened through String
// first. A null result from chars16 becomes an empty string, since std::u16string must not be
// built from a null pointer.
std::u16string textOf(const void* text, bool wide) {
    if (wide)
        return std::u16string(static_cast<const char16*>(text));
    String converted(static_cast<const char*>(text));
    converted.widen(0);
    const char16* chars = converted.chars16();
    return chars ? std::u16string(chars) : std::u16string();
}

bool isWordChar(char16_t c) {
    return u_isalnum(c) || c == u'_';
}

}  // namespace

CocoaTextEditor::CocoaTextEditor(UPlatformControl* control) : control(control) {
    if (!control)
        return;
    NSView* content = cocoaContentViewOf(control);
    if (!content)
        return;
    const int32 style = control->getStyle();
    const bool wrap = (style & kWrap) != 0;
    // Without kRegularScrollers the scrollers get control size 1, the small one.
    const NSUInteger scrollerSize = (style & kRegularScrollers) ? 0 : 1;
    // The control's own origin is turned into window coordinates, because the scroll view becomes
    // a child of the content view and not of the control's parent.
    Point p(0, 0);
    control->localToWindowPoint(p);
    scrollView = new NSScrollView(CGRectMake(p.h, p.v, control->getWidth(), control->getHeight()));
    scrollView->setBorderType((style & kBorder) ? NSLineBorder : NSNoBorder);
    scrollView->setHasVerticalScroller(true);
    scrollView->verticalScroller()->setControlSize(scrollerSize);
    scrollView->setHasHorizontalScroller(!wrap);
    if (NSScroller* horizontal = scrollView->horizontalScroller())
        horizontal->setControlSize(scrollerSize);
    // Lays out the scrollers now, so that the content size read below is what they leave free.
    scrollView->tile();
    scrollView->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    content->addSubview(scrollView);

    NSSize inside = scrollView->contentView()->frame().size;
    textView =
        new DWQLCocoa1250611512_NSTextView(CGRectMake(0, 0, inside.width, inside.height), control);
    NSTextContainer* container = textView->textContainer();
    // With wrapping the line width follows the view, so resizing breaks the lines anew. Without it
    // the container is made practically endless and the view grows sideways for the scroller. The
    // height is not tracked in either case, so text longer than the view still gets laid out.
    container->setWidthTracksTextView(wrap);
    container->setHeightTracksTextView(false);
    if (!wrap)
        container->setContainerSize({FLT_MAX, FLT_MAX});
    textView->setMaxSize({FLT_MAX, FLT_MAX});
    textView->setVerticallyResizable(true);
    textView->setHorizontallyResizable(!wrap);
    textView->setAutoresizingMask(wrap ? NSViewWidthSizable | NSViewHeightSizable : 0);
    // Plain text only: one font and colour apply to the whole text, which is what setFont and
    // setTextColor rely on.
    textView->setRichText(false);
    textView->setMenu(nullptr);
    textView->setAllowsUndo(true);
    scrollView->setDocumentView(textView);
    // Comes after the container and resizing settings, since they decide how far the view may
    // grow.
    textView->sizeToFitText();
}

CocoaTextEditor::~CocoaTextEditor() {
    if (textView) {
        // The focus is taken away while the view is still in its window, so the window does not
        // keep a view that is about to go as its first responder.
        if (textView->window() && textView->window()->firstResponder() == textView)
            textView->window()->makeFirstResponder(nullptr);
        // keyDown may have left the view in an autorelease pool, so it can outlive this editor;
        // with the link cleared it no longer calls the control.
        textView->setTextEditor(nullptr);
        textView->removeFromSuperview();
        textView->release();
    }
    if (scrollView) {
        scrollView->removeFromSuperview();
        scrollView->release();
    }
}

int32 CocoaTextEditor::getInterface(const FUID& iid, void** obj) {
    // Each interface is a separate base with its own address, so the cast has to name the one
    // asked for. The caller receives a reference and must drop it.
    if (iid == IPlatformControl::iid) {
        addReference();
        *obj = static_cast<IPlatformControl*>(this);
        return kResultOk;
    }
    if (iid == IPlatformTextEditorControl::iid) {
        addReference();
        *obj = static_cast<IPlatformTextEditorControl*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

void CocoaTextEditor::setTitle(const char16*) {
    // The text view has no title.
}

void CocoaTextEditor::setEnabled(bool enabled) {
    if (textView)
        textView->setEditable(enabled);
}

void CocoaTextEditor::setFrame(const URect& rect) {
    if (!scrollView)
        return;
    NSRect wanted = CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    NSRect now = scrollView->frame();
    // The scroll view is touched only when a value really differs, which spares a new layout on
    // repeated calls. Comparing as float ignores differences too small for that precision.
    if (float(now.origin.x) != float(wanted.origin.x) ||
        float(now.origin.y) != float(wanted.origin.y) ||
        float(now.size.width) != float(wanted.size.width) ||
        float(now.size.height) != float(wanted.size.height))
        scrollView->setFrame(wanted);
}

void CocoaTextEditor::invalidRect(const URect& rect) {
    if (scrollView)
        scrollView->setNeedsDisplayInRect(
            CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void CocoaTextEditor::takeFocus() {
    if (textView && textView->window())
        textView->window()->makeFirstResponder(textView);
}

void CocoaTextEditor::releaseFocus() {
    NSWindow* window = textView ? textView->window() : nullptr;
    NSView* content = window ? window->contentView() : nullptr;
    // If the content view does not accept the focus, it stays where it is.
    if (content && content->acceptsFirstResponder())
        window->makeFirstResponder(content);
}

void CocoaTextEditor::setBackgroundColor(const UColor& color) {
    if (!textView)
        return;
    NSColor* made = makeNSColor(color, 1.0f);
    textView->setBackgroundColor(made);
    // setBackgroundColor has the colour by now; this gives back the reference that came from
    // makeNSColor.
    if (made)
        made->release();
}

// The caller owns the font returned and must release it; null means that not even the plain font
// could be made. Bold and underlined together ask for the bold and italic traits.
CTFontRef createEditorFont(const UFont& font) {
    CFObject<CFStringRef> name(String(font.getName()).toCFString());
    CTFontRef plain = CTFontCreateWithName(name, CGFloat(font.getSize()), nullptr);
    if (!plain)
        return nullptr;
    const int16 style = font.getStyle();
    CTFontSymbolicTraits traits = 0;
    if (style & UFont::kBold)
        traits |= kCTFontBoldTrait;
    // Underlined text is shown italic.
    if (style & (UFont::kItalic | UFont::kUnderline))
        traits |= kCTFontItalicTrait;
    if (style & UFont::kCondense)
        traits |= kCTFontCondensedTrait;
    if (style & UFont::kExtend)
        traits |= kCTFontExpandedTrait;
    // Size 0.0 keeps the size of the plain font. If the family has no face with these traits the
    // plain font is returned instead, so a missing style does not cost the text its font.
    CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(plain, 0.0, nullptr, traits, 0x63);
    if (!styled)
        return plain;
    CFRelease(plain);
    return styled;
}

NSFont* createNSFont(CTFontRef font) {
    if (!font)
        return nullptr;
    // Family name and traits are read from the font actually made, not from the request. When
    // createEditorFont fell back to the plain face, the mask therefore does not claim a bold or
    // italic that is not there. The caller owns the result.
    CFObject<CFStringRef> family(CTFontCopyFamilyName(font));
    String familyName;
    familyName.fromCFString(family);
    const char16* chars = familyName.chars16();
    CTFontSymbolicTraits found = CTFontGetSymbolicTraits(font);
    NSUInteger mask = 0;
    if (found & kCTFontBoldTrait)
        mask |= NSBoldFontMask;
    if (found & kCTFontItalicTrait)
        mask |= NSItalicFontMask;
    if (found & kCTFontCondensedTrait)
        mask |= NSCondensedFontMask;
    if (found & kCTFontExpandedTrait)
        mask |= NSExpandedFontMask;
    return new NSFont(NSUTF8FromUTF16(chars ? chars : u""), CTFontGetSize(font), mask);
}

void CocoaTextEditor::setFont(const UFont& font) {
    if (!textView)
        return;
    CFObject<CTFontRef> made(createEditorFont(font));
    NSFont* shown = createNSFont(made);
    // Without a font the colour is left alone too, so the old look stays whole.
    if (!shown)
        return;
    textView->setFont(shown);
    shown->release();
    // Another font changes line heights and widths, so the view is fitted to its text again.
    textView->sizeToFitText();
    NSColor* colour = makeNSColor(font.getColor(), 1.0f);
    textView->setTextColor(colour);
    if (colour)
        colour->release();
}

int32 CocoaTextEditor::getTextLength() {
    // Counts UTF-16 units: a character outside the basic plane counts as two.
    return textView ? int32(textView->string().size()) : 0;
}

void CocoaTextEditor::setText(const void* text, bool wide) {
    // A null text is ignored and does not empty the view; an empty string does.
    if (!textView || !text)
        return;
    textView->setString(textOf(text, wide));
}

// The text is added to what out already holds. In the narrow form the bytes go in without a
// terminating zero, and an empty text adds nothing.
void CocoaTextEditor::getText(Buffer& out, bool wide) {
    if (!textView)
        return;
    String text(textView->string().c_str());
    if (wide) {
        out.appendString(text);
        return;
    }
    text.narrow(0);
    const char* bytes = text.chars8();
    if (bytes && *bytes)
        out.appendBytes(bytes, uint32(std::strlen(bytes)));
}

void CocoaTextEditor::setSelection(int32 start, int32 end) {
    // A range that is negative, reversed or past the end is ignored as a whole, not clipped. Equal
    // ends are allowed and set the caret.
    if (!textView || start < 0 || start > end || end > getTextLength())
        return;
    textView->setSelectedRange(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
    textView->scrollRangeToVisible(textView->selectedRange());
}

bool CocoaTextEditor::getSelection(int32& start, int32& end) {
    // Without a view the answer is still true, with both ends 0.
    NSRange range = textView ? textView->selectedRange() : NSMakeRange(0, 0);
    start = int32(range.location);
    end = int32(range.location + range.length);
    return true;
}

bool CocoaTextEditor::getSelectedText(Buffer& out) {
    if (!textView)
        return true;
    NSRange range = textView->selectedRange();
    std::u16string selected = textView->string().substr(range.location, range.length);
    // Unlike getText this has no narrow form: the units are copied as they are, so three selected
    // units add 6 bytes, with no terminator.
    if (!selected.empty())
        out.appendBytes(selected.data(), uint32(selected.size() * sizeof(char16)));
    return true;
}

void CocoaTextEditor::setCaret(int32 position) {
    if (!textView || position < 0 || position > getTextLength())
        return;
    textView->setSelectedRange(NSMakeRange(NSUInteger(position), 0));
    textView->scrollRangeToVisible(textView->selectedRange());
}

int32 CocoaTextEditor::getCaret() {
    // With a selection this is its beginning, not its end.
    return textView ? int32(textView->selectedRange().location) : 0;
}

bool CocoaTextEditor::find(const char16* text, int32 options, int32 from) {
    if (!textView || !text || !*text)
        return false;
    const std::u16string& all = textView->string();
    const std::u16string what(text);
    const NSUInteger length = all.size();
    NSUInteger start;
    if (from < 0) {
        // A negative from means after the current selection. As a match gets selected below,
        // repeated calls step from one match to the next.
        NSRange selected = textView->selectedRange();
        start = selected.location + selected.length;
    } else {
        start = NSUInteger(from);
    }
    // A start past the end becomes the end; the first pass then finds nothing and the wrapped one
    // does the work.
    start = std::min(start, length);
    const NSUInteger mode =
        (options & kMatchCase) ? NSUInteger(0) : NSUInteger(NSCaseInsensitiveSearch);
    // The first match within [begin, end) that stands as a whole word when
    // that is asked for.
    auto search = [&](NSUInteger begin, NSUInteger end) -> NSRange {
        while (begin < end) {
            NSRange found = NSStringRangeOfString(all, what, mode, {begin, end - begin});
            if (found.location == NSNotFound)
                return found;
            NSUInteger after = found.location + found.length;
            // The neighbours are looked up in the whole text, not just the searched range, so a
            // word cut by the range's edge is not taken for whole. For "cat" in "category cat",
            // the match at 0 fails because of the "e" at 3; the next pass from 1 finds 9, which
            // ends with the text.
            bool whole = !(options & kWholeWord) ||
                         ((found.location == 0 || !isWordChar(all[found.location - 1])) &&
                          (after >= length || !isWordChar(all[after])));
            if (whole)
                return found;
            // Moves on by one unit and not by the match length, so overlapping candidates are
            // tried as well.
            begin = found.location + 1;
        }
        return {NSNotFound, 0};
    };
    // The second pass ends at start plus the length of what, less 1, which admits matches that
    // begin before start. With "abc" in "xabc" and start 2, this pass sees only "bc"; the next
    // covers 0 to 4 and finds 1.
    NSRange found = search(start, length);
    // Wrapping: a match may begin before the start and reach past it.
    if (found.location == NSNotFound && start > 0)
        found = search(0, std::min(length, start + what.size() - 1));
    if (found.location == NSNotFound)
        return false;
    setSelection(int32(found.location), int32(found.location + found.length));
    return true;
}

// The result tells whether the name is known, not whether anything happened: a known command gives
// true even without a text view. Names must match exactly, including case.
bool CocoaTextEditor::doCommand(const char* name) {
    if (!name)
        return false;
    const std::string_view command(name);
    if (command == "Select All") {
        // Set directly and not through setSelection, so the view does not scroll to the end of the
        // text.
        if (textView)
            textView->setSelectedRange(NSMakeRange(0, textView->string().size()));
        return true;
    }
    // The edit commands run in the text view, as its menu actions would.
    static const char* const actions[][2] = {{"Undo", "undo:"},
                                             {"Redo", "redo:"},
                                             {"Cut", "cut:"},
                                             {"Copy", "copy:"},
                                             {"Paste", "paste:"}};
    for (const auto& action : actions) {
        if (command != action[0])
            continue;
        // Going by the selector lets Undo and Redo reach the view's own undo manager.
        if (textView)
            textView->tryToPerform(action[1], textView);
        return true;
    }
    return false;
}

}  // namespace Kestrovan
