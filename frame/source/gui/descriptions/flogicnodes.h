// The logic nodes: 'variant' (conditional content; its condition is its
// name), 'controller', 'property' (a name and a value in data), the loop
// 'for', the condition 'set', 'mutable', and the definitions section with
// its 'define' entries.
#pragma once

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class FVariantNode : public FTagNode {
    KESTROVAN_TAG_NODE(FVariantNode, FTagNode, kVariant)
};

class FControllerNode : public FTagNode {
    KESTROVAN_TAG_NODE(FControllerNode, FTagNode, kController)
};

class FPropertyNode : public FTagNode {
    KESTROVAN_TAG_NODE(FPropertyNode, FTagNode, kProperty)
};

class FForLoopNode : public FTagNode {
    KESTROVAN_TAG_NODE(FForLoopNode, FTagNode, kFor)
};

class FConditionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FConditionNode, FTagNode, kSet)
};

class FMutableNode : public FTagNode {
    KESTROVAN_TAG_NODE(FMutableNode, FTagNode, kMutable)
};

class FDefinitionsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FDefinitionsNode, FTagNode, kDefinitions)
};

// The value of a definition is the integer syntax of its data.
class FDefinitionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FDefinitionNode, FTagNode, kDefine)
};

}  // namespace Kestrovan
