// The text display element nodes: 'text' and the elements derived from it,
// the edit field, value box, rational box, option menu, option toggle and
// bitmap text.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class FTextDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextDisplayNode, FViewNode, kText)
};

class FEditNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FEditNode, FTextDisplayNode, kEdit)
};

class FValueBoxNode : public FEditNode {
    KESTROVAN_TAG_NODE(FValueBoxNode, FEditNode, kValueBox)
};

class FRationalBoxNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FRationalBoxNode, FTextDisplayNode, 62)
};

class FOptionMenuNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FOptionMenuNode, FTextDisplayNode, 64)
};

class FOptionToggleNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FOptionToggleNode, FTextDisplayNode, 65)
};

class FBitmapTextDisplayNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FBitmapTextDisplayNode, FTextDisplayNode, 66)
};

}  // namespace Kestrovan
