/*
 * Makes the text display editable by laying a platform text editor over the field while it is
 * being edited. startEditing creates the editor, and as long as it exists it is the source of the
 * text: getText and setText go to it, and setValue is refused. endEditing takes the typed text,
 * drops the editor and passes the text to commitText, which writes it to the value inside an edit
 * bracket if the value asks for one. Focus changes, moves and keys all lead to these two methods.
 * The password variant differs only in the secure style bit and the masked screen text.
 */
#include "gui/controls/utextedit.h"

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/ufocusnavigator.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr uint8 kTabKey = 2;
constexpr uint8 kReturnKey = 4;
constexpr uint8 kEscapeKey = 6;
constexpr uint8 kUpKey = 12;
constexpr uint8 kDownKey = 14;
constexpr uint8 kPageUpKey = 15;
constexpr uint8 kPageDownKey = 16;
constexpr uint8 kEnterKey = 19;
// Tested against the style of the window, not that of the field.
constexpr uint32 kDefaultKeyToDialog = 0x80000000u;
constexpr int32 kNormalFormC = 0;

// The value's notification and enabled state, switched off for a scope and
// put back as they were.
class QuietValue {
public:
    explicit QuietValue(UValue* value)
        : value(value),
          wasEnabled(value->isEnabled()),
          wasNotifying(!(value->getFlags() & UValue::kNotificationOff)) {
        // The reference keeps the value alive until the destructor has restored it, even if the
        // control lets go of it meanwhile.
        value->addReference();
        value->enableNotification(false);
        value->setEnabled(false);
    }
    ~QuietValue() {
        // Notification was switched off first and comes back last, so the enabled state changes
        // only while the value is quiet.
        value->setEnabled(wasEnabled);
        value->enableNotification(wasNotifying);
        value->dropReference();
    }
    QuietValue(const QuietValue&) = delete;
    QuietValue& operator=(const QuietValue&) = delete;

private:
    UValue* value;
    bool wasEnabled;
    bool wasNotifying;
};

}  // namespace

// --- UTextEdit ----------------------------------------------------------------------

UTextEdit::UTextEdit(const URect& frame, int32 style, UValue* value, const char16* title,
                     int32 displayWidth)
    : UTextDisplay(frame, style, value, title, displayWidth) {
    // A double-click field does not ask for the focus, so it opens by mouse and not in passing
    // through the fields.
    setWantsFocus(!(style & kDoubleClick));
    if (!(style & kSizeDisplay))
        sizeToFit(0, 0);
}

UTextEdit::UTextEdit() : UTextDisplay() {}

UTextEdit::UTextEdit(const UTextEdit& source, ControlCopyTag tag) : UTextDisplay(source, tag) {}

UTextEdit::~UTextEdit() {
    if (editor) {
        IPlatformTextEdit* going = editor;
        // The member is cleared before the release, so a call coming back from the departing
        // editor finds none. Text still in the editor is not committed.
        editor = nullptr;
        going->dropReference();
    }
}

CmObject* UTextEdit::clone() const {
    return new UTextEdit(*this, ControlCopyTag());
}

void UTextEdit::setStyle(int32 newStyle) {
    style = newStyle;
    // The wish for focus depends on a style bit and has to follow it; the layout is not
    // recomputed.
    setWantsFocus(!(style & kDoubleClick));
}

void UTextEdit::setValue(UValue* newValue) {
    // The running edit has to be committed to the value it was opened for.
    if (editor)
        return;
    UControl::setValue(newValue);
}

void UTextEdit::getTypedText(String& text) {
    text = String(u"");
    if (!editor)
        return;
    editor->getText(text);
    // Wide and composed form makes the typed text comparable: a letter typed as base plus accent
    // counts as equal to the single composed character.
    text.widen(0);
    text.normalizeUnicode(kNormalFormC);
}

void UTextEdit::getText(String& text) {
    if (editor)
        getTypedText(text);
    else
        UTextDisplay::getText(text);
}

