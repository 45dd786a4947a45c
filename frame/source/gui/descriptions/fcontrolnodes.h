// The control element nodes: 'control' (a custom control), buttons, help
// buttons, switches with their event scripts, check boxes, radio buttons and
// groups, scroll bars, sliders, knobs, up-down boxes and bitmap radio
// buttons. Each adds its own attributes and binary fields after the common
// ones of FViewNode; bitmap names are kept as text for the builder.
#pragma once

#include "gui/descriptions/fviewnode.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

struct StyleWord;

class CmArray;

// A control of a class the description language does not know: it keeps a
// copy of all the element's attributes for the class's create function.
class FControlNode : public FViewNode {
    KESTROVAN_TAG_NODE(FControlNode, FViewNode, kControl)
public:
    FControlNode() = default;
    FControlNode(const FControlNode&) = delete;
    FControlNode& operator=(const FControlNode&) = delete;
    ~FControlNode() override;
    // FViewNode's reading, then a copy of every attribute is kept.
    void readAttributes(CmContainer* attributes) override;
    // The kept attributes in their order, then the common view attributes
    // (each replacing a kept one of its name in place), then "class" as ""
    // when there is none.
    void writeAttributes(CmContainer* attributes) override;
    // Only with kept attributes holding "class" (any value).
    bool isValid() const override;
    // FViewNode's fields, then the kept attributes: int32 count, name and
    // value of each (0 and nothing when none are kept).
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // The accessors read the kept attributes by exact name; a node without
    // them behaves as if every attribute were absent. The style accessors
    // take an empty value for an absent one and answer the low 32 bits.

    // The kept attribute's value; "" when absent.
    const char* getAttribute(const char* name) const;
    // out = the value (empty when absent); true when not empty.
    bool getAttributeString(const char* name, String& out) const;
    // The "class" value; true when it is not empty.
    bool getControlClassName(String& out) const;
    // The first decimal number of a present, not empty value (0 when it
    // holds none) and true; else out unchanged and false.
    bool getIntAttribute(const char* name, int32& out) const;
    // "just": "center" 0, else the justification words; false with out
    // unchanged when absent or empty.
    bool getJustification(uint32& out) const;
    // "style" against the text-display words; with the edit words; as a
    // switch (kind choice and options); against the caller's table as flags
    // or as a choice. False and out = 0 when "style" is absent or empty.
    bool getStyleFlags(uint32& out) const;
    bool getEditStyleFlags(uint32& out) const;
    bool getSwitchStyleFlags(uint32& out) const;
    bool getStyleFlagsByTable(const StyleWord* table, uint32& out) const;
    bool getStyleChoice(const StyleWord* table, uint32& out) const;
    // True when "style" holds the word "default".
    bool hasDefaultStyle() const;

    CmArray* keptAttributes = nullptr;

private:
    // The "style" value, or null when absent or empty.
    const char* styleText() const;
};

// "style" "default" makes the default button; not in the binary form.
class FButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FButtonNode, FViewNode, 50)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;

    int32 defaultButton = 0;
};

class FHelpButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FHelpButtonNode, FViewNode, 51)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String locator;
};

// The six event scripts are named by FTagNode::kEventNames, in that order.
// Offset and opacity are not in the binary form.
class FSwitchNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSwitchNode, FViewNode, kSwitch)
public:
    // The kind words are a choice, written from the low 8 bits.
    static constexpr uint32 kKindMask = 0xFF;

    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, just, bitmap, icon, blink, int32 1 and the six scripts when any
    // is not empty (else 0 and none); false at the first string that fails.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;
    // True when any of the six event scripts is not empty.
    bool hasEventScripts() const;

    uint32 style = 1;
    uint32 just = 0;
    String bitmap;
    String icon;
    String blink;
    Point offset;
    int16 opacity = -1;
    String eventScripts[6];
};

class FCheckBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FCheckBoxNode, FViewNode, 53)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String bitmap;
};

class FRadioButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRadioButtonNode, FViewNode, 54)
};

class FRadioGroupNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRadioGroupNode, FViewNode, 55)
public:
    // "align" (a choice: 1 vertical, 2 horizontal, 3 by the children),
    // "style", "bitmaps", "spacing" (unchanged when missing).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // align, spacing, style, bitmaps.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 align = 0;
    uint32 style = 0;
    int32 spacing = 0;
    String bitmaps;
};

// The style is 0 horizontal, 1 vertical.
class FScrollBarNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollBarNode, FViewNode, 56)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String bitmaps;
};

// Bitmap and rotary multiplier are not in the binary form.
class FSliderNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSliderNode, FViewNode, 57)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, handle, background, offset x and y, the strip colour.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 8;
    int32 rotaryMultiplier = 0;
    String bitmap;
    String handle;
    String background;
    Point offset;
    UColor stripcolor;
};

// Reading a "knobmode" sets the application-wide knob mode; a knob with a
// bitmap keeps its handle, background and offset.
class FKnobNode : public FViewNode {
    KESTROVAN_TAG_NODE(FKnobNode, FViewNode, 58)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, handle, background, bitmap, offset x and y.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String handle;
    String background;
    String bitmap;
    Point offset;
};

class FUpDownBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FUpDownBoxNode, FViewNode, 63)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
};

class FBitmapRadioButtonNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapRadioButtonNode, FViewNode, 79)
};

}  // namespace Kestrovan
