// UModalDialog: the window of every dialog that runs modally (window type
// 2). It adds what all dialogs share: a default button, the keys of a dialog
// (Return and Enter press the default button; Escape, Command-period and
// Command-W ask the dialog to close; Command plus a letter presses the button
// whose title carries that letter), the choice of the default button and of
// the buttons' shortcut letters when it opens, the standard OK and Cancel
// buttons laid out from the scheme's metrics, and a help button.
//
// UCanDefaultFilter passes the controls that can act as a default button (a
// text button can); UStdDefaultControlFilter passes the controls a GUI
// description marked as the default ("StdDefControl").
#pragma once

#include "containers/cmobjectfilter.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class UControl;

class UCanDefaultFilter : public CmObjectFilter {
public:
    static constexpr const char* kClassName = "UCanDefaultFilter";
    const char* getClassName() const { return kClassName; }
    bool accept(CmObject* object) override;
};

class UStdDefaultControlFilter : public CmObjectFilter {
public:
    static constexpr const char* kClassName = "UStdDefaultControlFilter";
    const char* getClassName() const { return kClassName; }
    bool accept(CmObject* object) override;
};

class UModalDialog : public UWindow {
    FCLASS(UModalDialog, UWindow)

public:
    // The style gets "dialogstyle" and "focusnavigation" added (0x404f0);
    // the dialog's scheme becomes the scheme override, so that views built
    // for it from now on take it; the window is centred on the screen.
    UModalDialog(const URect& frame, uint32 style, const char16* title);
    // Releases the default button and cancels what is still posted to it.
    ~UModalDialog() override;
    UModalDialog(const UModalDialog&) = delete;
    UModalDialog& operator=(const UModalDialog&) = delete;
    // A copy with the same default button (a reference of its own).
    CmObject* clone() const override;

    // Hands the change on to the object behind the controller.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "OnViewTakeFocus" and "OnViewLooseFocus" (object "View"): a focused
    // button shows the default state while it has the focus; both answer 1.
    int32 handleMessage(FMessage& message) override;
    // Chooses the default button, assigns the shortcut letters, opens.
    bool open() override;
    bool onKeyDown(const UKeyCode& key) override;
    int32 getWindowType() const override { return kModalDialog; }
    bool canClose() override { return true; }
    // The application's dialog scheme (the window scheme while there is
    // none).
    UScheme* getDefaultScheme() override;

    // The control shown as default (one reference held), or none.
    void setDefaultButton(UControl* control);
    UControl* getDefaultButton() const { return defaultButton; }
    // OK and, unless cancelTag is -2, Cancel left of it, in a row at the
    // bottom right; their values target the dialog with the tags unless the
    // controller has values "ok" and "cancel". Nothing when the controller
    // answers "hasOwnButtons". firstButton, when given, receives the origin
    // of the row's first button (dialog coordinates).
    void addStandardButtons(int32 okTag, int32 cancelTag, UPoint* firstButton = nullptr);
    // A help button at the bottom left, only while online help exists.
    void addHelpButton(const char* helpId);
    // Opens the dialog when it is not open, runs it modally and closes it
    // when the run left it open. The caller's reference stays: it reads the
    // dialog's result, then drops it.
    void runToEnd();
    // The first control below the view (depth first) whose value tag is tag.
    static UControl* findControlByTag(UView* view, int32 tag);

    // The translated "OK" of the standard button (and of the alert boxes).
    static const char16* getOkText();

    // The two steps of opening, in this order.
    void chooseDefaultButton();
    void assignShortcutKeys();

    // Return, Enter, Escape and the virtual keys of letters.
    static constexpr uint8 kReturnKey = 4;
    static constexpr uint8 kEscapeKey = 6;
    static constexpr uint8 kEnterKey = 19;

private:
    UControl* defaultButton = nullptr;
};

}  // namespace Kestrovan