// Unlike the base class this always reports true. With an open editor only the editor changes, and
// the value follows at the commit; null counts as empty text.
bool UTextEdit::setText(const char16* text) {
    if (editor) {
        editor->setText(text ? text : u"");
        return true;
    }
    commitText(text ? text : u"");
    return true;
}

void UTextEdit::commitText(const char16* text) {
    // A disabled value drops the text silently. The Escape key relies on this to keep a late
    // commit away from the value.
    if (!value || !value->isEnabled())
        return;
    // Read once, so that beginEdit and endEdit stay paired even if fromString changes the value's
    // answer.
    const bool bracketed = value->isEditBracketed();
    if (bracketed)
        value->beginEdit();
    value->fromString(text);
    if (bracketed)
        value->endEdit(true);
}

const UFont& UTextEdit::getTextEditFont() {
    return getTextFont();
}

int32 UTextEdit::getTextEditAlignment() {
    if (justification & kLeft)
        return 1;
    if (justification & kRight)
        return 2;
    return 0;
}

void UTextEdit::getTextEditText(String& text) {
    getText(text);
}

void UTextEdit::onTextChanged() {
    // In immediate mode each change goes straight to the value, without the edit bracket of
    // commitText.
    if (!editor || !(style & kImmediate) || !value)
        return;
    // The typed text itself, never the mask a password display shows.
    String typed;
    getTypedText(typed);
    value->fromString(typed.chars16());
}

void UTextEdit::drawContent(const URect& region) {
    UTextDisplay::drawContent(region);
    // The field has just been painted over the editor's area, so the editor has to draw itself
    // again.
    if (editor)
        editor->redraw();
}

bool UTextEdit::redrawRect(const URect& rect) {
    if (!editor)
        return UView::redrawRect(rect);
    String current;
    value->toString(current);
    // In immediate mode the value often changes because of the typing itself. When both texts
    // agree, the editor is left alone instead of having its text set again.
    if (style & kImmediate) {
        String typed;
        getTypedText(typed);
        if (typed.compareFrom(0, current) == 0)
            return true;
    }
    editor->setText(current.chars16());
    return true;
}

int32 UTextEdit::handleMessage(FMessage& message) {
    // Goes directly to UControl, past UTextDisplay, which would refuse the wheel.
    if (message.isMessage("Wheel"))
        return UControl::handleMessage(message);
    // Brings the value up to date with the typed text while the editor stays open. It is answered
    // with 1 even when no edit is running.
    if (message.isMessage("SyncValue")) {
        if (editor && value) {
            String typed;
            getTypedText(typed);
            value->fromString(typed.chars16());
        }
        return 1;
    }
    if (editor) {
        if (message.isMessage("MenuCanSelect")) {
            const int64 tag = message.getInt("Tag");
            // During an edit the tags 8 to 15 are claimed as selectable; others, such as 7, go on
            // to the base class.
            if (tag >= 8 && tag <= 15)
                return 1;
        } else if (message.isMessage("MenuSelect")) {
            // The editor performs the edit command itself.
            (void)message.getInt("Tag");
            return 1;
        }
    }
    return UControl::handleMessage(message);
}

bool UTextEdit::onMouseDown(const Point&) {
    if (style & kDoubleClick) {
        UController* controller = UController::peekInstance();
        if (!controller || !controller->isDoubleClick())
            return false;
    }
    if (style & kNoFocusRightClick) {
        UController* controller = UController::peekInstance();
        if (controller && controller->getMouseButtons() == 4)
            return false;
    }
    if (editor)
        return true;
    // The field can have the focus without an editor, and then no focus change would come to open
    // one.
    if (hasFocus()) {
        startEditing();
    } else {
        takeFocus();
        // Taking the focus opens the edit through onFocus; where the focus
        // changed hands without telling the view, open it here.
        if (!editor && hasFocus())
            startEditing();
    }
    return true;
}

void UTextEdit::onFocus() {
    if (!editor)
        startEditing();
}

void UTextEdit::onLooseFocus() {
    endEditing(true, kNoReason);
}

