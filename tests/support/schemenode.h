// A node of a GUI description's scheme section as the scheme's templates
// read and write it: a tag, a name, the "data" and "value" texts and owned
// children, for the scheme's tests without the description library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/fstring.h"

namespace KestrovanTest {

class SchemeNode {
public:
    explicit SchemeNode(int32 tag = 21, const char* name = nullptr)
        : name(name ? name : ""), tag(tag) {
        this->name.widen(65001);
    }
    ~SchemeNode() {
        for (SchemeNode* child : children) delete child;
    }
    SchemeNode(const SchemeNode&) = delete;
    SchemeNode& operator=(const SchemeNode&) = delete;

    int32 getTagId() const { return tag; }
    int32 getChildCount() const { return static_cast<int32>(children.size()); }
    SchemeNode* getChild(int32 index) const {
        return index >= 0 && index < getChildCount() ? children[static_cast<size_t>(index)]
                                                     : nullptr;
    }
    void addChild(SchemeNode* child) { children.push_back(child); }
    void releaseChildren() { children.clear(); }

    // Appends an entry with the texts (UTF-8); returns it.
    SchemeNode& add(int32 childTag, const char* childName, const char* valueText,
                    const char* dataText = "") {
        auto* child = new SchemeNode(childTag, childName);
        child->value = Kestrovan::String(valueText);
        child->value.widen(65001);
        child->data = Kestrovan::String(dataText);
        child->data.widen(65001);
        addChild(child);
        return *child;
    }
    int32 countTag(int32 wanted) const {
        int32 count = 0;
        for (SchemeNode* child : children) count += child->tag == wanted ? 1 : 0;
        return count;
    }

    Kestrovan::String name;
    Kestrovan::String data;
    Kestrovan::String value;

private:
    int32 tag;
    std::vector<SchemeNode*> children;
};

}  // namespace KestrovanTest
