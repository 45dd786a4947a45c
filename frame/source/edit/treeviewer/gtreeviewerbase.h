// GTreeViewerBase: the viewer that shows a GTree as rows, one per visible
// entry, indented by depth, and lets the user select, expand, rename, open,
// delete, copy, paste and drag its entries. Whatever depends on what the
// entries stand for is asked of the tree's informer; the viewer keeps the
// geometry, the focus and the selection and turns the user's gestures into
// informer calls, tree operations or undoable tree commands.
//
// The base holds the machinery and leaves the row model to its subclasses:
// GTreeViewer (the outline, gtreeviewer.h) and the folder viewer.
//
// The sources: gtreeviewerbase.cpp (construction, rows, focus, sizing,
// changes, commands), gtreeviewerdrawing.cpp (layout and drawing),
// gtreeviewerinput.cpp (mouse, keys, type-ahead, the in-place editor) and
// gtreeviewerdrag.cpp (drags out of and drops onto rows).
#pragma once

#include <unordered_map>

#include "edit/trees/gtreeinformer.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/ukeyselector.h"
#include "gui/graphics/ufont.h"
#include "gui/views/udragpack.h"

namespace Kestrovan {

class FMessage;
class GAction;
class GActionProcessorBase;
class GTreeFilter;
class GTreeIterator;
class GTreeSelection;
class UColumnList;
class UControl;
class UDrawPort;
class UScheme;
class UScrollView;

// A visible row: its number among the rows, the depth of its entry in the
// row walk (0 for the root) and the entry. Operations take it partly filled:
// an entry to find its row, or no entry and a row to find the entry.
struct GTreeRowInfo {
    int32 row = 0;
    int32 depth = 0;
    GTreeEntry* entry = nullptr;
};

class GTreeViewerBase : public GViewer, public IKeySelector, public ITreeViewer {
    FCLASS(GTreeViewerBase, GViewer)

public:
    // The viewer style bits.
    enum Style : uint32 {
        kShowLeaves = 0x1,
        kHideRoot = 0x2,
        kAlwaysExpanded = 0x8,
        kMultiSelect = 0x10,
        kLineMode = 0x20,
        kColumnLines = 0x40,
        kRowLines = 0x80,
        kLastColumnLine = 0x100,
        kRubberSelect = 0x200,
        kReturnToWindow = 0x400,
        kTypeAhead = 0x800,
        kClickWithoutTracking = 0x1000,
        kDragAnywhere = 0x2000,
        kTransparent = 0x4000,
        kMouseOver = 0x8000,
        kDropOnPointerRow = 0x10000,
        kFocusFrameAlways = 0x40000,
        kForcedDrag = 0x80000,
        kMovingEditor = 0x200000
    };
    // Viewer flags of GViewer that the tree viewers read.
    enum TreeViewerFlags : uint32 { kFullWidthHighlight = 0x8, kReportsSelection = 0x10 };
    // The virtual keys the viewers answer.
    enum VirtualKey : uint8 {
        kReturnKey = 4,
        kEscapeKey = 6,
        kEndKey = 9,
        kHomeKey = 10,
        kLeftArrowKey = 11,
        kUpArrowKey = 12,
        kRightArrowKey = 13,
        kDownArrowKey = 14,
        kPageUpKey = 15,
        kPageDownKey = 16,
        kEnterKey = 19
    };
    // The edit mode of a title rename.
    static constexpr int32 kRenameMode = -1000;
    // The tag the viewer reports to its window for Return and double clicks.
    static constexpr int32 kOpenTag = 1;
    // The icon cell's width.
    static constexpr int32 kIconWidth = 20;

    // Attaches to the informer (one reference) and its tree, makes the
    // selection and offers a column list to the informer (column style: 0
    // for the outline, 1 for a folder viewer).
    GTreeViewerBase(const URect& frame, GTreeInformer* informer, int32 columnStyle);
    ~GTreeViewerBase() override;

    // --- The operations the subclasses answer ----------------------------------------

    virtual void setFocusEntry(GTreeEntry* entry, bool collapseOthers, bool reveal, bool select);
    virtual GTreeEntry* getDropTargetEntry() { return nullptr; }
    virtual void selectAll(bool select);
    virtual void invertSelection();
    virtual void redrawEntryRow(GTreeEntry* entry, int32 row);
    virtual bool openFocusEntry() { return false; }
    virtual bool selectParentEntry() { return false; }
    // The type-ahead client (see IKeySelector below).
    virtual bool getFirstKeyItem(String& text, int32& index, GTreeIterator*& walk);
    virtual bool getNextKeyItem(int32& index, GTreeIterator* walk, String& text);
    virtual void keyItemFound(int32 index, GTreeIterator* walk);
    virtual void redrawEntry(GTreeEntry* entry);
    virtual bool computeContentSize(URect& rect);
    // A new walk over the rows (the caller deletes it); none without rows.
    virtual GTreeIterator* newRowIterator() { return nullptr; }
    virtual bool getRowRect(const GTreeRowInfo& info, URect& rect);
    virtual int32 countRows();
    virtual int32 getRowTop(int32 row) { return row * rowHeight + topMargin; }
    virtual int32 getRowAt(int32 y) { return (y - topMargin) / rowHeight; }
    virtual void focusRow(const GTreeRowInfo& info, bool reveal, bool select);
    virtual void stepIntoOrOut(bool) {}
    virtual void expandOrCollapseFocus(bool) {}
    virtual void redrawRow(const GTreeRowInfo&) {}
    virtual void selectRow(const GTreeRowInfo&, const URect&, bool) {}
    virtual void deselectRow(const GTreeRowInfo&, const URect&) {}