void UTextEdit::onMoved() {
    // The editor was placed in window coordinates by startEditing and would stay behind, so the
    // edit is committed and closed.
    if (editor)
        endEditing(true, kNoReason);
    UView::onMoved();
}

void UTextEdit::removed(UView* parent) {
    // Leaving the parent discards the typed text.
    if (editor)
        endEditing(false, kNoReason);
    UView::removed(parent);
}

void UTextEdit::startEditing() {
    if (editor || !getWindow())
        return;
    Point origin(0, 0);
    localToWindowPoint(origin);
    URect rect(origin.h, origin.v, origin.h + getWidth(), origin.v + getHeight());
    const int32 margin = getTextMargin();
    // The same margin that drawText uses is taken off on both sides.
    rect.left += margin;
    rect.right -= margin;

    UTextMetrics metrics;
    measureFontMetrics(font, metrics);
    const int32 lineHeight = metrics.height > 0 ? metrics.height : metrics.ascent + metrics.descent;
    if (justification & kTop) {
        // The line stays at the top.
    } else if (justification & kBottom) {
        rect.top = rect.bottom - lineHeight;
    } else {
        // Centres one line: in a field from 10 to 30 with a line height of 14, the top moves by
        // (20 - 14) / 2 = 3, giving 13 to 27.
        rect.top += (rect.getHeight() - lineHeight) / 2;
    }
    rect.bottom = rect.top + lineHeight;

    editor = createNativeTextEdit(this, rect);
    // If the platform supplies no editor, the field simply stays in its display state.
    if (!editor)
        return;
    String shown;
    getShownText(shown);
    shown.widen(0);
    editor->setText(shown.chars16());
    // Everything is selected, so the first typed character replaces the old text.
    editor->setSelection(0, shown.length());
    UDesktop::instance()->setTemporaryFocusView(this);
    invalidate();
}

void UTextEdit::endEditing(bool take, int32 reason) {
    UDesktop* desktop = UDesktop::instance();
    if (desktop->getTemporaryFocusView() == this)
        desktop->setTemporaryFocusView(nullptr);
    const bool wasEditing = editor != nullptr;
    bool apply = false;
    String typed;
    // The text must be read before the editor is dropped. Unchanged text is committed with
    // kAlwaysNotify, or when a reason such as Return is given outside immediate mode; otherwise
    // only a difference counts. Leaving a field that still reads "12" commits nothing, pressing
    // Return there does.
    if (take && editor) {
        getTypedText(typed);
        if ((style & kAlwaysNotify) || (!(style & kImmediate) && reason != kNoReason)) {
            apply = true;
        } else {
            String shown;
            getShownText(shown);
            apply = typed.compareFrom(0, shown) != 0;
        }
    }
    if (editor) {
        IPlatformTextEdit* going = editor;
        // The editor has to be gone before commitText, because getText and redrawRect would
        // otherwise still turn to it when the value reports its change.
        editor = nullptr;
        going->dropReference();
    }
    if (apply) {
        // The reason is valid only during the commit, for whoever is told of the change.
        commitReason = reason;
        commitText(typed.chars16());
        commitReason = kNoReason;
    }
    if (wasEditing) {
        signalChange(UValue::kChanged);
        invalidate();
    }
}

void UTextEdit::moveFocusOn() {
    UWindow* window = getWindow();
    if (!window)
        return;
    if (!(window->getStyle() & UWindow::kFocusNavigation) || (style & kNoNavigation)) {
        // The window keeps no focus view, and the desktop follows (unless
        // its focus changes are suspended): the field loses the focus.
        window->setFocusView(nullptr);
        UDesktop::instance()->updateFocus(window);
        return;
    }
    // Focus changes run foreign code that may release this view, hence the extra reference.
    addReference();
    UView* ancestor = nullptr;
    // Outside modal dialogs the nearest ancestor that can take the focus gets it; the window
    // itself is not considered.
    if (window->getWindowType() != UWindow::kModalDialog)
        for (UView* up = getParent(); up && up != window; up = up->getParent())
            if (up->canTakeFocus()) {
                ancestor = up;
                break;
            }
    if (ancestor) {
        ancestor->takeFocus();
    } else {
        // The field withdraws as a candidate while the focus advances, so it cannot be chosen
        // again itself. Afterwards the wish is set from the style.
        setWantsFocus(false);
        UFocusTraversal::advanceFocus(true, false, UFocusTraversal::kTreeOrder);
        setWantsFocus(!(style & kDoubleClick));
    }
    dropReference();
}

