// The windows browser: the application's open windows as a tree beside a
// column of buttons that bring one to the front, minimize, restore or close
// the selected windows or all of them. GWindowsBrowserView is the content;
// GWindowsBrowserDialog (modal) and GWindowsBrowserWindow (a document
// window whose size and place persist in the defaults group
// "GWindowsBrowser") host it.
#pragma once

#include "gui/app/udocwindow.h"
#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class GTreeView;
class OneTimeProcedure;
class GWindowsInformer;
class UStringListValue;

class GWindowsBrowserView : public UView {
    FCLASS(GWindowsBrowserView, UView)

public:
    // The control tags.
    enum Tag : int32 {
        kOkTag = 1,
        kCancelTag = -1,
        kMinimizeTag = 1000,
        kRestoreTag = 1001,
        kCloseTag = 1002,
        kActivateTag = 1004
    };
    // The scopes of the commands.
    enum Mode : int32 { kSelected = 0, kCascaded = 1, kAll = 2 };

    explicit GWindowsBrowserView(const URect& frame);
    ~GWindowsBrowserView() override;

    GWindowsInformer* getInformer() const { return informer; }
    GTreeView* getTreeView() const { return treeView; }
    UStringListValue* getModeValue() const { return mode; }
    // Runs the command of a tag as the buttons do.
    void performCommand(int32 tag);

    // The buttons' values (message 1: the user's edit) run their commands.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override { return nullptr; }

private:
    GWindowsInformer* informer = nullptr;
    UStringListValue* mode = nullptr;
    GTreeView* treeView = nullptr;
};

class GWindowsBrowserDialog : public UModalDialog {
    FCLASS(GWindowsBrowserDialog, UModalDialog)

public:
    GWindowsBrowserDialog();

    // OK posts "Activate" to the first selected window; OK and Cancel
    // close the dialog.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override { return nullptr; }
};

class GWindowsBrowserWindow : public UDocWindow {
    FCLASS(GWindowsBrowserWindow, UDocWindow)

public:
    static constexpr const char* kDefaultsGroup = "GWindowsBrowser";

    // Opens centred at first, later where and as large as it was last.
    GWindowsBrowserWindow();
    // Stores the size and position.
    ~GWindowsBrowserWindow() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override { return nullptr; }
};

// Sets the group "GWindowsBrowser"'s "Width" 350, "Height" 350, "XPos" -1
// and "YPos" -1 where they are missing; registered for start-up.
bool initWindowsBrowserDefaults(OneTimeProcedure* record);

}  // namespace Kestrovan
