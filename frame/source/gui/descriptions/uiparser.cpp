/*
 * Builds a UI description tree from XML by recursion: startElement turns an element into a node,
 * files it according to the current section, then calls readContent, whose nested parse calls
 * startElement again for the children. The fields state and parent tell each nested call which
 * section it is in and which node takes the children; startElement restores both once the content
 * is read. Character data, comments and end tags are routed by these same fields. The parser owns
 * the description until takeDescription hands it over, after which startElement refuses further
 * elements.
 */
#include "gui/descriptions/uiparser.h"

#include <memory>
#include <vector>

#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/descriptions/uidescription.h"
#include "gui/views/uscheme.h"
#include "storage/fpath.h"

namespace Kestrovan {

namespace {

// Tags that may stand alone or inside another node in the resources section: startElement files
// them under the current parent if there is one, else directly into the resources node.
bool isBitmapKind(int32 tagId) {
    return tagId == FTagNode::kBitmap || tagId == FTagNode::kFilmStrip ||
           tagId == FTagNode::kDynamicBitmap || tagId == FTagNode::kThemeBitmap ||
           tagId == FTagNode::kSection;
}

bool isSortedResource(int32 tagId) {
    switch (tagId) {
        case FTagNode::kCollection:
        case FTagNode::kCursor:
        case FTagNode::kAnimation:
        case FTagNode::kBitmapFont:
        case FTagNode::kShape:
        case FTagNode::kPreset:
        case FTagNode::kCustomSettings:
            return true;
        default:
            return false;
    }
}

// Whether preparing the node does anything of its own: resolving a size or
// a spacing kept as an expression. Preparing nodes that all answer false is a
// walk over the tree that changes nothing.
bool needsPreparing(const FTagNode& node) {
    if (!node.isTag(FTagNode::kView))
        return false;
    if (!static_cast<const FViewNode&>(node).sizeExpression.isEmpty())
        return true;
    if (node.isTag(FRowColumnNode::kTagId))
        return !static_cast<const FRowColumnNode&>(node).spacing.expression.isEmpty();
    if (node.isTag(FCustomViewNode::kTagId))
        return !static_cast<const FCustomViewNode&>(node).spacing.expression.isEmpty();
    return false;
}

}  // namespace

UIParser::UIParser(const char* text, int32 length)
    : FXmlParser(nullptr),
      description(new UIDescription),
      sectionMask(kAllSections),
      state(kTopLevel),
      parent(nullptr),
      skippingContent(false),
      pendingComment(nullptr),
      depth(0) {
    // Null text becomes an empty input of length 0, whatever length was passed, so the stream
    // never gets a null pointer.
    auto* stream = new FMemoryStream(const_cast<char*>(text ? text : ""), text ? length : 0);
    setInput(stream);
    // Drops the reference held since creation; the stream must live on through the one the parser
    // took in setInput.
    stream->dropReference();
    if (guiFlags & kKeepComments)
        setOptions(getOptions() | kReadComments);
}

UIParser::UIParser(FStream* stream, FFileSystem* fileSystem, const FPath* basePath)
    : FXmlParser(stream),
      description(new UIDescription),
      sectionMask(kAllSections),
      state(kTopLevel),
      parent(nullptr),
      skippingContent(false),
      pendingComment(nullptr),
      depth(0) {
    if (fileSystem)
        description->setResourceLocation(fileSystem, basePath);
    if (guiFlags & kKeepComments)
        setOptions(getOptions() | kReadComments);
}

UIParser::~UIParser() {
    delete description;
}

bool UIParser::parse(void* context) {
    return FXmlParser::parse(context);
}

UIDescription* UIParser::takeDescription(bool prepare) {
    UIDescription* taken = description;
    // Clearing the field passes ownership to the caller: the destructor then deletes nothing, and
    // a second call returns null.
    description = nullptr;
    if (taken && prepare && pendingPreparation) {
        FTagNode* templates = taken->getTemplatesNode();
        for (int32 i = 0; i < templates->getChildCount(); i++)
            if (templates->getChild(i)->getTagId() == FTagNode::kTemplate)
                templates->getChild(i)->prepare();
    }
    return taken;
}

void UIParser::getErrorText(String& out) const {
    out.assignText16(FXmlParser::getErrorText());
}

bool UIParser::readContent(bool skip, void* context) {
    // Checked before the increment, so a read that starts at kMaxNestingDepth - 1 is the last one
    // allowed. The limit also bounds the native stack, since each level of content is a recursive
    // call.
    if (depth >= FTagNode::kMaxNestingDepth) {
        errorCode = kMalformed;
        return false;
    }
    depth++;
    // Both flags are saved because skipping nests: a child read inside skipped content ends with
    // the flags still set, while the outermost skip puts back the values from before it.
    bool wasSkipping = skippingContent;
    int32 tokenizerSkipping = skipping;
    if (skip) {
        skippingContent = true;
        skipping = 1;
    }
    bool result = FXmlParser::parse(context);
    skippingContent = wasSkipping;
    skipping = tokenizerSkipping;
    depth--;
    return result;
}

// Makes the node, decides in the switch where it goes, reads the content with state and parent set
// for the children, then restores both. The unique_ptr owns the node until it is filed, so the
// early returns destroy it.
bool UIParser::startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                            void* context) {
    if (!description)
        return false;
    if (skippingContent)
        return isEmpty ? true : readContent(true, context);
    // The node reads its attributes here, before the content is read, so it
    // reads them straight from the tokenizer's list (which stays valid until
    // this call returns) instead of from a copy.
    uint32 savedState = state;
    FTagNode* savedParent = parent;

    int32 tagId = FTagNode::findTagId(name);
    std::unique_ptr<FTagNode> node(tagId >= 0 ? FTagNode::createByTagId(tagId) : nullptr);
    if (node) {
        // The element's attributes are taken once; the node's look-ups then
        // read them from that table.
        FXmlAttributeReading reading(attributes);
        node->readAttributes(attributes);
        // An invalid node is dropped here, so the test below treats it like an unknown tag and
        // skips its content instead of reporting an unexpected tag. Valid nodes are tested for
        // preparation until the first that needs it; the flag then stays set for takeDescription.
        if (validateParsedNodes && !node->isValid())
            node.reset();
        else if (!pendingPreparation)
            pendingPreparation = needsPreparing(*node);
    }
    if (!node)
        return isEmpty ? true : readContent(true, context);

    // Where the node goes: filed (kept by its new parent), discarded, or
    // not kept but given its content.
    FTagNode* filedInto = nullptr;
    bool sorted = false;
    bool discard = false;
    bool skipContent = false;
    bool accepted = true;
    bool conditional = false;
    // Cleared for discarded section elements, so their children see a null parent and are filed by
    // state into the section's own node.
    bool contentParentIsNode = true;
    FTagNode* section = nullptr;

    switch (state) {
        case kTopLevel:
            switch (tagId) {
                case FTagNode::kSkin:
                    discard = true;
                    break;
                case FTagNode::kHeader:
                    state = kHeaderSection;
                    section = description->getHeaderNode();
                    discard = true;
                    break;
                case FTagNode::kResources:
                    state = kResourcesSection;
                    section = description->getResourcesNode();
                    discard = true;
                    break;
                case FTagNode::kScheme:
                    state = kSchemeSection;
                    section = description->getSchemeNode();
                    discard = true;
                    break;
                case FTagNode::kScripts:
                    state = kScriptsSection;
                    section = description->getScriptsNode();
                    discard = true;
                    break;
                case FTagNode::kDefinitions:
                    state = kDefinitionsSection;
                    section = description->getDefinitionsNode();
                    discard = true;
                    break;
                case FTagNode::kTemplates:
                    // The state is left at kTopLevel so that each child template comes back
                    // through this switch and meets the kTemplate case below.
                    section = description->getTemplatesNode();
                    discard = true;
                    break;
                case FTagNode::kTemplate:
                    state = kTemplatesSection;
                    if (sectionMask & kTemplatesSection) {
                        filedInto = description->getTemplatesNode();
                        sorted = true;
                    } else {
                        discard = skipContent = true;
                    }
                    break;
                case FTagNode::kCustomSettings:
                    // Accepted outside resources too; switching the state lets the customitem
                    // children through, which the top-level cases would refuse.
                    state = kResourcesSection;
                    if (sectionMask & kResourcesSection) {
                        filedInto = description->getResourcesNode();
                        sorted = true;
                    } else {
                        discard = skipContent = true;
                    }
                    break;
                case FTagNode::kVariant:
                    conditional = true;
                    break;
                default:
                    accepted = false;
            }
            break;
        case kHeaderSection:
            if (tagId == FTagNode::kInfo || tagId == FTagNode::kInclude ||
                tagId == FTagNode::kBitmap || tagId == FTagNode::kTranslations)
                filedInto = description->getHeaderNode();
            else
                accepted = false;
            break;
        case kResourcesSection:
            if (isBitmapKind(tagId)) {
                filedInto = parent ? parent : description->getResourcesNode();
                sorted = !parent;
            } else if (isSortedResource(tagId)) {
                filedInto = description->getResourcesNode();
                sorted = true;
            } else if (tagId == FTagNode::kArea) {
                filedInto = parent;
            } else if (tagId == FTagNode::kCustomItem) {
                filedInto =
                    parent && parent->getTagId() == FTagNode::kCustomSettings ? parent : nullptr;
            } else if (tagId == FTagNode::kVariant) {
                conditional = true;
            } else {
                accepted = false;
            }
            break;
        case kSchemeSection:
            if (tagId == FTagNode::kCursor || tagId == FTagNode::kColor ||
                tagId == FTagNode::kSize || tagId == FTagNode::kFont)
                filedInto = description->getSchemeNode();
            else
                accepted = false;
            break;
        case kTemplatesSection:
            // Relies on the numeric order of the tag constants: tags up to and including kFrame
            // are refused inside a template, so renumbering them changes what is accepted.
            if (tagId > FTagNode::kFrame && parent)
                filedInto = parent;
            else
                accepted = false;
            break;
        case kScriptsSection:
            if (tagId == FTagNode::kScript)
                filedInto = description->getScriptsNode();
            else
                accepted = false;
            break;
        case kDefinitionsSection:
            if (tagId == FTagNode::kDefine)
                filedInto = description->getDefinitionsNode();
            else if (tagId == FTagNode::kVariant)
                conditional = true;
            else
                accepted = false;
            break;
        default:
            accepted = false;
    }
    (void)section;

    if (!accepted) {
        errorCode = kUnexpectedTag;
        return false;
    }

    if (conditional) {
        auto* evaluator = static_cast<IConditionEvaluator*>(context);
        // Without an evaluator skip is false and the content is read. The name is needed before
        // the node is freed. State and parent are unchanged on this path, so the children are
        // filed as though the variant element were not there, and nothing needs restoring.
        bool skip = evaluator && !evaluator->evaluateCondition(node->name);
        node.reset();
        return isEmpty ? true : readContent(skip, context);
    }

    FTagNode* kept = nullptr;
    if (discard) {
        node.reset();
        contentParentIsNode = false;
    } else if (filedInto) {
        kept = node.release();
        if (sorted)
            filedInto->appendChild(kept);
        else
            filedInto->addChild(kept);
    }
    // A node neither filed nor discarded ('area' without a shape, a lone
    // 'customitem') takes its content and is then dropped.
    FTagNode* contentParent = kept ? kept : node.get();

    bool result = true;
    if (!isEmpty) {
        // With a mask of 0x4, resources sets the state to 0x2 and 0x4 & 0x2 is 0, so its content
        // is skipped, while scheme (0x4) is read. kTopLevel is 0 and would fail against every
        // mask, hence its own test.
        if (!skipContent && (state == kTopLevel || (sectionMask & state))) {
            parent = contentParentIsNode ? contentParent : nullptr;
            result = readContent(false, context);
        } else {
            result = readContent(true, context);
        }
    }
    // A comment still waiting for its next piece may hang under this node, which dies on return;
    // forgetting it keeps comment() from appending to a destroyed node.
    if (node && pendingComment && pendingComment->getParent() == node.get())
        pendingComment = nullptr;
    state = savedState;
    parent = savedParent;
    return result;
}

