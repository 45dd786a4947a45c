// FTagNode: a node of a parsed GUI description, one per XML element: its tag
// id (the element's row in the tag table), its parent, the children it owns
// in document order, and the element's "name", "data" and "value" texts.
// Nodes have a binary form (the three texts in the string stream form), read
// and written by the compiled-skin cache.
//
// Of the description node classes, this is the base node with the tag ids of
// the document structure; the node classes of the other elements, with their
// own fields and binary forms, arrive with the rest of the description model.
#pragma once

#include <vector>

#include "base/fstring.h"

namespace Kestrovan {

class FStream;

class FTagNode {
public:
    enum Tag : int32 {
        kUnknown = 0,
        kSkin = 2,
        kHeader = 3,
        kInfo = 4,
        kInclude = 5,
        kResources = 6,
        kBitmap = 8,
        kScheme = 21,
        kColor = 22,
        kTranslations = 26,
        kTemplates = 33,
        kTemplate = 38,
        kTagCount = 93
    };
    typedef FTagNode* (*CreateFunction)();

    explicit FTagNode(int32 tagId = kUnknown, const char* name = nullptr);
    // Destroys the children.
    virtual ~FTagNode();

    FTagNode(const FTagNode&) = delete;
    FTagNode& operator=(const FTagNode&) = delete;

    virtual int32 getTagId() const { return tagId; }
    // The three texts; false on a short read or write.
    virtual bool writeBinary(FStream* stream);
    virtual bool readBinary(FStream* stream);

    // Takes over the child, sets its parent and appends it.
    void addChild(FTagNode* child);
    void appendChild(FTagNode* child) { addChild(child); }
    // Hands the children over without destroying them.
    void releaseChildren() { children.clear(); }
    int32 getChildCount() const { return static_cast<int32>(children.size()); }
    FTagNode* getChild(int32 index) const;
    FTagNode* getParent() const { return parent; }
    void setParent(FTagNode* node) { parent = node; }

    String name;
    String data;
    String value;

    // A new node of the class registered for the id; null for an id without
    // a create function.
    static FTagNode* createByTagId(int32 tagId);
    static void registerTag(int32 tagId, CreateFunction create);

private:
    int32 tagId;
    FTagNode* parent;
    std::vector<FTagNode*> children;
};

}  // namespace Kestrovan
