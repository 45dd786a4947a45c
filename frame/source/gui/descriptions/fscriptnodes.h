// The script, list-column and custom-settings nodes: the scripts section and
// its 'script' entries (which keep the element's character data as their
// text and the script compiled from it), 'columns' and 'column', and
// 'customsettings' with its 'customitem' children, from which the
// description makes a custom view's settings.
#pragma once

#include "gui/core/ukeycode.h"
#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class UIScript;

class FScriptsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FScriptsNode, FTagNode, kScripts)
};

class FScriptNode : public FTagNode {
    KESTROVAN_TAG_NODE(FScriptNode, FTagNode, kScript)
public:
    FScriptNode() = default;
    ~FScriptNode() override;

    // "name" and "data"; the compiled script is dropped.
    void readAttributes(CmContainer* attributes) override;
    // Replaces the source and drops the compiled script.
    void setText(const String& newText) override;
    const String* getText() const override { return text.isEmpty() ? nullptr : &text; }
    // name; data (only after the name); text. The answer is the text's.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    UIScript* getCompiledScript() const { return compiledScript; }
    // Keeps a reference on the script (null drops it).
    void setCompiledScript(UIScript* script);

    String text;

private:
    UIScript* compiledScript = nullptr;
};

class FCustomSettingsNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCustomSettingsNode, FTagNode, kCustomSettings)
public:
    FCustomSettingsNode() = default;
    explicit FCustomSettingsNode(const char* initialName) : FTagNode(initialName) {}

    // "title" (translated), "style" (the custom-settings words), "category".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name; data (only after the name); uint32 style; title; category. The
    // answer is the category's.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String title;
    String category;
};

class FCustomItemNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCustomItemNode, FTagNode, kCustomItem)
public:
    FCustomItemNode() = default;
    explicit FCustomItemNode(const char* initialName) : FTagNode(initialName) {}

    // "title" (translated), "style" (the custom-item words), "group",
    // "condition", "command", "alternative", "controller", "shortcut" (a
    // key text).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data; uint32 style; title; group; condition. The command,
    // alternative, controller and shortcut are not stored in this form.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String title;
    String alternative;
    String group;
    uint32 style = 0;
    String condition;
    String command;
    String controller;
    UKeyCode shortcut;
};

class FColumnListNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColumnListNode, FTagNode, 88)
public:
    // "style" (the column-list words), "autosave".
    void readAttributes(CmContainer* attributes) override;
    // "autosave" only when it is not empty.
    void writeAttributes(CmContainer* attributes) override;

    uint32 style = 0;
    String autosave;
};

class FColumnNode : public FTagNode {
    KESTROVAN_TAG_NODE(FColumnNode, FTagNode, 89)
public:
    // The cell kinds (low 16 bits of style) and flags.
    static constexpr uint32 kBitmapCell = 0x10;

    // "title" and "tip" (translated); "just" (missing: 0x1, "center": 0,
    // else the words or 0x1); "width", "minwidth"; "style" (the first cell
    // kind and the cell flags) and "disable" (the column-list words), each
    // only when present; for a bitmap cell, "bitmap" into the data.
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;

    String title;
    int32 width = 0;
    int32 minwidth = 0;
    String tip;
    uint32 style = 0;
    uint32 just = 0;
    uint32 disable = 0;
};

}  // namespace Kestrovan
