// The view element nodes of containers and layouts: separators, alignment
// and alternative views, expandable and extensible views, row-column views
// and racks, frame decorations, multi-panes, scroll views, custom views,
// size handles and hover pads.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class FSeparatorViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSeparatorViewNode, FViewNode, 40)
};

class FAlignViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FAlignViewNode, FViewNode, 48)
};

class FAlternateViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FAlternateViewNode, FViewNode, 49)
};

class FExpandViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FExpandViewNode, FViewNode, 70)
};

class FRowColumnNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRowColumnNode, FViewNode, 71)
};

class FRackViewNode : public FRowColumnNode {
    KESTROVAN_TAG_NODE(FRackViewNode, FRowColumnNode, 72)
};

class FFrameDecorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FFrameDecorNode, FViewNode, 75)
};

class FMultiPaneNode : public FViewNode {
    KESTROVAN_TAG_NODE(FMultiPaneNode, FViewNode, 76)
};

class FCustomViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FCustomViewNode, FViewNode, 82)
};

class FScrollViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollViewNode, FViewNode, 86)
};

class FExtensibleViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FExtensibleViewNode, FViewNode, 90)
};

class FSizeHandleNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSizeHandleNode, FViewNode, kSizeHandle)
};

class FHoverPadNode : public FViewNode {
    KESTROVAN_TAG_NODE(FHoverPadNode, FViewNode, kHoverPad)
};

}  // namespace Kestrovan
