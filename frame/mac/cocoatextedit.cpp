/*
 * Lays a native text field over a framework text control while it is edited, and passes text,
 * selection and keys between the two. The factory at the end picks the Carbon or the Cocoa editor;
 * the Cocoa one builds, places, fills and focuses its field in the constructor and moves the focus
 * on in the destructor. Typing goes through the window's field editor, where the control sees a
 * key first and a restarted timer later compares the text with the last one reported. An editor
 * may end up without a field, so its text and selection calls test for one.
 */
#include "frame/mac/cocoatextedit.h"

#include <string>

#include "appkit/nsfont.h"
#include "appkit/nsmenu.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsstringobject.h"
#include "appkit/nsundomanager.h"
#include "appkit/nswindow.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/carbon/carbontextedit.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoabasewindow.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoatexteditor.h"
#include "gui/graphics/udrawdevice.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using Kestrovan::ITextEditOwner;
using Kestrovan::String;
using Kestrovan::UKeyCode;
using Kestrovan::UView;

namespace {

std::u16string wideText(const String& text) {
    return Kestrovan::toNSString(text)->characters();
}

// The reference is counted on the control's view. A null control or one without a view is passed
// over, so an unbound editor needs no test by the caller. A hold with add must be matched by one
// without it before the pointer changes, or the view leaks.
void hold(ITextEditOwner* control, bool add) {
    UView* view = control ? control->getTextEditView() : nullptr;
    if (!view)
        return;
    if (add)
        view->addReference();
    else
        view->dropReference();
}

// Keeps the edits' makers registered while the platform layer is loaded.
const bool registered = [] {
    // Runs during static initialization, so no explicit call is needed; the returned bool merely
    // gives the lambda a variable to initialize.
    Kestrovan::setNativeTextEditMaker(Kestrovan::createCocoaTextEdit);
    return true;
}();

}  // namespace

// --- The text field -------------------------------------------------------------------------

DWQLCocoa1250611512_TextField::DWQLCocoa1250611512_TextField(NSRect frame, ITextEditOwner* control)
    : NSTextField(frame), control(control) {
    setDelegate(this);
}

bool DWQLCocoa1250611512_TextField::controlTextViewDoCommandBySelector(NSTextField*, NSTextView*,
                                                                       SEL command) {
    // False leaves the command to Cocoa. A Return that the control declines, or that finds no
    // view, therefore still gets Cocoa's own handling.
    if (!NSEqualSelectors(command, "insertNewline:"))
        return false;
    UView* view = control ? control->getTextEditView() : nullptr;
    return view && view->onKeyDown(UKeyCode(0, 4, 0));
}

// --- The field editor ------------------------------------------------------------------------

DWQLCocoa1250611512_TextField_FieldEditor::DWQLCocoa1250611512_TextField_FieldEditor(
    ITextEditOwner* control)
    : undo(new NSUndoManager) {
    // control is still null from its member initializer, so this first binding has no old
    // reference to drop.
    setTextEdit(control);
    setAllowsUndo(true);
}

DWQLCocoa1250611512_TextField_FieldEditor::~DWQLCocoa1250611512_TextField_FieldEditor() {
    hold(control, false);
    control = nullptr;
    // The timer's lambda holds a bare this pointer, so a pending report must be cancelled before
    // the object goes.
    forgetTimer();
    undo->release();
}

void DWQLCocoa1250611512_TextField_FieldEditor::setTextEdit(ITextEditOwner* value) {
    // The old view is let go while control still points to it. Taking the new control's text as
    // oldText keeps the switch itself from being reported as a change.
    hold(control, false);
    control = value;
    if (control) {
        control->getTextEditText(oldText);
        hold(control, true);
    }
    forgetTimer();
}