bool UTextEdit::onKeyDown(const UKeyCode& key) {
    switch (key.virtualKey) {
        case kTabKey:
        case kPageUpKey:
        case kPageDownKey: {
            // The copy and the reference keep key and view usable while the focus handlers run.
            const UKeyCode copy(key);
            addReference();
            const bool handled = UFocusTraversal::handleFocusKey(copy);
            // The focus went elsewhere: that commits as losing it does.
            if (editor && !hasFocus())
                onLooseFocus();
            dropReference();
            return handled;
        }
        case kReturnKey:
        case kEnterKey: {
            addReference();
            // The commit comes first, so the dialog, the closing window or the next field already
            // finds the new value.
            endEditing(true, kCommitByReturn);
            UWindow* window = getWindow();
            if (window && window->isOfClass("UModalDialog", true) &&
                (window->getStyle() & kDefaultKeyToDialog)) {
                window->onKeyDown(key);
            } else if (window && (style & kCloseWindow)) {
                window->closeWindow();
            } else {
                moveFocusOn();
            }
            dropReference();
            return true;
        }
        case kEscapeKey: {
            // Without a value there is nothing to cancel, but the key still counts as used.
            if (!value)
                return true;
            addReference();
            {
                // The focus moves while the value is quiet; afterwards its
                // state is what it was before.
                QuietValue quiet(value);
                // The edit closes without taking the text. The value is disabled as well, so a
                // commit set off by the focus change has no effect.
                endEditing(false, kNoReason);
                moveFocusOn();
            }
            // Closing waits until the scope above has ended and the value has its old state back.
            if (style & kCloseWindow)
                if (UWindow* window = getWindow())
                    window->closeWindow();
            dropReference();
            return true;
        }
        case kUpKey:
        case kDownKey: {
            const int32 kind = value ? value->getKindCode() : 0;
            // Only numeric and list values can be stepped; for other kinds the parent gets the
            // key.
            if (kind == int32(UValue::kNumericKind) || kind == int32(UValue::kListKind)) {
                if (key.virtualKey == kUpKey)
                    value->increment();
                else
                    value->decrement();
                return true;
            }
            UView* up = getParent();
            return up ? up->onKeyDown(key) : false;
        }
        default:
            return false;
    }
}

// --- UPasswordDisplay ------------------------------------------------------------------

UPasswordDisplay::UPasswordDisplay(const URect& frame, int32 style, UValue* value,
                                   const char16* title, int32 displayWidth)
    : UTextEdit(frame, style | kSecure, value, title, displayWidth) {}

UPasswordDisplay::UPasswordDisplay() : UTextEdit() {
    // The other constructor passes the bit to its base; here it has to be added afterwards.
    style |= kSecure;
}

CmObject* UPasswordDisplay::clone() const {
    return new UPasswordDisplay(*this, ControlCopyTag());
}

// Only what is shown is masked: getText still gives the real text. "abc" appears as "***", and
// during an edit the typed text is counted.
void UPasswordDisplay::getScreenText(String& text) {
    getText(text);
    text.widen(0);
    const int32 length = text.length();
    text = String(u"");
    text.appendChar16(u'*', length);
}

UPasswordDisplay* UPasswordDisplay::create(const URect& frame, UValue* value, const char16* title,
                                           int32 displayWidth) {
    return new UPasswordDisplay(frame, 0, value, title, displayWidth);
}

}  // namespace Kestrovan
