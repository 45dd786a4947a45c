// GTreeInformer: the tree's adapter to the application's data and the hub
// between one GTree and the viewers that show it. Every question that depends
// on what the data objects are (title, icon, children, may this be dropped
// here, remove these, compare these two) is a virtual operation that a
// subsystem overrides for its kind of data; the base answers neutrally, so a
// tree of plain named entries works with a bare informer. Viewers register
// with the informer, which refreshes entries, tells every viewer and holds
// the drawing style they share.
//
// GTreeDrawStyle: that style (colours, default icons, brush, font).
// ITreeViewer: what the informer asks of the viewers attached to it.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class CmContainer;
class CmIterator;
class GTree;
class GTreeEntry;
class UBitmap;
class UBrush;
class UColumnList;
class UDrawPort;
class UFont;
class UPoint;
class URect;
class UScheme;
class UWindow;

// A viewer as its informer sees it. The tree viewers implement it; the
// informer holds them without references.
class ITreeViewer {
public:
    // Something changed at the entry: message 0 before a reload (the entry
    // then has flag 0x2000); after the refresh 0x100 for a deep one plus 0x200
    // for a reload (0 for neither; a resorted entry that moved has flag
    // 0x1000 meanwhile).
    virtual void treeEntryUpdated(GTreeEntry* entry, int32 message) = 0;
    // The window the viewer is in; null when none.
    virtual UWindow* getViewerWindow() = 0;
    // New iterators over the viewer's selection, deleted by the caller; null
    // when nothing is selected. The entry iterator yields the selected
    // entries, the object iterator what stands for them in the selection.
    virtual CmIterator* newSelectedEntriesIterator() = 0;
    virtual CmIterator* newSelectedObjectsIterator() = 0;

protected:
    ~ITreeViewer() = default;
};

struct GTreeDrawStyle {
    // The nine colours, numbered from 1 as the viewers use them.
    enum : int32 {
        kFocusFrame = 0,
        kSelectedBackground = 1,
        kColor3 = 2,
        kDropTargetBackground = 3,
        kFolderFill = 4,
        kExpandBox = 5,
        kColor7 = 6,
        kGridLines = 7,
        kHighlightedText = 8,
        kColorCount = 9
    };

    // The colours of the current scheme of the main scheme.
    GTreeDrawStyle();
    ~GTreeDrawStyle();
    GTreeDrawStyle(const GTreeDrawStyle&) = delete;
    GTreeDrawStyle& operator=(const GTreeDrawStyle&) = delete;

    // The style's brush, else the scheme's brush 28.
    UBrush* getBrush();
    // A process-wide font set to the style's font (else the scheme's font 9),
    // in colour 9 while highlighted drawing is on. Valid until the next call.
    UFont* getFont();
    // The style keeps copies.
    void setFont(const UFont& font);
    void setBrush(int32 namedColor);
    void setBrush(const UBrush& brush);
    // Releases brush and font and sets the colours to their first values.
    void reset();

    // The viewers' process-wide switch for drawing highlighted rows.
    static bool highlightedDrawing;

    UColor colors[kColorCount];
    UBitmap* defaultIcon = nullptr;
    UBitmap* defaultOpenedIcon = nullptr;
    UBrush* brush = nullptr;
    UFont* font = nullptr;
    UScheme* scheme = nullptr;

private:
    void initColors();
};

class GTreeInformer : public CmObject {
    CMCLASS(GTreeInformer, CmObject)

public:
    // The informer flags.
    enum Flags : uint32 {
        kNoRenaming = 0x1,
        kNoMoving = 0x2,
        kNoCellEditing = 0x4,
        kCopyAndPaste = 0x8,
        kFreeSelections = 0x10,
        kReselectOnClick = 0x20
    };
    // The answers of getIcon.
    enum IconAnswer : int32 { kAskEntry = 0, kIconGiven = 1, kNoIcon = -1 };
    // The viewer messages of a refresh.
    enum : int32 { kRefreshDeep = 0x100, kRefreshReload = 0x200 };

    // Without a tree, flags 0x20.
    GTreeInformer();
    // Holds a reference on the tree and becomes its informer when it has none.
    GTreeInformer(GTree* tree, uint32 flags);
    ~GTreeInformer() override;
    // A copy serves the same tree with its own reference (it does not become
    // the tree's informer), the same flags and a fresh style; no viewers.
    GTreeInformer(const GTreeInformer& other);
    GTreeInformer* clone() const override;
    static FObject* create();

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    GTreeEntry* getDropTarget() const { return dropTarget; }
    void setDropTarget(GTreeEntry* entry) { dropTarget = entry; }
    GTreeDrawStyle& getStyle() { return style; }

