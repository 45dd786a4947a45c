// The tag table: the 93 element names of GUI descriptions in the order of
// their tag ids, each with the create function of its node class.
#include <cstring>

#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/ftextdisplaynodes.h"
#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

namespace {

// FTagNode has no create of its own, and its constructor cannot be pointed to, so row 0 needs this
// function.
FTagNode* createTagNode() {
    return new FTagNode;
}

// A null create marks an element whose name is known but which has no node class.
struct TagRow {
    const char* element;
    FTagNode::CreateFunction create;
};

// The position of a row is its tag id, so the rows must stay in step with FTagNode::Tag; a row put
// in the middle shifts all later ids. The order also carries meaning: getPreviousView takes ids
// from kView (45) up as views. A row too few would leave a null element at the end, which the
// TagIndex constructor would then read.
const TagRow kTagTable[FTagNode::kTagCount] = {
    {"unknown", &createTagNode},
    {"comment", &FCommentNode::create},
    {"skin", &FSkinNode::create},
    {"header", &FHeaderNode::create},
    {"info", &FInfoNode::create},
    {"include", &FIncludeNode::create},
    {"resources", &FResourcesNode::create},
    {"res", &FResNode::create},
    {"bitmap", &FBitmapNode::create},
    {"filmstrip", &FFilmStripNode::create},
    {"dbitmap", &FDynamicBitmapNode::create},
    {"themebitmap", &FThemeBitmapNode::create},
    {"collection", &FCollectionNode::create},
    {"section", &FSectionNode::create},
    {"cursor", &FCursorNode::create},
    {"animation", &FAnimationNode::create},
    {"fontresource", nullptr},
    {"bitmapfont", &FBitmapFontNode::create},
    {"shape", &FShapeNode::create},
    {"area", &FAreaNode::create},
    {"preset", &FPresetNode::create},
    {"scheme", &FSchemeNode::create},
    {"color", &FColorNode::create},
    {"size", &FSizeNode::create},
    {"brush", nullptr},
    {"pen", nullptr},
    {"translations", &FTranslationsNode::create},
    {"scripts", &FScriptsNode::create},
    {"script", &FScriptNode::create},
    {"definitions", &FDefinitionsNode::create},
    {"define", &FDefinitionNode::create},
    {"customsettings", &FCustomSettingsNode::create},
    {"customitem", &FCustomItemNode::create},
    {"templates", &FTemplatesNode::create},
    {"frame", &FFrameNode::create},
    {"row", &FFrameRowNode::create},
    {"col", &FFrameColNode::create},
    {"font", &FFontNode::create},
    {"variant", &FVariantNode::create},
    {"controller", &FControllerNode::create},
    {"separated", &FSeparatorViewNode::create},
    {"property", &FPropertyNode::create},
    {"for", &FForLoopNode::create},
    {"set", &FConditionNode::create},
    {"mutable", &FMutableNode::create},
    {"view", &FViewNode::create},
    {"template", &FTemplateNode::create},
    {"control", &FControlNode::create},
    {"align", &FAlignViewNode::create},
    {"alternative", &FAlternateViewNode::create},
    {"button", &FButtonNode::create},
    {"helpbutton", &FHelpButtonNode::create},
    {"switch", &FSwitchNode::create},
    {"checkbox", &FCheckBoxNode::create},
    {"radiobutton", &FRadioButtonNode::create},
    {"radiogroup", &FRadioGroupNode::create},
    {"scrollbar", &FScrollBarNode::create},
    {"slider", &FSliderNode::create},
    {"knob", &FKnobNode::create},
    {"text", &FTextDisplayNode::create},
    {"edit", &FEditNode::create},
    {"valuebox", &FValueBoxNode::create},
    {"rationalbox", &FRationalBoxNode::create},
    {"updownbox", &FUpDownBoxNode::create},
    {"optmenu", &FOptionMenuNode::create},
    {"opttoggle", &FOptionToggleNode::create},
    {"bitmaptext", &FBitmapTextDisplayNode::create},
    {"image", &FImageNode::create},
    {"label", &FLabelNode::create},
    {"textview", &FTextViewNode::create},
    {"expandable", &FExpandViewNode::create},
    {"rowcol", &FRowColumnNode::create},
    {"rack", &FRackViewNode::create},
    {"bitmapscale", &FBitmapScaleNode::create},
    {"bitmapdisplay", &FBitmapDisplayNode::create},
    {"decor", &FFrameDecorNode::create},
    {"multipane", &FMultiPaneNode::create},
    {"listbox", &FListBoxNode::create},
    {"progressbar", &FProgressBarNode::create},
    {"bitmapradiobutton", &FBitmapRadioButtonNode::create},
    {"graphics", &FGraphicsViewNode::create},
    {"a", &FLinkViewNode::create},
    {"customview", &FCustomViewNode::create},
    {"scrolldisplay", &FScrollDisplayNode::create},
    {"texteditor", &FTextEditorNode::create},
    {"pathselector", &FPathSelectorNode::create},
    {"scrollview", &FScrollViewNode::create},
    {"matrix", &FMatrixViewNode::create},
    {"columns", &FColumnListNode::create},
    {"column", &FColumnNode::create},
    {"extensible", &FExtensibleViewNode::create},
    {"sizehandle", &FSizeHandleNode::create},
    {"hoverpad", &FHoverPadNode::create},
};

}  // namespace