// The state, not the name, picks the work, which relies on startElement restoring the state only
// after the content read has returned. The scheme is loaded only when it has entries.
bool UIParser::endElement(const char*, void*) {
    if (!description)
        return true;
    if (state == kSchemeSection && description->hasSchemeEntries())
        UScheme::loadFromDescription(description->getSchemeNode());
    else if (state == kHeaderSection)
        description->loadTranslations();
    return true;
}

void UIParser::characterData(const char* text, int32 length, void*) {
    // The tag check is what makes the cast to FScriptNode below valid; text under other nodes, or
    // with no parent, is ignored.
    if (!parent || parent->getTagId() != FTagNode::kScript || !text || length <= 0)
        return;
    // The size counts on decoding never lengthening the text: the reference for an ampersand, for
    // one, shrinks from five characters to one.
    std::vector<char> decoded(static_cast<size_t>(length) + 1);
    FXmlFoldContext fold{FXmlFoldContext::kDecodeReferences, decoded.data()};
    int32 count = foldText(fold, text, length);
    auto* script = static_cast<FScriptNode*>(parent);
    script->text.appendText8(decoded.data(), count);
}

void UIParser::comment(const char* text, void*, int32 isLast) {
    if (!description || skippingContent)
        return;
    // A comment may come in pieces: the first call makes the node and leaves pendingComment set,
    // later calls append to its name, and the one with isLast ends it. A comment in one piece
    // never sets the field.
    if (pendingComment) {
        pendingComment->appendToName(text);
        if (isLast)
            pendingComment = nullptr;
        return;
    }
    // With no current parent, comments in the resources and scheme sections stay in their section;
    // those in other states go under the root.
    FTagNode* target = parent;
    if (!target) {
        if (state == kResourcesSection)
            target = description->getResourcesNode();
        else if (state == kSchemeSection)
            target = description->getSchemeNode();
        else
            target = description->getRoot();
    }
    auto* node = new FCommentNode;
    node->name.assignText8(text ? text : "");
    target->addChild(node);
    if (!isLast)
        pendingComment = node;
}

}  // namespace Kestrovan
