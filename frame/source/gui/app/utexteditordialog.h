// UTextEditorDialog: a modal dialog that edits one text in a text editor
// view with OK and Cancel (tags 1 and -1). The text lives in the native
// editor while the dialog is open; getText takes it from there while the
// dialog is open, and afterwards answers the text last taken or set.
// `canceled` stays 1 unless the dialog was closed with OK. The dialog is at
// least 200 x 150.
//
// Its library also makes it the modal editor of interactive text views.
#pragma once

#include "base/fstring.h"
#include "gui/app/umodaldialog.h"
#include "gui/graphics/ufont.h"

namespace Kestrovan {

class UTextEditorView;

class UTextEditorDialog : public UModalDialog {
    FCLASS(UTextEditorDialog, UModalDialog)

public:
    static constexpr int32 kMinWidth = 200;
    static constexpr int32 kMinHeight = 150;

    // The editor (control style with the border bit) inset by the scheme's
    // margin, the standard buttons below it.
    UTextEditorDialog(const URect& frame, const char16* title, int32 style);
    CmObject* clone() const override;

    // Shown when the dialog opens, at once while it is open.
    void setText(const char16* text);
    const char16* getText();
    void setFont(const UFont& font);
    UTextEditorView* getEditor() const { return editor; }

    // OK (tag 1) and Cancel (tag -1) store the editor's text with its
    // sync-on-focus style and close; OK also clears `canceled`.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Font and text into the editor, which takes the focus.
    void attached(UView* parent) override;

    int32 canceled = 1;

private:
    UTextEditorView* editor = nullptr;
    UFont font;
    String text;
};

}  // namespace Kestrovan