void DWQLCocoa1250611512_TextField_FieldEditor::forgetTimer() {
    if (!textChangedTimer)
        return;
    // Invalidating takes the timer off the run loop in all its modes; the release gives back the
    // reference taken in keyDown. With the pointer nulled, a second call does nothing.
    textChangedTimer->invalidate();
    textChangedTimer->release();
    textChangedTimer = nullptr;
}

void DWQLCocoa1250611512_TextField_FieldEditor::keyDown(NSEvent* event) {
    if (control) {
        UKeyCode key;
        Kestrovan::makeKeyCode(key, event);
        UView* view = control->getTextEditView();
        if (view && view->onKeyDown(key))
            return;  // the control took it: the text does not see it
    }
    NSTextView::keyDown(event);
    if (!control)
        return;
    // Each key that reaches the text cancels the running wait and starts a new one: keys at 0.0,
    // 0.2 and 0.4 s give one report at about 0.7 s.
    forgetTimer();
    textChangedTimer = NSTimer::scheduledTimerWithTimeInterval(
        0.3, false, [this](NSTimer*) { postTextChanged(); });
    // The editor's own reference keeps the pointer valid after the run loop drops the fired timer,
    // until forgetTimer releases it.
    textChangedTimer->retain();
    // Also while a modal dialog runs or the mouse is tracked.
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->addTimer(textChangedTimer, NSModalPanelRunLoopMode);
    loop->addTimer(textChangedTimer, NSEventTrackingRunLoopMode);
}

void DWQLCocoa1250611512_TextField_FieldEditor::postTextChanged() {
    if (control) {
        String now;
        control->getTextEditText(now);
        // -1 means the texts are equal, so an arrow key, or a letter typed and deleted within the
        // wait, is not reported.
        if (now.findMismatch(oldText) != -1) {
            // Stored before the call, so a check made while the control handles the change already
            // compares with the new text.
            oldText = now;
            control->onTextChanged();
        }
    }
    forgetTimer();
}

// Undo and redo follow the editor's own undo manager, which also supplies the item's title. Other
// items are enabled when the editor responds to their action.
bool DWQLCocoa1250611512_TextField_FieldEditor::validateMenuItem(NSMenuItem* item) {
    if (NSEqualSelectors(item->action(), "undo:")) {
        item->setTitle(undo->undoMenuItemTitle());
        return undo->canUndo();
    }
    if (NSEqualSelectors(item->action(), "redo:")) {
        item->setTitle(undo->redoMenuItemTitle());
        return undo->canRedo();
    }
    return respondsToSelector(item->action());
}

// --- The edit -----------------------------------------------------------------------------------

