/*
 * Puts a text editor over the whole area of a document window or a panel. The two classes have
 * different bases, so the work they share sits in free functions that take a UWindow. Neither
 * class stores the editor: addEditor makes it a child, and editorOf finds it again as the first
 * child, which getEditor, setFont and the "ModelCompare" answer all rely on.
 */
#include "gui/app/utexteditorwindows.h"

#include "components/fmessage.h"
#include "gui/controls/utexteditorview.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace TextEditorWindows {

UTextEditorView* addEditor(UWindow& window, UTextEditorBuffer* buffer, int32 style,
                           const UFont* font) {
    // Measured from the window's present size and placed at 0, since the editor lies in the
    // window's own coordinates.
    URect inside(0, 0, window.getWidth(), window.getHeight());
    auto* editor = new UTextEditorView(inside, buffer, style);
    // A null font leaves the editor with the one it was built with.
    if (font)
        editor->setFont(*font);
    window.addView(editor);
    editor->setAttachFlags(UView::kAttachAll);
    window.setFocusView(editor);
    return editor;
}

// Looks at the first child alone, so a view placed before the editor hides it. Null when the
// window is empty or its first child is of another class.
UTextEditorView* editorOf(const UWindow& window) {
    UView* first = window.getFirstChild();
    return first && first->isOfClass("UTextEditorView", true) ? static_cast<UTextEditorView*>(first)
                                                              : nullptr;
}

// Answers 1 when the message's "Model" is the very buffer the editor shows; equal contents in
// another buffer do not count.
int32 compareModel(const UWindow& window, FMessage& message) {
    UView* first = window.getFirstChild();
    // Without this check an empty window would match a message that carries no "Model", as both
    // sides would be null.
    if (!first)
        return 0;
    UTextEditorView* editor = editorOf(window);
    CmObject* shown = editor ? editor->getBuffer() : nullptr;
    return message.getObject("Model") == shown ? 1 : 0;
}

}  // namespace TextEditorWindows

// --- The window ----------------------------------------------------------------------

UTextEditorWindow::UTextEditorWindow(const URect& frame, const char16* title,
                                     UTextEditorBuffer* buffer, int32 style, const UFont* font)
    : UDocWindow(frame, kWindowStyle, "") {
    // The base constructor is given an empty narrow title, so the 16 bit one is set afterwards;
    // null leaves it empty.
    if (title)
        setTitle(title);
    TextEditorWindows::addEditor(*this, buffer, style, font);
}

// Adds no editor of its own: clone starts from this and leaves the rest to copyWindowFields.
UTextEditorWindow::UTextEditorWindow(const URect& frame, uint32 style)
    : UDocWindow(frame, style, "") {}

CmObject* UTextEditorWindow::clone() const {
    // The copy leaves the scheme override as it was.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UTextEditorWindow(frame, getStyle());
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    return copy;
}

int32 UTextEditorWindow::handleMessage(FMessage& message) {
    if (message.isMessage("ModelCompare"))
        return TextEditorWindows::compareModel(*this, message);
    return UWindow::handleMessage(message);
}

void UTextEditorWindow::setFont(const UFont& font) {
    // Does nothing when the first child is not an editor.
    if (UTextEditorView* editor = getEditor())
        editor->setFont(font);
}

UTextEditorView* UTextEditorWindow::getEditor() const {
    return TextEditorWindows::editorOf(*this);
}

// --- The panel -----------------------------------------------------------------------

UTextEditorPanel::UTextEditorPanel(const URect& frame, const char16* title,
                                   UTextEditorBuffer* buffer, int32 style, const UFont* font)
    : UPanel(frame, UTextEditorWindow::kWindowStyle, title) {
    setBackgroundColor(UBrush(int32(1)));
    TextEditorWindows::addEditor(*this, buffer, style, font);
}

// The bare panel that clone starts from, with neither title nor editor yet.
UTextEditorPanel::UTextEditorPanel(const URect& frame, uint32 style)
    : UPanel(frame, style, nullptr) {}

CmObject* UTextEditorPanel::clone() const {
    auto* copy = new UTextEditorPanel(frame, getStyle());
    copyWindowFields(copy);
    return copy;
}

int32 UTextEditorPanel::handleMessage(FMessage& message) {
    if (message.isMessage("ModelCompare"))
        return TextEditorWindows::compareModel(*this, message);
    if (message.isMessage("MLTEFocusBugWorkaround")) {
        // Takes the focus from the first child whatever its class, and the message counts as
        // handled even in an empty panel.
        if (UView* first = getFirstChild())
            first->onLooseFocus();
        return 1;
    }
    return UWindow::handleMessage(message);
}

void UTextEditorPanel::setFont(const UFont& font) {
    if (UTextEditorView* editor = getEditor())
        editor->setFont(font);
}

// Looked up on each call, so the answer follows changes among the panel's children and can be
// null.
UTextEditorView* UTextEditorPanel::getEditor() const {
    return TextEditorWindows::editorOf(*this);
}

}  // namespace Kestrovan
