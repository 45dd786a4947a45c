// UCustomView: the view whose content the user customises. Its
// UCustomViewSettings build the item views (or the variant view) into it;
// it lays them out as a row (or a column with "vertical"), offers the
// "Customize View" menu on a right click (or, with "extended", inside its
// context menu), restores the stored state when it first enters an open
// window and stores it when it goes. The view builder makes it for the
// 'customview' element. Main thread only.
#pragma once

#include "gui/views/uview.h"
#include "gui/views/uviewlayouter.h"

namespace Kestrovan {

class IController;
class UCustomViewSettings;

class UCustomView : public UView, public UViewLayouter {
    FCLASS(UCustomView, UView)

public:
    // Takes over the caller's reference to the settings (null: a plain view
    // with a layouter); the settings get this view, its layouter and the
    // controller.
    UCustomView(UCustomViewSettings* settings, IController* controller, const URect& frame);
    // The settings store their state and forget the view.
    ~UCustomView() override;
    const MetaClass* getMetaClass() const override { return nullptr; }

    // "ContextMenu": the settings' menu as a submenu ("extended" without
    // "nomenu"; answer 2); "UExpandViewAware": 1; else 0.
    int32 handleMessage(FMessage& message) override;
    // A view sharing the settings (a reference of its own).
    CmObject* clone() const override;
    // A right click (without both Option and Command) shows the menu of the
    // innermost customisable view under the mouse.
    bool onMouseDown(const Point& where) override;
    // Accepted requests lay the children out again.
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;
    void removed(UView* parent) override;
    // The first attachment to an open window restores the stored state and
    // builds the content.
    void attached(UView* parent) override;

    UCustomViewSettings* getSettings() const { return settings; }

private:
    struct CloneTag {};
    UCustomView(const UCustomView& source, CloneTag);

    UCustomViewSettings* settings;
    bool firstAttachment = true;
};

}  // namespace Kestrovan
