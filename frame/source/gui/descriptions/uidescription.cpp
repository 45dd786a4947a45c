#include "gui/descriptions/uidescription.h"

#include <cstring>
#include <memory>

#include "containers/cmcontainer.h"
#include "storage/ffilesystem.h"
#include "storage/fnfilesystem.h"
#include "storage/fpath.h"
#include "storage/fresourcearchive.h"
#include "storage/fstream.h"
#include "storage/fxmlattribute.h"

namespace Kestrovan {

namespace {

const struct {
    const char* element;
    int32 tag;
} kStructureElements[] = {
    {"skin", FTagNode::kSkin},
    {"header", FTagNode::kHeader},
    {"info", FTagNode::kInfo},
    {"include", FTagNode::kInclude},
    {"resources", FTagNode::kResources},
    {"bitmap", FTagNode::kBitmap},
    {"scheme", FTagNode::kScheme},
    {"color", FTagNode::kColor},
    {"translations", FTagNode::kTranslations},
    {"templates", FTagNode::kTemplates},
    {"template", FTagNode::kTemplate},
};

uint32 sectionBit(int32 tag) {
    switch (tag) {
        case FTagNode::kHeader:
            return UIParser::kHeaderSection;
        case FTagNode::kResources:
            return UIParser::kResourcesSection;
        case FTagNode::kScheme:
            return UIParser::kSchemeSection;
        case FTagNode::kTemplates:
            return UIParser::kTemplatesSection;
        default:
            return 0;
    }
}

}  // namespace

// --- UIDescription ------------------------------------------------------------

UIDescription::UIDescription() : root(new FTagNode(FTagNode::kSkin)), fileSystem(nullptr) {}

UIDescription::~UIDescription() {
    delete root;
    if (fileSystem)
        fileSystem->dropReference();
}

FTagNode* UIDescription::findSection(int32 tag) const {
    for (int32 i = 0; i < root->getChildCount(); i++)
        if (root->getChild(i)->getTagId() == tag)
            return root->getChild(i);
    return nullptr;
}

FTagNode* UIDescription::section(int32 tag) {
    FTagNode* found = findSection(tag);
    if (!found) {
        found = new FTagNode(tag);
        root->addChild(found);
    }
    return found;
}

void UIDescription::replaceSection(int32 tag, FTagNode* node) {
    FTagNode* old = findSection(tag);
    if (!node || node == old)
        return;
    // The root's children are rebuilt without the old section.
    std::vector<FTagNode*> kept;
    for (int32 i = 0; i < root->getChildCount(); i++)
        if (root->getChild(i) != old)
            kept.push_back(root->getChild(i));
    root->releaseChildren();
    delete old;
    for (FTagNode* child : kept) root->addChild(child);
    root->addChild(node);
}

bool UIDescription::hasSchemeEntries() const {
    FTagNode* scheme = findSection(FTagNode::kScheme);
    return scheme && scheme->getChildCount() > 0;
}

void UIDescription::setResourceLocation(FFileSystem* system, const FPath& base) {
    if (system)
        system->addReference();
    if (fileSystem)
        fileSystem->dropReference();
    fileSystem = system;
    base.getFullPath(basePath);
}

bool UIDescription::getHeaderInfo(const char* key, String& out) const {
    FTagNode* header = findSection(FTagNode::kHeader);
    if (!header || !key)
        return false;
    String wanted;
    wanted.assignText8(key);
    for (int32 i = 0; i < header->getChildCount(); i++) {
        FTagNode* entry = header->getChild(i);
        if (entry->getTagId() == FTagNode::kInfo && entry->name.compareFrom(0, wanted) == 0) {
            out = entry->value;
            return true;
        }
    }
    return false;
}

// --- UIParser -----------------------------------------------------------------

UIParser::UIParser(FStream* stream, const FPath*)
    : FXmlParser(stream),
      description(new UIDescription),
      sectionMask(kAllSections),
      sawRoot(false),
      wrongRoot(false) {}

UIParser::~UIParser() {
    delete description;
}

int32 UIParser::tagOfElement(const char* name) {
    for (const auto& row : kStructureElements)
        if (name && std::strcmp(name, row.element) == 0)
            return row.tag;
    return FTagNode::kUnknown;
}

bool UIParser::startElement(const char* name, CmContainer* attributes, int32 isEmpty, void*) {
    int32 tag = tagOfElement(name);
    if (!sawRoot) {
        sawRoot = true;
        wrongRoot = tag != FTagNode::kSkin;
        if (wrongRoot)
            return false;
        if (!isEmpty)
            open.push_back(description->getRoot());
        return true;
    }
    FTagNode* parent = open.empty() ? description->getRoot() : open.back();
    uint32 bit = parent == description->getRoot() ? sectionBit(tag) : 0;
    if (parent == description->getRoot() && bit && !(sectionMask & bit))
        return isEmpty ? true : skipElement();
    FTagNode* node = parent == description->getRoot() && bit
                         ? (tag == FTagNode::kHeader      ? description->getHeaderNode()
                            : tag == FTagNode::kResources ? description->getResourcesNode()
                            : tag == FTagNode::kScheme    ? description->getSchemeNode()
                                                          : description->getTemplatesNode())
                         : new FTagNode(tag);
    if (attributes) {
        std::unique_ptr<CmIterator> each(attributes->newIterator());
        while (!each->done()) {
            auto* attribute = static_cast<FXmlAttribute*>(each->next());
            if (!attribute)
                continue;
            String* field = attribute->name.compareFrom(0, ConstString("name")) == 0   ? &node->name
                            : attribute->name.compareFrom(0, ConstString("data")) == 0 ? &node->data
                            : attribute->name.compareFrom(0, ConstString("value")) == 0
                                ? &node->value
                                : nullptr;
            if (field) {
                *field = attribute->value;
                field->widen(65001);
            }
        }
    }
    if (node->getParent() != parent)
        parent->addChild(node);
    if (!isEmpty)
        open.push_back(node);
    return true;
}

bool UIParser::endElement(const char*, void*) {
    if (!open.empty())
        open.pop_back();
    return true;
}

bool UIParser::parse() {
    bool parsed = FXmlParser::parse(nullptr);
    return parsed && sawRoot && !wrongRoot;
}

UIDescription* UIParser::takeDescription() {
    UIDescription* taken = description;
    description = nullptr;
    return taken;
}

void UIParser::getErrorText(String& out) const {
    if (!sawRoot || wrongRoot)
        out.assignText16(u"No GUI description!");
    else
        out.assignText16(FXmlParser::getErrorText());
}

// --- UGuiDescription ------------------------------------------------------------

FFileSystem* UGuiDescription::openSkin(const FPath& skinPath, FPath*& descriptionPath) {
    FPath copy(skinPath);
    if (copy.getFileType().matches(FResourceArchive::getFileType())) {
        auto* archive = new FResourceArchive(skinPath);
        if (!archive->open()) {
            archive->dropReference();
            return nullptr;
        }
        descriptionPath = new FPath(ConstString(u"skin.xml"), ConstString(u"/"), FPath::kFile);
        return archive;
    }
    descriptionPath = static_cast<FPath*>(skinPath.clone());
    FNFileSystem* native = FNFileSystem::instance();
    native->addReference();
    return native;
}

}  // namespace Kestrovan
