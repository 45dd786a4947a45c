// GFolderTitleView: the thin bar above a folder pane that shows "Viewing: "
// and the path of the folder shown, the titles from the root down joined
// with backslashes. It follows its viewer's changes.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class GFolderViewer;

class GFolderTitleView : public UView {
    FCLASS(GFolderTitleView, UView)

public:
    // Keeps the viewer (a reference) and becomes its dependent.
    GFolderTitleView(const URect& frame, GFolderViewer* viewer);
    ~GFolderTitleView() override;

    // The path of the viewer's folder becomes the title.
    virtual void updateTitle();

    void objectUpdated(CmObject* changed, int32 message) override;
    void drawContent(const URect& region) override;
    bool drawBackground(const URect& region) override;
    void updateBounds() override;
    CmObject* clone() const override { return nullptr; }

private:
    GFolderViewer* viewer = nullptr;
};

}  // namespace Kestrovan
