// GToolPanel: the floating option panel (palette) of a tool: one icon
// switch per option in balanced rows, of which the current option's is on.
// A switch turned on makes its option the tool's current one and tells the
// owner. An invisible last member of the group stands for no option, shown
// while the tool's button is off.
#pragma once

#include "edit/viewers/gtool.h"
#include "gui/popups/upanel.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class URadioGroup;

class GToolPanel : public UPanel, public IToolOptionPanel {
    FCLASS(GToolPanel, UPanel)

public:
    static constexpr uint32 kPanelStyle = 0x200020D0;
    // The option values' tags start here.
    static constexpr int32 kFirstTag = 1000;
    // The most buttons in one row.
    static constexpr int32 kRowLimit = 6;

    // Becomes the child of the desktop's document window, when there is
    // one, and builds its buttons; the tool opens it.
    GToolPanel(GTool* tool, CmObject* owner);
    ~GToolPanel() override;
    CmObject* clone() const override;

    // A switch turned on chooses its option.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The application's tool panel scheme, else the window's.
    UScheme* getScheme() override;

    virtual void rebuild();
    void updateSelection(bool active) override;
    virtual void buildButtons();
    void selectOptionIndex(int32 index) override;
    UWindow* getPanelWindow() override { return this; }
    void forgetTool() override { tool = nullptr; }

    // Columns per row for n buttons (the last row may hold fewer).
    static int32 rowWidth(int32 n);

    GTool* getTool() const { return tool; }
    URadioGroup* getOptionGroup() const { return optionGroup; }
    UValueContainer& getValues() { return values; }

protected:
    struct CopyTag {};
    // The window part of the other, the same pointers; no buttons built.
    GToolPanel(const GToolPanel& other, CopyTag);

    UValueContainer values;
    GTool* tool = nullptr;
    CmObject* owner = nullptr;
    URadioGroup* optionGroup = nullptr;
};

}  // namespace Kestrovan
