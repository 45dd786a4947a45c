#include "gui/descriptions/ftagnode.h"

#include <array>

#include "containers/cmstring.h"
#include "storage/fstream.h"

namespace Kestrovan {

namespace {

template <int32 id>
FTagNode* createNode() {
    return new FTagNode(id);
}

std::array<FTagNode::CreateFunction, FTagNode::kTagCount>& tagTable() {
    static std::array<FTagNode::CreateFunction, FTagNode::kTagCount> table = [] {
        std::array<FTagNode::CreateFunction, FTagNode::kTagCount> made{};
        made[FTagNode::kUnknown] = &createNode<FTagNode::kUnknown>;
        made[FTagNode::kSkin] = &createNode<FTagNode::kSkin>;
        made[FTagNode::kHeader] = &createNode<FTagNode::kHeader>;
        made[FTagNode::kInfo] = &createNode<FTagNode::kInfo>;
        made[FTagNode::kInclude] = &createNode<FTagNode::kInclude>;
        made[FTagNode::kResources] = &createNode<FTagNode::kResources>;
        made[FTagNode::kBitmap] = &createNode<FTagNode::kBitmap>;
        made[FTagNode::kScheme] = &createNode<FTagNode::kScheme>;
        made[FTagNode::kColor] = &createNode<FTagNode::kColor>;
        made[FTagNode::kTranslations] = &createNode<FTagNode::kTranslations>;
        made[FTagNode::kTemplates] = &createNode<FTagNode::kTemplates>;
        made[FTagNode::kTemplate] = &createNode<FTagNode::kTemplate>;
        return made;
    }();
    return table;
}

}  // namespace

FTagNode::FTagNode(int32 tagId, const char* nameText) : tagId(tagId), parent(nullptr) {
    if (nameText)
        name.assignText8(nameText);
}

FTagNode::~FTagNode() {
    for (FTagNode* child : children) delete child;
}

bool FTagNode::writeBinary(FStream* stream) {
    return stream && FString(name).writeToStream(stream) && FString(data).writeToStream(stream) &&
           FString(value).writeToStream(stream);
}

bool FTagNode::readBinary(FStream* stream) {
    FString texts[3];
    for (FString& text : texts)
        if (!stream || !text.readFromStream(stream))
            return false;
    name = texts[0];
    data = texts[1];
    value = texts[2];
    return true;
}

void FTagNode::addChild(FTagNode* child) {
    if (!child)
        return;
    child->parent = this;
    children.push_back(child);
}

FTagNode* FTagNode::getChild(int32 index) const {
    return index >= 0 && index < getChildCount() ? children[static_cast<size_t>(index)] : nullptr;
}

FTagNode* FTagNode::createByTagId(int32 tagId) {
    if (tagId < 0 || tagId >= kTagCount || !tagTable()[static_cast<size_t>(tagId)])
        return nullptr;
    return tagTable()[static_cast<size_t>(tagId)]();
}

void FTagNode::registerTag(int32 tagId, CreateFunction create) {
    if (tagId >= 0 && tagId < kTagCount)
        tagTable()[static_cast<size_t>(tagId)] = create;
}

}  // namespace Kestrovan
