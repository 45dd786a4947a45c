// The tag table: the 93 element names of GUI descriptions in the order of
// their tag ids, each with the create function of its node class.
#include <string_view>
#include <unordered_map>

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

FTagNode* createTagNode() {
    return new FTagNode;
}

struct TagRow {
    const char* element;
    FTagNode::CreateFunction create;
};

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

FTagNode* FTagNode::createByTagId(int32 tagId) {
    if (tagId < 0 || tagId >= kTagCount || !kTagTable[tagId].create)
        return nullptr;
    return kTagTable[tagId].create();
}

const char* FTagNode::getElementName(int32 tagId) {
    return tagId >= 0 && tagId < kTagCount ? kTagTable[tagId].element : nullptr;
}

int32 FTagNode::findTagId(const char* element) {
    // The names are unique, so an index by name finds the row the table
    // order would.
    static const std::unordered_map<std::string_view, int32> index = [] {
        std::unordered_map<std::string_view, int32> made;
        for (int32 id = 0; id < kTagCount; id++) made.emplace(kTagTable[id].element, id);
        return made;
    }();
    if (!element)
        return -1;
    auto found = index.find(std::string_view(element));
    return found == index.end() ? -1 : found->second;
}

}  // namespace Kestrovan
