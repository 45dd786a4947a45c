// Ready-made windows around one text editor view that fills them: a
// document window (UTextEditorWindow) and a floating panel
// (UTextEditorPanel) over a UTextEditorBuffer. Both answer the desktop's
// "ModelCompare" with the buffer their editor shows, so that a caller finds
// the window that already shows a buffer instead of opening another.
#pragma once

#include "gui/app/udocwindow.h"
#include "gui/popups/upanel.h"

namespace Kestrovan {

class UFont;
class UTextEditorBuffer;
class UTextEditorView;

class UTextEditorWindow : public UDocWindow {
    FCLASS(UTextEditorWindow, UDocWindow)

public:
    // Window style of both kinds: sizable, minimize, close, menu, title,
    // frame, remember size and position.
    static constexpr uint32 kWindowStyle = 0x30F9;

    // The editor over the buffer (null: a new one; a given one's encoding is
    // detected) with the control style, filling the window; the font when
    // given. The editor is the window's focus view.
    UTextEditorWindow(const URect& frame, const char16* title, UTextEditorBuffer* buffer,
                      int32 style, const UFont* font);
    // A text editor window with this window's fields (views are not copied).
    CmObject* clone() const override;
    // "ModelCompare" (object "Model"): whether it is the buffer shown.
    int32 handleMessage(FMessage& message) override;
    // Ignored unless the first child is the editor.
    void setFont(const UFont& font);
    // The first child when it is a text editor view.
    UTextEditorView* getEditor() const;

private:
    // The window without views, for clone.
    UTextEditorWindow(const URect& frame, uint32 style);
};

class UTextEditorPanel : public UPanel {
    FCLASS(UTextEditorPanel, UPanel)

public:
    // As the window; the panel's background is white.
    UTextEditorPanel(const URect& frame, const char16* title, UTextEditorBuffer* buffer,
                     int32 style, const UFont* font);
    // A text editor panel with this panel's fields (views are not copied).
    CmObject* clone() const override;
    // "ModelCompare" as the window's; "MLTEFocusBugWorkaround" tells the
    // editor that it lost the focus (storing its text with sync-on-focus).
    int32 handleMessage(FMessage& message) override;
    void setFont(const UFont& font);
    UTextEditorView* getEditor() const;

private:
    // The panel without views, for clone.
    UTextEditorPanel(const URect& frame, uint32 style);
};

namespace TextEditorWindows {

// The editor over the buffer filling the window, its focus view.
UTextEditorView* addEditor(UWindow& window, UTextEditorBuffer* buffer, int32 style,
                           const UFont* font);
// The first child when it is a text editor view.
UTextEditorView* editorOf(const UWindow& window);
// The "ModelCompare" answer: 1 when the model is the editor's buffer (a
// null model matches an editor without buffer); 0 without any child.
int32 compareModel(const UWindow& window, FMessage& message);

}  // namespace TextEditorWindows

}  // namespace Kestrovan
