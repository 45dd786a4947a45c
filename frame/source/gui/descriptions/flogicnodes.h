// The logic nodes, which build no view of their own but steer how the view
// builder treats their children: 'for' repeats them over a range, 'variant'
// builds them when its condition holds, 'set' defines condition symbols,
// 'mutable' sets variables and imposes symbols, 'controller' binds them to a
// sub-controller. A 'property' gives its parent a named text value, and the
// 'definitions' section holds the integer constants ('define') that size
// expressions name as "def.<name>".
//
// Several keep an attribute in the node's name or data: the condition of
// 'variant' and 'set', the variable of 'for', the sub-controller's name of
// 'controller', the name and value of 'property'.
#pragma once

#include "base/rect.h"
#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

// "condition" is the name; "name" and "data" are not read.
class FVariantNode : public FTagNode {
    KESTROVAN_TAG_NODE(FVariantNode, FTagNode, kVariant)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

class FControllerNode : public FTagNode {
    KESTROVAN_TAG_NODE(FControllerNode, FTagNode, kController)
};

// "name" is the name, "value" the data.
class FPropertyNode : public FTagNode {
    KESTROVAN_TAG_NODE(FPropertyNode, FTagNode, kProperty)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

// "variable" is the name. The binary form holds name and data only.
class FForLoopNode : public FTagNode {
    KESTROVAN_TAG_NODE(FForLoopNode, FTagNode, kFor)
public:
    // The style words.
    enum Style : uint32 { kFailSkip = 0x1, kFailSpace = 0x2 };

    // "variable", "range" and "offset" ("%d,%d", else unchanged), "step"
    // (1 when missing), "condition", "style".
    void readAttributes(CmContainer* attributes) override;
    // "variable", "range", "offset", "step", "condition"; the style is not
    // written.
    void writeAttributes(CmContainer* attributes) override;

    Point range;
    Point offset;
    int32 step = 1;
    String condition;
    uint32 style = 0;
};

// "condition" (symbols separated by "|") is the name.
class FConditionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FConditionNode, FTagNode, kSet)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

// Name and data stay empty; the binary form holds nothing of the fields.
class FMutableNode : public FTagNode {
    KESTROVAN_TAG_NODE(FMutableNode, FTagNode, kMutable)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;

    String variable;
    String setting;
    String impose;
    String condition;
    String child;
};

class FDefinitionsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FDefinitionsNode, FTagNode, kDefinitions)
};

class FDefinitionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FDefinitionNode, FTagNode, kDefine)
public:
    // "name", "data", "value" (the integer syntax; 0 when missing).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data (only after the name succeeded), value (int32); the call
    // answers whether every part was read or written.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    int32 value = 0;
};

}  // namespace Kestrovan
