// The control element nodes: 'control' (a custom control), buttons, help
// buttons, switches with their event scripts, check boxes, radio buttons and
// groups, scroll bars, sliders, knobs, up-down boxes and bitmap radio
// buttons.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class FControlNode : public FViewNode {
    KESTROVAN_TAG_NODE(FControlNode, FViewNode, kControl)
};

class FButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FButtonNode, FViewNode, 50)
};

class FHelpButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FHelpButtonNode, FViewNode, 51)
};

// The six event scripts are named by FTagNode::kEventNames, in that order.
class FSwitchNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSwitchNode, FViewNode, kSwitch)
public:
    // True when any of the six event scripts is not empty.
    bool hasEventScripts() const;

    String eventScripts[6];
};

class FCheckBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FCheckBoxNode, FViewNode, 53)
};

class FRadioButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRadioButtonNode, FViewNode, 54)
};

class FRadioGroupNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRadioGroupNode, FViewNode, 55)
};

class FScrollBarNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollBarNode, FViewNode, 56)
};

class FSliderNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSliderNode, FViewNode, 57)
};

class FKnobNode : public FViewNode {
    KESTROVAN_TAG_NODE(FKnobNode, FViewNode, 58)
};

class FUpDownBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FUpDownBoxNode, FViewNode, 63)
};

class FBitmapRadioButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapRadioButtonNode, FViewNode, 79)
};

}  // namespace Kestrovan