namespace Kestrovan {

CocoaTextEdit::CocoaTextEdit(ITextEditOwner* owner) : owner(owner) {
    // Walks from the control to its view, window and platform window. A missing link, or a
    // platform window of another class, ends the constructor with textField null.
    UView* view = owner ? owner->getTextEditView() : nullptr;
    UWindow* window = view ? view->getWindow() : nullptr;
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return;
    object->dropReference();  // the window holds it
    if (!object->isOfClass("CocoaBaseWindow", true))
        return;
    auto* base = static_cast<CocoaBaseWindow*>(object);
    NSView* content = base->getContentView();
    if (!content)
        return;
    AutoreleasePool pool;
    URect visible;
    view->getVisibleRect(visible);
    int32 w = visible.getWidth(), h = visible.getHeight();
    Point corner(0, 0);
    view->localToWindowPoint(corner);
    int32 top = corner.v, bottom = corner.v + h;
    UTextMetrics metrics;
    measureFontMetrics(owner->getTextEditFont(), metrics);
    // The least height is ascent plus descent plus 5. A control 14 high at v 100 with a font
    // height of 13 needs 18, so top moves from 100 to 96 while bottom stays 114.
    int32 fontHeight = metrics.ascent + metrics.descent;
    // A font taller than the area: the field grows upwards, its bottom kept.
    if (fontHeight + 5 > bottom - top)
        top = bottom - (fontHeight + 5);
    NSRect frame = CGRectMake(corner.h - 1, top, w + 2, bottom - top);
    if (owner->getTextEditStyle() & 0x40000)
        textField = new NSSecureTextField(frame);
    else
        textField = new DWQLCocoa1250611512_TextField(frame, owner);
    textField->setAllowsEditingTextAttributes(false);
    textField->cell()->setScrollable(true);
    content->addSubview(textField);
    applyFont();
    String shown;
    owner->getTextEditText(shown);
    setText(wideText(shown).c_str());
    if (NSWindow* native = static_cast<NSWindow*>(platform->getNativeWindow()))
        native->makeKeyAndOrderFront();
    // Done last, when the field has its text and its window is key: selectText starts editing with
    // the whole text selected, so the first character typed replaces it.
    textField->performClick(nullptr);
    textField->selectText(nullptr);
}

CocoaTextEdit::~CocoaTextEdit() {
    if (!textField)
        return;
    AutoreleasePool pool;
    // The focus moves on while the field is still in the window; the content view takes it when
    // there is no next responder.
    if (NSWindow* window = textField->window()) {
        NSResponder* next = textField->nextResponder();
        window->makeFirstResponder(next ? next : window->contentView());
    }
    textField->removeFromSuperview();
    textField->release();
    textField = nullptr;
}

void CocoaTextEdit::applyFont() {
    // The font's family at its size with the traits of its style (underlined
    // text shows italic), as the multi-line editor makes it.
    CFObject<CTFontRef> made(createEditorFont(owner->getTextEditFont()));
    // If no font can be made the field keeps the one it has, but the alignment below is still set.
    if (NSFont* native = createNSFont(made)) {
        textField->setFont(native);
        native->release();
    }
    int32 alignment = owner->getTextEditAlignment();
    textField->setAlignment(alignment == 1   ? NSLeftTextAlignment
                            : alignment == 2 ? NSRightTextAlignment
                                             : NSCenterTextAlignment);
}

int32 CocoaTextEdit::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformTextEdit::iid) {
        addReference();
        *obj = static_cast<IPlatformTextEdit*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

void CocoaTextEdit::setText(const char16* text) {
    if (textField && text)
        textField->setStringValue(text);
}

// Without a field, text stays as the caller passed it.
void CocoaTextEdit::getText(String& text) {
    if (!textField)
        return;
    std::u16string value = textField->stringValue();
    text = String(value.c_str(), int32(value.size()));
}

void CocoaTextEdit::setSelection(int32 start, int32 end) {
    // There is a current editor only while the field is being edited; at other times the call is
    // ignored, as is a range that is reversed or runs past the text. Offsets 2 to 5 become
    // location 2, length 3.
    NSTextView* editor = textField ? textField->currentEditor() : nullptr;
    if (!editor || start < 0 || start > end || size_t(end) > editor->string().size())
        return;
    editor->setSelectedRange(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
}

bool CocoaTextEdit::getSelection(int32& start, int32& end) {
    NSTextView* editor = textField ? textField->currentEditor() : nullptr;
    // start and end are left untouched here, so they count only after a true result.
    if (!editor)
        return false;
    NSRange range = editor->selectedRange();
    start = int32(range.location);
    end = int32(range.location + range.length);
    return true;
}

void CocoaTextEdit::redraw() {
    NSSend(textField, &NSView::setNeedsDisplay, true);
}

IPlatformTextEdit* createCocoaTextEdit(ITextEditOwner* owner, const Rect& textRect) {
    if (!owner)
        return nullptr;
    // A control of a Carbon window gets the Carbon field.
    UView* view = owner->getTextEditView();
    if (view && CarbonWindow::ofWindow(view->getWindow()))
        return createCarbonTextEdit(owner, textRect);
    // textRect served only the Carbon branch; this editor takes its place from the control's view.
    // The caller gets the reference from new.
    return new CocoaTextEdit(owner);
}

}  // namespace Kestrovan
