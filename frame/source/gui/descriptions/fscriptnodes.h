// The script, list-column and custom-settings nodes: the scripts section and
// its 'script' entries (which keep the element's character data as their
// text), 'columns' and 'column', and 'customsettings' with its 'customitem'
// children, from which the description makes a custom view's settings.
#pragma once

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class FScriptsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FScriptsNode, FTagNode, kScripts)
};

class FScriptNode : public FTagNode {
    KESTROVAN_TAG_NODE(FScriptNode, FTagNode, kScript)
public:
    void setText(const String& newText) override { text = newText; }
    const String* getText() const override { return text.isEmpty() ? nullptr : &text; }

    String text;
};

class FCustomSettingsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCustomSettingsNode, FTagNode, kCustomSettings)
public:
    FCustomSettingsNode() = default;
    explicit FCustomSettingsNode(const char* initialName) : FTagNode(initialName) {}

    uint32 style = 0;
    String title;
    String category;
};

class FCustomItemNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCustomItemNode, FTagNode, kCustomItem)
public:
    FCustomItemNode() = default;
    explicit FCustomItemNode(const char* initialName) : FTagNode(initialName) {}

    String title;
    String alternative;
    String group;
    uint32 style = 0;
    String condition;
    String command;
    String controller;
};

class FColumnListNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColumnListNode, FTagNode, 88)
};

class FColumnNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColumnNode, FTagNode, 89)
};

}  // namespace Kestrovan