    // --- Fields ----------------------------------------------------------------------

    GTreeInformer* getInformer() const { return informer; }
    GTree* getTree() const;
    uint32 getStyle() const { return style; }
    void setStyle(uint32 bits) { style = bits; }
    bool hasStyle(uint32 bit) const { return (style & bit) != 0; }
    int32 getIndent() const { return indent; }
    int32 getRowHeight() const { return rowHeight; }
    int32 getLeftMargin() const { return leftMargin; }
    int32 getTopMargin() const { return topMargin; }
    void setMargins(int32 left, int32 top) { leftMargin = left, topMargin = top; }
    UColumnList* getColumnList() const { return columnList; }
    GTreeEntry* getFocusEntry() const { return focusEntry; }
    // The entry whose contents the application shows elsewhere (flag 0x8);
    // the outline keeps at most one opened.
    GTreeEntry* getOpenedEntry() const { return openedEntry; }
    UControl* getEditControl() const { return editControl; }
    GTreeEntry* getEditEntry() const { return editEntry; }
    int32 getEditColumn() const { return editColumn; }
    int32 getEditMode() const { return editMode; }
    int32 getPendingClickRow() const { return pendingClickRow; }
    void setPendingClickRow(int32 row) { pendingClickRow = row; }
    UKeySelector* getKeySelector() const { return keySelector; }
    uint32 getDragModifier() const { return dragModifier; }
    void setDragModifiers(uint32 drag, uint32 second) {
        dragModifier = drag, secondDragModifier = second;
    }
    uint32 getSecondDragModifier() const { return secondDragModifier; }
    // The selection as the tree selection it is (made when missing).
    GTreeSelection* getTreeSelection();

    // --- Rows -------------------------------------------------------------------------

    // With an entry: its row and depth; without: the entry and depth of the
    // row. False, nothing filled, when the walk ends first.
    bool locateRow(GTreeRowInfo& info);
    bool getEntryRowRect(GTreeRowInfo& info, URect& rect);
    int32 rowOfEntry(GTreeEntry* entry);
    bool locateRowAt(const UPoint& point, GTreeRowInfo& info);
    bool hitRow(const UPoint& point, int32* depth, int32* row);
    bool scrollToRow(int32 row);
    bool updateSize(bool force, bool withRows);
    void revealEntry(GTreeEntry* entry, bool keepOthers);
    void revealEntryWithChildren(GTreeEntry* entry, bool withChildren);
    bool expandToMatches(GTreeFilter& filter);
    void setAllExpanded(bool expand);
    bool setColumnList(UColumnList* list);
    void setTypeAhead(bool on);
    // Adds the style bits of the option words in the text to a constructor
    // style word.
    static void parseStyleOptions(const char* text, uint32& styleWord);

    // --- Selection and commands ---------------------------------------------------

    void setSelection(CmContainer& entries, bool scroll);
    using GViewer::setSelection;
    bool setRowSelected(int32 row, bool select);
    void sendEntrySelected(GTreeEntry* entry);
    void sendValueToWindow(int32 tag);
    int32 performDelete(GAction* action, bool query);
    // The edit controller's action processor, else the global one.
    GActionProcessorBase* getActionProcessor();

    // --- Layout and drawing ---------------------------------------------------------

    void drawRows(UDrawPort& port, const URect& cell, const URect& region, int32 column);
    int32 drawEntryTitle(UDrawPort& port, const URect& rowRect, GTreeEntry* entry, bool noHighlight,
                         bool focusFrame);
    bool drawEntryIcon(UDrawPort& port, const UPoint& origin, GTreeEntry* entry);
    void drawFolderIcon(UDrawPort& port, const UPoint& origin, bool opened);
    int32 getIconWidth(GTreeEntry* entry);
    void getExpandBoxRect(const UPoint& origin, URect& box);
    void drawExpandBox(UDrawPort& port, const UPoint& origin, bool expanded);
    void drawRowLines(const URect& region);
    void drawColumnLines(const URect& region);
    int32 getTreeColumnOffset();
    int32 countVisibleDescendants(GTreeEntry* entry, bool deep);
    // The process-wide folder icons (closed, opened; null for the drawn
    // folder). The set keeps a reference of each.
    static void setFolderIcons(UBitmap* closed, UBitmap* opened);

    // --- Mouse, keys and the in-place editor -------------------------------------

