/*
 * Edits one text in a native editor inside a modal dialog. Text and font wait in members until
 * attached puts them into the editor; while the dialog is open, setText and setFont write through
 * to it and getText reads back from it. A button's value arrives in objectUpdated, which lets the
 * editor store its text, records OK and closes. A static initializer also installs the function
 * that runs this dialog for text views.
 */
#include "gui/app/utexteditordialog.h"

#include <climits>

#include "base/fbuffer.h"
#include "gui/controls/iplatformtexteditorcontrol.h"
#include "gui/controls/utexteditorview.h"
#include "gui/controls/utextview.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

UTextEditorDialog::UTextEditorDialog(const URect& frame, const char16* title, int32 style)
    : UModalDialog(frame, 0x1001, title), text(u"") {
    UScheme* scheme = getScheme();
    const int32 margin = scheme ? scheme->getMetric(0) : 8;
    const int32 buttonHeight = scheme ? scheme->getMetric(1) : 20;
    URect inside(0, 0, frame.getWidth(), frame.getHeight());
    // With a margin of 8, a 300 x 200 frame gives an editor of 284 x 184 at (8, 8).
    inside.inset(margin);
    editor = new UTextEditorView(inside, style | UTextEditorView::kBorder);
    editor->setAttachFlags(kAttachAll);
    addView(editor);
    // The extra height is a button row with a margin above and below it: 20 + 2 * 8 = 36 with the
    // fallback values.
    sizeToFit(margin, buttonHeight + 2 * margin);
    addStandardButtons(1, -1);
    setSizeLimits(URect(kMinWidth, kMinHeight, INT_MAX, INT_MAX));
}

CmObject* UTextEditorDialog::clone() const {
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UTextEditorDialog(frame, getTitle(), editor ? editor->getStyle() : 0);
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    copy->font = font;
    // This is the text last set or taken, not what is being typed in an open editor. `canceled` is
    // not copied and starts at 1.
    copy->text = text;
    return copy;
}

void UTextEditorDialog::setText(const char16* newText) {
    text = String(newText ? newText : u"");
    if (isOpen() && editor)
        editor->setNativeText(text.chars16(), true);
}

const char16* UTextEditorDialog::getText() {
    if (isOpen() && editor && editor->getTextEditor()) {
        Buffer taken;
        editor->getTextEditor()->getText(taken, true);
        // The String is built from a bare pointer and reads up to a zero, so one is appended.
        taken.appendChar16(0);
        text = String(reinterpret_cast<const char16*>(taken.getData()));
    }
    // The answer points into the member and is good only until the text changes again.
    text.widen(0);
    return text.chars16();
}

void UTextEditorDialog::setFont(const UFont& newFont) {
    font = newFont;
    if (isOpen() && editor)
        editor->setFont(font);
}

void UTextEditorDialog::attached(UView* parent) {
    UModalDialog::attached(parent);
    if (!editor)
        return;
    editor->setFont(font);
    // The flag tells the editor whether it gets 16 bit or 8 bit characters, so it has to match the
    // pointer passed.
    if (text.isWideText())
        editor->setNativeText(text.chars16() ? text.chars16() : u"", true);
    else
        editor->setNativeText(text.chars8() ? text.chars8() : "", false);
    editor->takeFocus();
}

void UTextEditorDialog::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass("UValue", true)) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    const int32 tag = static_cast<UValue*>(changed)->getTag();
    if (tag != 1 && tag != -1)
        return;
    // Must come before closeWindow, while the editor can still hand its native text to the value.
    if (editor)
        editor->onLooseFocus();
    if (tag == 1)
        canceled = 0;
    closeWindow();
}

namespace {

// Interactive text views edit their text in this dialog.
const bool registered = [] {
    UTextViewServices::editText = [](UView*, const URect& rect, const char16* title,
                                     const UFont& font, String& text) -> bool {
        // OK stores the text into the editor's buffer (sync on focus loss).
        auto* dialog = new UTextEditorDialog(
            rect, title, UTextEditorView::kWordWrap | UTextEditorView::kSyncOnFocus);
        dialog->setFont(font);
        String wide(text);
        wide.widen(0);
        dialog->setText(wide.chars16());
        // A modal run holds a reference of its own only over a platform
        // window; closing drops one. The dialog stays until its text is read.
        dialog->addReference();
        dialog->open();
        // Has to be asked before the run, as the platform window may be gone afterwards.
        const bool runHolds = dialog->getPlatformWindow() != nullptr;
        dialog->runModal();
        // A run can end without a button having closed the window.
        if (!(dialog->getWindowState() & UWindow::kClosed))
            dialog->closeWindow();
        const bool ok = dialog->canceled == 0;
        // The value is read because the native editor is closed by now. Without OK the caller's
        // text stays as it was.
        if (ok)
            dialog->getEditor()->getValue()->toString(text);
        // Over a platform window the count is 3 during the run, 2 after closing, and these two
        // drops bring it to 0. Without one it is 2, then 1, and the last drop is enough.
        if (runHolds)
            dialog->dropReference();
        dialog->dropReference();
        return ok;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