// The range is checked before the table is indexed. The new node has no parent and belongs to the
// caller until it is added to one. A name found by findTagId can still give null here: "brush" is
// row 24, which has no create function.
FTagNode* FTagNode::createByTagId(int32 tagId) {
    if (tagId < 0 || tagId >= kTagCount || !kTagTable[tagId].create)
        return nullptr;
    return kTagTable[tagId].create();
}

// The text is a literal of the table and must not be freed. Rows without a create function have a
// name too, so 24 gives "brush".
const char* FTagNode::getElementName(int32 tagId) {
    return tagId >= 0 && tagId < kTagCount ? kTagTable[tagId].element : nullptr;
}

namespace {

// The rows by name: an open-addressed table of the row ids keyed by a hash
// of the bytes, built once. A name is looked up for every element read, so
// the look-up hashes the bytes it walks anyway and compares one name.
class TagIndex {
public:
    // All slots must read -1 before the first row goes in, since a value below 0 is what marks a
    // free slot for both the filling and find.
    TagIndex() {
        for (int32& slot : slots) slot = -1;
        for (int32 id = 0; id < FTagNode::kTagCount; id++) {
            // A taken slot sends the row on to the next one, wrapping from 511 to 0. find has to
            // walk the same way from the same start, or it would miss rows that were moved on.
            uint32 at = hash(kTagTable[id].element) & kMask;
            while (slots[at] >= 0) at = (at + 1) & kMask;
            slots[at] = id;
        }
    }
    int32 find(const char* element) const {
        // The loop has no bound of its own. It ends because 93 rows leave free slots among the
        // 512, so an unknown name always reaches one. The name must not be null; findTagId checks
        // that.
        for (uint32 at = hash(element) & kMask;; at = (at + 1) & kMask) {
            int32 id = slots[at];
            // Rows are never taken out, so a free slot proves that the name is not further along.
            if (id < 0)
                return -1;
            // Different names can share a slot or a whole hash, so only the full comparison
            // decides.
            if (std::strcmp(kTagTable[id].element, element) == 0)
                return id;
        }
    }

private:
    // Four times the rows, so that most names are found at their first slot.
    static constexpr uint32 kSlots = 512;
    // Works as a remainder only while kSlots is a power of two: (511 + 1) & 511 is 0.
    static constexpr uint32 kMask = kSlots - 1;
    // Keeps the table less than half full as rows are added, which keeps the walks short and
    // guarantees the free slot that ends a failed search.
    static_assert(kSlots > 2 * FTagNode::kTagCount);

    // The 32-bit FNV-1a hash; the unsigned product wraps by design. The cast keeps bytes above 127
    // from being sign-extended where char is signed.
    static uint32 hash(const char* text) {
        uint32 value = 2166136261u;
        for (const char* at = text; *at; at++)
            value = (value ^ static_cast<unsigned char>(*at)) * 16777619u;
        // Folds the high half into the low bits, since the mask keeps just nine of them. For "a"
        // the loop gives 0xE40C292C, the fold 0xE40CCD20, and the walk starts at slot 0x120, which
        // is 288.
        return value ^ (value >> 16);
    }

    // Holds row ids, not pointers, with -1 for a free slot.
    int32 slots[kSlots];
};

}  // namespace

int32 FTagNode::findTagId(const char* element) {
    // The names are unique, so an index by name finds the row the table
    // order would.
    static const TagIndex index;
    // The index is built on the first call, even one with null. The -1 for an unknown name may go
    // straight to createByTagId or getElementName, which both answer null for it.
    return element ? index.find(element) : -1;
}

}  // namespace Kestrovan
