// The text display element nodes: 'text' and the elements derived from it,
// the edit field, value box, rational box, option menu, option toggle and
// bitmap text. All keep their style words in one field; the justification
// falls back to a default of the class (centred, left for option menus).
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class FTextDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextDisplayNode, FViewNode, kText)
public:
    // "style", "just", "bgcolor", "displaywidth" (unchanged when missing or
    // empty), "units".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, just, displaywidth, units; the background colour is not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;
    // The justification when "just" is missing or names no word.
    virtual uint32 getDefaultJustification() const { return 0; }

    uint32 style = 0;
    uint32 just = 0;
    String bgcolor;
    int32 displaywidth = -1;
    String units;
};

class FEditNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FEditNode, FTextDisplayNode, kEdit)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

class FValueBoxNode : public FEditNode {
    KESTROVAN_TAG_NODE(FValueBoxNode, FEditNode, kValueBox)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

class FRationalBoxNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FRationalBoxNode, FTextDisplayNode, 62)
};

// Pops down unless its style says "nopopdown"; the popup rectangle is not in
// the binary form.
class FOptionMenuNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FOptionMenuNode, FTextDisplayNode, 64)
public:
    static constexpr uint32 kPopDown = 0x10000;

    FOptionMenuNode() { just = 1; }
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    uint32 getDefaultJustification() const override { return 1; }

    Rect popupSize;
};

class FOptionToggleNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FOptionToggleNode, FTextDisplayNode, 65)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

// A rotation (a choice of words, written from its four flags) and the
// bitmap font, which follows the text display's part in the binary form.
class FBitmapTextDisplayNode : public FTextDisplayNode {
    KESTROVAN_TAG_NODE(FBitmapTextDisplayNode, FTextDisplayNode, 66)
public:
    static constexpr uint32 kRotationMask = 0x78000;

    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String bitmapfont;
};

}  // namespace Kestrovan
