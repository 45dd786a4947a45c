// UDialogController: a controller that owns one named GUI template and runs
// it as a modal dialog: it builds the template's view with itself as the
// controller, wraps it in a UModalDialog, sizes it, adds the standard buttons
// the template asks for, picks the default button and runs it. Editing
// dialogs derive from it and supply their values.
#pragma once

#include "gui/values/fcontroller.h"

namespace Kestrovan {

class FTagNode;
class UControl;
class UModalDialog;
class UScheme;
class UView;

class UDialogController : public FController {
    FCLASS(UDialogController, FController)

public:
    // The template name is not copied (it must outlive the controller); null
    // runs nothing. The window scheme goes to the built view.
    explicit UDialogController(const char* templateName = nullptr, UScheme* windowScheme = nullptr);
    ~UDialogController() override = default;
    UDialogController(const UDialogController&) = delete;
    UDialogController& operator=(const UDialogController&) = delete;
    FController* clone() const override;

    // lookupValue with the name and 0.
    UValue* getValue(const char* name) override;
    // The hook of derived dialogs' value lookup; none here.
    virtual UValue* lookupValue(const char* name, int32 word);
    // Closes the running dialog; nothing when none runs.
    virtual void closeDialog();
    // The value tag of the control to be the default button: 1.
    virtual int32 getDefaultButtonTag();

    // Builds and runs the dialog (style: a window style word; title and
    // window name may be null). Returns when the dialog has ended.
    void runDialog(uint32 style, const char16* title, const char16* windowName);
    // The template's node in the current builder's description, or null.
    FTagNode* findTemplate();
    static UControl* findControlByTag(UView* view, int32 tag);

    UModalDialog* getDialog() const { return dialog; }
    const char* getTemplateName() const { return templateName; }

private:
    const char* templateName;
    UModalDialog* dialog = nullptr;
    UScheme* windowScheme;
};

}  // namespace Kestrovan
