// UCommonDialog: the small modal dialog behind the one-line questions:
// enter a text or a password, choose or type a name, enter a number, log in
// with a name and a password. It is its own controller: its values "title",
// "type", "prompt" and "userinput" (a proxy of the edited value) serve the
// skin's template "CommonDialog" when there is one; without it the runners
// build the content from controls. The runners make a dialog, run it
// modally and hand back the input; they are also installed as the runners
// of gui/core/ucommondialog.h for the libraries below.
#pragma once

#include "base/fstring.h"
#include "gui/app/umodaldialog.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class UValue;

class UCommonDialog : public UModalDialog, public IController {
    FCLASS(UCommonDialog, UModalDialog)

public:
    // The kinds of dialog ("type").
    enum Type : int32 { kCallerContent = 0, kTextInput = 2, kPasswordInput = 4 };
    // The values' tags and the buttons' tags.
    enum Tag : int32 {
        kTitleTag = 2000,
        kTypeTag = 2001,
        kPromptTag = 2002,
        kUserInputTag = 2003,
        kOkTag = 1,
        kCancelTag = -1
    };
    static constexpr const char* kTemplateName = "CommonDialog";

    UCommonDialog(const URect& frame, const char16* title, uint32 style, int32 type,
                  const char16* prompt);
    ~UCommonDialog() override;

    // IController and IWindow, then the object's own interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UModalDialog::addReference(); }
    int32 dropReference() override { return UModalDialog::dropReference(); }
    // The OK button (tag 1) confirms and closes; Cancel (-1) closes.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    // Widens the dialog by what its title view lacks, half on each side.
    void attached(UView* parent) override;

    // IController.
    int32 notify(FMessage& message) override;
    UValue* getValue(const char* name) override;
    // Remembers the views of the elements "title" and "userinput".
    UView* viewCreated(UView* view, FTagNode* element) override;

    // The window style: a "CommonDialog" template's with 0x80000000, else
    // the given one with 0x800420F0.
    static uint32 getWindowStyle(uint32 style);
    // The value the "userinput" proxy stands for; the template's input view
    // takes the focus.
    void setInputValue(UValue* value);

    // 1 once OK was pressed.
    int32 getResult() const { return result; }
    // The content the template built, or null (the runners build it).
    UView* getTemplateContent() const { return templateContent; }
    UView* getUserInputView() const { return userInputView; }
    UView* getTitleView() const { return titleView; }
    UValueContainer& getValues() { return values; }

    // --- The runners -------------------------------------------------------------

    // 1 when confirmed (result holds the input), 0 when cancelled (result
    // unchanged).
    static int32 runInputDialog(const char16* title, const char16* prompt, const char16* text,
                                String& result, bool password);
    static int32 runLoginDialog(const char16* title, const char16* message,
                                const char16* initialName, const char16* initialPassword,
                                String& name, String& password);
    // choices: a menu value, or a value whose states are the names.
    static int32 runComboDialog(const char16* title, const char16* label, const char16* text,
                                String& result, UValue* choices);
    // The number entered; 0 when cancelled.
    static float runFloatDialog(const char16* title, const char16* label, float value, float min,
                                float max);
    static int32 runIntDialog(const char16* title, const char16* label, int32 value, int32 min,
                              int32 max);

private:
    struct CopyTag {};
    UCommonDialog(const URect& frame, uint32 style, const char16* title, CopyTag);
    // Opens, runs modally, closes; the result. Drops the caller's reference.
    static int32 runAndRelease(UCommonDialog* dialog);

    int32 result = 0;
    UValueContainer values;
    UView* userInputView = nullptr;
    UView* titleView = nullptr;
    UView* templateContent = nullptr;
    bool refusedInput = false;
};

}  // namespace Kestrovan
