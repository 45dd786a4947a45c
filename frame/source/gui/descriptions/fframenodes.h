// The template and layout frame nodes: 'template' (a view element that is
// the top of a built view tree and may carry a window shape) and the frames
// 'frame', 'row' and 'col' that lay their children out.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class CmObject;

class FTemplateNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTemplateNode, FViewNode, kTemplate)
public:
    FTemplateNode() = default;
    ~FTemplateNode() override;

    // Keeps a reference of its own on the object (null clears) and drops
    // the one held on the previous object.
    void setShapeObject(CmObject* object);
    CmObject* getShapeObject() const { return shapeObject; }

private:
    CmObject* shapeObject = nullptr;
};

class FFrameNode : public FTagNode {
    KESTROVAN_TAG_NODE(FFrameNode, FTagNode, kFrame)
};

class FFrameRowNode : public FFrameNode {
    KESTROVAN_TAG_NODE(FFrameRowNode, FFrameNode, kRow)
};

class FFrameColNode : public FFrameNode {
    KESTROVAN_TAG_NODE(FFrameColNode, FFrameNode, kCol)
};

}  // namespace Kestrovan
