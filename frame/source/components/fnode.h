// Named trees of nodes. A node has a name, a link to its parent and the
// children it holds (one reference each); the names of siblings are kept
// unique by appending " 2", " 3" and so on. Paths name the nodes below a
// root, separated by backslashes. A node stores its name and its children
// in an attribute tree. FTree is the base of the objects that own a tree and
// hand out its root.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class CmContainer;

class FNode : public CmObject {
    CMCLASS(FNode, CmObject)

public:
    // The separator of the names in a path.
    static constexpr char kPathSeparator = '\\';

    FNode();
    // The parent link is set (the node is not added to the parent's
    // children) and the name made unique among the parent's children.
    FNode(const char* name, FNode* parent);
    // Releases the children, last first; their parent links are cleared.
    ~FNode() override;

    // A node of the same name and parent link, without children.
    FNode* clone() const override;

    // "IDString" the name; "Children" the children in order. True.
    bool saveAttributes(FAttributes& attributes) override;
    // Adds the nodes of "Children" through addChild, passing over items that
    // are no node (a record naming another class is not resolved), then
    // takes "IDString" as the name as it is. True.
    bool loadAttributes(FAttributes& attributes) override;

    virtual bool hasSameName(FNode* other);
    virtual String& getName() { return name; }
    // Null is the empty name. Without a parent an empty name changes
    // nothing; with one, a name a sibling has gets " 2", " 3", ... appended.
    virtual void setName(const char* newName);
    // The names below the root (or below base) down to this node; empty for
    // the root. True.
    virtual bool getPath(String& out, FNode* base);
    virtual FNode* findChild(const char* childName);
    virtual FNode* getParent() { return parent; }
    virtual int32 countChildren();
    virtual FNode* getChild(int32 index);
    // The node takes over the caller's reference; a child it holds already
    // stays as it is (true).
    virtual bool addChild(FNode* child);
    // Before index (below 0: at the end); false beyond the count.
    virtual bool insertChild(FNode* child, int32 index);
    // The child's parent link is cleared and the node's reference passes to
    // the caller.
    virtual bool removeChild(FNode* child);
    virtual int32 indexOfChild(FNode* child);
    // Releases every child, last first, clearing their parent links. 0.
    virtual int32 removeAllChildren();
    virtual int32 getIndexInParent();

    bool hasChild(const char* childName) { return findChild(childName) != nullptr; }
    void setParent(FNode* newParent);
    // True when this node is above node (node itself not counted).
    bool isAncestorOf(FNode* node);
    // This node first when asked, then each child, after its descendants
    // when recursive. The container holds the nodes as its mode says.
    void collectNodes(CmContainer* target, bool recursive, bool includeSelf);
    int32 countLeaves();
    // Renames later children that repeat an earlier name; false when any
    // did.
    bool makeChildNamesUnique();
    // The node the path names below this one; an empty path is this node
    // when emptyMeansSelf.
    FNode* findByPath(const char* path, bool emptyMeansSelf);

    static FObject* create();

protected:
    // The parent's children hold a sibling of the name other than this node.
    bool nameTaken(const char* candidate, FNode** holder);
    // For each n from 2 to most, the first child (by index) named exactly
    // prefix, a blank and n ("%s %d"); null where there is none. Index n.
    std::vector<FNode*> numberedChildren(const char* prefix, int64 most);
    // A new child's parent link and a name unique among this node's children.
    void adopt(FNode* child);
    CmArray* makeChildren();

    String name;
    FNode* parent;
    CmArray* children;
};

class FTree : public CmObject {
    CMCLASS(FTree, CmObject)

public:
    FTree() = default;
    FTree* clone() const override { return new FTree; }
    // The root of the tree; the base has none.
    virtual FNode* getRoot() { return nullptr; }

    static FObject* create();
};

}  // namespace Kestrovan
