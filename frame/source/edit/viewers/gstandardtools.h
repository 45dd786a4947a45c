// The standard tools beside the select tool: GSizeTool sizes the object
// under the mouse by the named edges (a size manipulator), GDrawTool draws
// with the mouse (a direct manipulator, with the cross-hair when the viewer
// and the tool want it), GLineTool draws a line (a line manipulator).
#pragma once

#include "edit/viewers/gtool.h"

namespace Kestrovan {

class GSizeTool : public GTool {
    FCLASS(GSizeTool, GTool)

public:
    // The edge bits of the size manipulator: 0x1 left, 0x2 top, 0x4 right,
    // 0x8 bottom.
    GSizeTool(GViewer* viewer, int32 edges);
    CmObject* clone() const override { return new GSizeTool(*this); }

    // The object under the point, selected alone, is sized within the
    // viewer's local rectangle; none without a selection or an object.
    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override;
    // "size-vertical" over an object when one edge moves, else "arrow".
    UCursor* getCursor(const UPoint& point) override;
    const char16* getTitle() override;
    const char* getName() override { return "Size Tool"; }
    UBitmap* getIcon() override { return findSkinBitmap("bmTrimIcon"); }

    int32 getEdges() const { return edges; }

protected:
    GSizeTool(const GSizeTool& other) = default;

    int32 edges = 0;
};

class GDrawTool : public GTool {
    FCLASS(GDrawTool, GTool)

public:
    explicit GDrawTool(GViewer* viewer = nullptr);
    CmObject* clone() const override { return new GDrawTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override;
    UCursor* getCursor(const UPoint& point) override;
    const char16* getTitle() override;
    const char* getName() override { return "Draw Tool"; }
    UBitmap* getIcon() override { return findSkinBitmap("bmDrawIcon"); }
    bool isDrawTool() override { return true; }

protected:
    GDrawTool(const GDrawTool& other) = default;
};

class GLineTool : public GTool {
    FCLASS(GLineTool, GTool)

public:
    explicit GLineTool(GViewer* viewer = nullptr) : GTool(viewer) {}
    CmObject* clone() const override { return new GLineTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override;
    UCursor* getCursor(const UPoint& point) override;
    const char16* getTitle() override;
    const char* getName() override { return "Curve Tool"; }
    UBitmap* getIcon() override { return findSkinBitmap("bmLineIcon"); }

protected:
    GLineTool(const GLineTool& other) = default;
};

}  // namespace Kestrovan
