// GTreeObjectsInformer: an informer made of other informers, each of which
// knows one kind of data object. It answers the tree's and the viewers'
// questions by asking its members in turn and keeps the drawing style,
// viewers and refresh of its base.
#pragma once

#include "containers/cmlinkedlist.h"
#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

class GTreeObjectsInformer : public GTreeInformer {
    CMCLASS(GTreeObjectsInformer, GTreeInformer)

public:
    GTreeObjectsInformer();
    GTreeObjectsInformer(GTree* tree, uint32 flags);
    // Shares clones of the other's members.
    GTreeObjectsInformer(const GTreeObjectsInformer& other);
    ~GTreeObjectsInformer() override;
    GTreeObjectsInformer* clone() const override;
    static FObject* create();

    // The list takes over the caller's reference; false for none.
    virtual bool addInformer(GTreeInformer* informer);
    int32 countInformers() const { return members.getCount(); }

    String getTitle(CmObject* object) override;
    bool rename(GTreeEntry* entry, const char16* text) override;
    int32 getIcon(CmObject* object, bool opened, UBitmap*& icon) override;
    bool getEntryIcon(GTreeEntry* entry, bool opened, UBitmap*& icon) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                  int32 row) override;
    bool setupColumns(CmObject* object, UColumnList* columns, int32 style) override;
    bool onEntryClick(GTreeEntry* entry, const URect& cell, int32 column, ITreeViewer* viewer,
                      int32 flags) override;
    bool cellEdited(GTreeEntry* entry, int32 column, CmObject* value, const URect& rect) override;
    bool mayHaveChildren(CmObject* object, GTreeEntry* parent) override;
    bool filter(GTreeEntry* entry) override;
    bool getChildren(CmObject* object, CmContainer& list, int32& options) override;
    int32 hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject* object) override;

private:
    // The first member for which the test answers true.
    template <class Test>
    bool anyMember(Test test) const;

    CmLinkedList members;
};

}  // namespace Kestrovan
