// The view element nodes of displays, lists and editors: images, labels,
// text views, bitmap scales and displays, list boxes and matrices, progress
// bars, graphics views, links, scroll displays, text editors and path
// selectors.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class FImageNode : public FViewNode {
    KESTROVAN_TAG_NODE(FImageNode, FViewNode, 67)
};

class FLabelNode : public FViewNode {
    KESTROVAN_TAG_NODE(FLabelNode, FViewNode, 68)
};

class FTextViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextViewNode, FViewNode, 69)
};

class FBitmapScaleNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapScaleNode, FViewNode, 73)
};

class FBitmapDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapDisplayNode, FViewNode, 74)
};

class FListBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FListBoxNode, FViewNode, 77)
};

class FProgressBarNode : public FViewNode {
    KESTROVAN_TAG_NODE(FProgressBarNode, FViewNode, 78)
};

class FGraphicsViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FGraphicsViewNode, FViewNode, 80)
};

class FLinkViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FLinkViewNode, FViewNode, 81)
};

class FScrollDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollDisplayNode, FViewNode, 83)
};

class FTextEditorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextEditorNode, FViewNode, 84)
};

class FPathSelectorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FPathSelectorNode, FViewNode, 85)
};

class FMatrixViewNode : public FListBoxNode {
    KESTROVAN_TAG_NODE(FMatrixViewNode, FListBoxNode, 87)
};

}  // namespace Kestrovan