    bool trackSelection(const UPoint& point, bool dragging);
    bool clickExpandBox(const UPoint& point, const GTreeRowInfo& info);
    bool clickExpandBoxAtPoint(const UPoint& point);
    void setEditControl(UControl* control);
    bool startRename(GTreeEntry* entry, const URect& rowRect);
    bool renameEntry(GTreeEntry* entry);
    void insertNewEntry(GTreeEntry* parent);
    // Closes the editor, keeps the context (the viewer owns it from now
    // on) and the edit mode, and closes again.
    void setEditContext(URect* context, int32 mode);

    // --- Drag and drop -----------------------------------------------------------------

    void startDrag();
    bool canAcceptDrag(const UPoint& point, UDragPack* pack) override;
    void clearDropTarget(UDragPack* pack);

    // --- GViewer and UView ---------------------------------------------------------

    GSelection* createSelection() override;
    bool getSelectionRect(GSelection* selection, URect& rect) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    int32 handleMessage(FMessage& message) override;
    bool onMouseUp(const Point&) override { return true; }
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point&) override { return editControl == nullptr; }
    bool onMouseExit(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    void attached(UView* parent) override;
    bool onDragEnter(const Point& where, UDragPack* pack) override;
    bool onDragOver(const Point& where, UDragPack* pack) override;
    bool onDragLeave(const Point& where, UDragPack* pack) override;
    int32 onDrop(const Point& where, UDragPack* pack) override;
    // A viewer of one informer and tree is not copied: a copy would share
    // the informer, the selection, the column list, the key selector and the
    // editor without references of its own.
    CmObject* clone() const override { return nullptr; }

    // --- IKeySelector --------------------------------------------------------------

    bool getCurrentItem(int32& item, int32& cookie, String& text) override;
    bool getNextItem(int32& item, int32 cookie, String& text) override;
    void selectItem(int32 item, int32 cookie) override;

    // --- ITreeViewer ------------------------------------------------------------------

    void treeEntryUpdated(GTreeEntry* entry, int32 message) override;
    UWindow* getViewerWindow() override { return getWindow(); }
    CmIterator* newSelectedEntriesIterator() override;
    CmIterator* newSelectedObjectsIterator() override;

protected:
    // A plain selecting click at the point (the row's entry alone).
    virtual void selectClickAt(const UPoint& point);
    // The informer's handling of a changed tree, column list or editor.
    void treeChanged();
    void columnListChanged();
    void editValueChanged(UValue* value);
    // The objects of a drag: the viewer's selection, a dragged selection or
    // the pack's objects; false when none.
    bool collectDraggedObjects(UDragPack* pack, CmContainer& objects);
    bool acceptsDrop(GTreeEntry* entry, CmContainer& objects);
    // Performs the targets as one action on the processor.
    void performCommands(GAction* action, const char16* title);
    // The "Paste" command; query only asks.
    int32 paste(GAction* action, bool query);
    // The keys of the type-ahead walk.
    bool restartKeyWalk(GTreeIterator* walk, int32& index, String& text);
    // Collapses the entry's ancestors from its parent up (the root stays
    // expanded); expands them from the root down.
    void collapseAncestors(GTreeEntry* entry);
    void expandAncestors(GTreeEntry* entry);
    // The width of the entry's title in the style's font; -1 without a title
    // (0 without an informer or tree). Widths are measured once and kept by
    // entry; a title or font other than the one measured is measured again.
    int32 measureTitle(GTreeEntry* entry);

    int32 indent = 20;
    int32 rowHeight = 16;
    GTreeInformer* informer = nullptr;
    uint32 style = 0;
    UColumnList* columnList = nullptr;
    GTreeEntry* focusEntry = nullptr;
    UControl* editControl = nullptr;
    GTreeEntry* editEntry = nullptr;
    int32 editColumn = 0;
    int32 pendingClickRow = -1;
    URect* editContext = nullptr;
    int32 editMode = -1;
    UKeySelector* keySelector = nullptr;
    int32 leftMargin = 6;
    int32 topMargin = 6;
    uint32 secondDragModifier = 0;
    uint32 dragModifier = UKeyCode::kOption;
    // The walk of a type-ahead search in progress (owned).
    GTreeIterator* keyWalk = nullptr;
    // The entry the type-ahead walk stands on.
    GTreeEntry* keyEntry = nullptr;
    GTreeEntry* openedEntry = nullptr;

private:
    struct MeasuredTitle {
        String title;
        int32 width = 0;
    };
    // The kept title widths, all in titleFont.
    std::unordered_map<const GTreeEntry*, MeasuredTitle> titleWidths;
    UFont titleFont;
};

// The modifier callback of a tree viewer's drags: a copy when the modifiers
// equal the viewer's drag modifier, held to one axis when they equal its
// second drag modifier.
class GTreeViewerModifierCallback : public IModifierCallback {
public:
    GTreeViewerModifierCallback(uint32 copyModifier, uint32 constraintModifier)
        : copyModifier(copyModifier), constraintModifier(constraintModifier) {}
    bool isCopy(int32 modifiers) override { return uint32(modifiers) == copyModifier; }
    bool isConstrained(int32 modifiers) override { return uint32(modifiers) == constraintModifier; }

private:
    uint32 copyModifier;
    uint32 constraintModifier;
};

}  // namespace Kestrovan