    // --- The data adapter ----------------------------------------------------------
    virtual String getTitle(CmObject* object);
    virtual bool rename(GTreeEntry* entry, const char16* text);
    virtual int32 getIcon(CmObject* object, bool opened, UBitmap*& icon);
    virtual bool getEntryIcon(GTreeEntry* entry, bool opened, UBitmap*& icon);
    virtual bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                          int32 row);
    virtual bool setupColumns(CmObject* object, UColumnList* columns, int32 style);
    virtual bool canSelect(int32 column);
    virtual bool onEntryClick(GTreeEntry* entry, const URect& cell, int32 column,
                              ITreeViewer* viewer, int32 flags);
    virtual bool cellEdited(GTreeEntry* entry, int32 column, CmObject* value, const URect& rect);
    virtual bool onKey(GTreeEntry* entry, ITreeViewer* viewer, int32 key);
    virtual bool mayHaveChildren(CmObject* object, GTreeEntry* parent);
    virtual bool filter(GTreeEntry* entry);
    // The list receives the child objects without references; options 0x1
    // invert the tree's sorted default, 0x2 mean the list is in display order.
    virtual bool getChildren(CmObject* object, CmContainer& list, int32& options);
    virtual bool getEntryChildren(GTreeEntry* entry, CmContainer& list, int32& options);
    // -1 no answer (load them), 0 none, positive some.
    virtual int32 hasChildren(CmObject* object, bool foldersOnly);
    virtual bool acceptObjects(CmContainer& objects, GTreeEntry* parent);
    virtual bool removeObjects(CmContainer& objects, CmObject* parent);
    virtual bool moveObjects(CmContainer& objects, CmObject* oldParent, CmObject* newParent);
    virtual int32 deleteEntries(CmContainer& entries);
    virtual bool dropEntries(CmContainer& entries, GTreeEntry* target);
    virtual bool copyEntries(CmContainer& entries, GTreeEntry* target);
    virtual bool dropObjects(CmContainer& objects, GTreeEntry* target, CmObject* dragPack);
    virtual bool copyObjects(CmContainer& source, CmContainer& target);
    virtual bool canAccept(CmObject* object, CmObject* target);
    virtual bool canRemove(CmObject* object, bool recursing);
    virtual bool canRename(CmObject* object);
    virtual int32 getTreeColumn();
    virtual bool onExpandBoxClick(GTreeEntry* entry);
    virtual int32 compareEntries(GTreeEntry* a, GTreeEntry* b);
    virtual void beforeFolderRefresh(CmContainer* selection, CmContainer* saved);
    virtual CmObject* folderRefreshObject(CmObject* argument);
    virtual GTreeEntry* getFocusAfterRefresh(GTreeEntry* entry);
    virtual void afterFolderRefresh(GTreeEntry* entry, CmContainer* selection);
    virtual void mouseOverCell(GTreeEntry* entry, int32 row, int32 column);
    virtual CmObject* getSelectionObject(CmObject* object);
    virtual GTree* getTree();
    virtual void selectionChanged(ITreeViewer* viewer);

    // --- Viewers ------------------------------------------------------------------
    // In attachment order; no references.
    void addViewer(ITreeViewer* viewer);
    void removeViewer(ITreeViewer* viewer);
    int32 countViewers() const { return static_cast<int32>(viewers.size()); }
    // Null out of range.
    ITreeViewer* getViewer(int32 index) const;

    // Refreshes the entry (or the entry of a data object) and tells the
    // viewers.
    void refreshObject(CmObject* objectOrEntry, bool deep, bool reload);
    // What the viewers (or the one given) have selected: the entries, or with
    // otherObjects what else their selections hold; each object once.
    bool collectSelection(CmContainer& container, bool otherObjects, ITreeViewer* viewer);
    // From the entry up, the first data object of the class.
    CmObject* findAncestorData(GTreeEntry* entry, const char* className);
    CmObject* findAncestorDataOf(CmObject* object, const char* className);

protected:
    GTree* tree = nullptr;

private:
    void tellViewers(GTreeEntry* entry, int32 message);

    GTreeEntry* dropTarget = nullptr;
    uint32 flags = kReselectOnClick;
    std::vector<ITreeViewer*> viewers;
    GTreeDrawStyle style;
};

}  // namespace Kestrovan
