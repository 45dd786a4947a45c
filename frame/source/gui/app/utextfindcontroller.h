// UTextFindConroller: the controller of the find dialog of a text editor.
// Its values are bound by name to the controls of the window template
// "FindTextDialog" (built into the toolkit): the text to find with its
// history, the two options, Find Next and Close. It searches the buffer in
// the editor view that shows it, and keeps the history ("FindHistory", at
// most 31 shown) and the options ("Match Case", "Match Whole Word") in the
// defaults group its creator names, so that each kind of editor has its own.
#pragma once

#include "base/fstring.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class CmLinkedList;
class FDefaults;
class UTextEditorBuffer;
class UTextEditorView;
class UWindow;

class UTextFindConroller : public FController {
    FCLASS(UTextFindConroller, FController)

public:
    enum Tags : int32 {
        kFindTextTag = 0,
        kMatchCaseTag = 1,
        kMatchWholeWordTag = 2,
        kFindNextTag = 3,
        kCloseTag = 4,
        kHistoryTag = 5,
    };
    static constexpr const char* kTemplateName = "FindTextDialog";
    static constexpr int32 kShownHistory = 31;
    // Selections of at most this many bytes of 16-bit text prefill the text.
    static constexpr uint32 kMaxPrefillBytes = 49;

    // Holds the buffer; opens (or makes) the defaults group of the name and
    // fills the values from it; prefills the text to find.
    UTextFindConroller(UTextEditorBuffer* buffer, const char* name);
    ~UTextFindConroller() override;
    FController* clone() const override;

    // The template's text (a "template" element named "FindTextDialog").
    static const char* getTemplateText();

    // Builds the template (the built-in one when templateName is null,
    // added to the default description first when missing) and opens it as
    // a panel, a child window of the parent. The window, or null.
    UWindow* open(UWindow* parent, const char* templateName);

    UValue* getValue(const char* name) override { return values.getValue(name); }
    UValueContainer& getValues() { return values; }
    // "ModelCompare" (the buffer) and "Windowized" (focus to the text).
    int32 handleMessage(FMessage& message) override;
    // Find (tags 0 and 3) and Close (tag 4).
    void objectUpdated(CmObject* changed, int32 message) override;

    // The view that shows the buffer, or null.
    UTextEditorView* getEditorView() const;
    const String& getName() const { return name; }

private:
    UTextFindConroller(const UTextFindConroller& other);
    FDefaults* group() const;
    void search(bool fromText);
    void close();

    UValueContainer values;
    UTextEditorBuffer* buffer;
    String name;
    CmLinkedList* history = nullptr;
};

}  // namespace Kestrovan
