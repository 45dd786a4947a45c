// UColumn and UColumnList: the columns of a list view. A column has a width,
// a minimum width, a number that identifies it whatever its place, a name
// (its key, translated into its title), a title, a tooltip and flags; the
// list keeps its columns in display order with list-wide flags that say what
// the user may do with them, and the sorting column with its direction.
// Matrix views lay out their cells by the visible columns, header views draw
// and edit the list; both watch it as dependents.
//
// Stored forms: an attribute tree ("Columns", "Flags", "SortingCol"), the
// binary form of object archives (tooltips are not stored; reading sets
// "translate"), and the column setup of a view ("columns" entries of
// "width", "number", "visible") kept in the defaults under
// "ColumnListSetup".
#pragma once

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class BitSet;
class FAttributes;

// Measures the widest content of a column for the header's auto-fit.
class UColumnListWidthSource {
public:
    virtual ~UColumnListWidthSource() = default;
    // The width in pixels of the widest content of the column of that number.
    virtual int32 getColumnContentWidth(int32 number) = 0;
};

class UColumn : public CmObject {
    CMCLASS(UColumn, CmObject)

public:
    enum Flags : uint32 {
        kMovable = 0x01,
        kVisible = 0x02,
        kSortable = 0x04,
        kHideable = 0x08,
        kUntranslated = 0x10,  // the title is the name itself
        kFixedWidth = 0x20,    // no resize zone at its right edge
        kBitmapTitle = 0x40,   // the header shows "bmColumn" + the name without blanks
    };

    // A minimum width of -1 takes the width. Flags 0x03 with translate,
    // 0x13 without; the title is the translated name when translate is set
    // and the name is not empty, else the name. The number is left to the
    // list (0 here).
    UColumn(int32 width, const char16* name, int32 minWidth, bool translate, const char16* tooltip);
    // Width 0, no name, minimum width -1 (0), untranslated.
    UColumn();
    UColumn(const UColumn& other);
    ~UColumn() override;
    UColumn& operator=(const UColumn&) = delete;

    static FObject* create();
    CmObject* clone() const override;

    // Versions 0 to 2 are read; version 2 is written.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    int32 getWidth() const { return width; }
    void setWidth(int32 pixels) { width = pixels; }
    int32 getMinWidth() const { return minWidth; }
    void setMinWidth(int32 pixels) { minWidth = pixels; }
    int32 getNumber() const { return number; }
    void setNumber(int32 value) { number = value; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    bool hasFlag(uint32 bit) const { return (flags & bit) != 0; }
    void setFlag(uint32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
    bool isVisible() const { return hasFlag(kVisible); }
    const FString& getName() const { return name; }
    const FString& getTitle() const { return title; }
    void setTitle(const ConstString& text) { title = text; }
    const FString& getTooltip() const { return tooltip; }
    void setTooltip(const ConstString& text) { tooltip = text; }
    // The column's own attribute tree, for the code that uses the column.
    FAttributes& getAttributes() { return *attributes; }

    // The title from the name: translated unless the column is untranslated
    // or the name is empty; an empty translation falls back to the name.
    void rebuildTitle();

    // Limits of the stored forms: widths beyond these are refused by the
    // readers (a view never needs more).
    static constexpr int32 kMaxStoredWidth = 1 << 20;

private:
    FAttributes* attributes;
    int32 width = 0;
    int32 minWidth = 0;
    FString name;
    FString title;
    FString tooltip;
    int32 number = 0;
    uint32 flags = 0x13;
};

class UColumnList : public CmObject {
    CMCLASS(UColumnList, CmObject)

public:
    enum Flags : uint16 {
        kMove = 0x001,
        kSize = 0x002,
        kTranslate = 0x004,
        kSort = 0x008,
        kHideable = 0x010,
        kDescending = 0x020,
        // Set only while a change is signalled.
        kSortingChanged = 0x040,
        kDirectionToggled = 0x080,
        kVisibilityChanged = 0x100,
        kHideMenu = 0x200,  // the header offers a menu to show and hide columns
    };
    // The exceptions that addColumn and insertColumn take.
    enum AddFlags : uint32 {
        kNotMovable = 0x01,
        kFixed = 0x02,
        kNotTranslated = 0x04,
        kNotSortable = 0x08,
        kNotHideable = 0x10,
    };
    // The key and version of a stored setup in the defaults.
    static constexpr const char* kSetupKey = "ColumnListSetup";
    static constexpr int32 kSetupVersion = 0;
    // The most columns the readers take; more are refused.
    static constexpr int32 kMaxStoredColumns = 4096;

    explicit UColumnList(uint16 flags);
    // Flags 0x003.
    UColumnList();
    UColumnList(const UColumnList& other);
    ~UColumnList() override;
    UColumnList& operator=(const UColumnList&) = delete;

    static FObject* create();
    CmObject* clone() const override;

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // --- Contents ------------------------------------------------------------------

    // Width -1: the title's width in the scheme's "column" font plus 11 (null
    // without a title); width 0: null. Numbered by the count before it. No
    // change is signalled.
    virtual UColumn* addColumn(int32 width, const char16* title, int32 minWidth, uint32 addFlags,
                               const char16* tooltip);
    // Before the list position; null for a width below 1. Numbered one above
    // the highest number (0 in an empty list); kFixed is not honoured.
    virtual UColumn* insertColumn(int32 position, int32 width, const char16* name, int32 minWidth,
                                  uint32 addFlags, const char16* tooltip);
    UColumn* insertColumn(int32 width, const char16* name, int32 minWidth, uint32 addFlags,
                          const char16* tooltip) {
        return insertColumn(0, width, name, minWidth, addFlags, tooltip);
    }
    void removeAllColumns();
    bool removeColumn(UColumn* column);
    // The n-th visible column; the numbers above its number close up. 0 when
    // n is out of range.
    int32 removeVisibleColumnAt(int32 n);

    int32 getCount() const { return columns.getCount(); }
    int32 countVisibleColumns() const;
    int32 getVisibleWidth() const;
    // The column at a list position (all columns counted), or null.
    UColumn* getColumnAt(int32 position) const;
    const CmLinkedList& getColumns() const { return columns; }

    // --- Look-ups ------------------------------------------------------------------

    UColumn* findColumn(int32 number) const;
    UColumn* findColumnByName(const ConstString& name) const;
    UColumn* getVisibleColumn(int32 n) const;
    int32 getVisibleColumnNumber(int32 n) const;
    int32 getVisibleIndex(int32 number) const;
    // The first visible column whose right edge is beyond x; -1 past the last.
    int32 getColumnNumberAt(int32 x) const;
    int32 getVisibleIndexAt(int32 x) const;
    // 1 with the column's edges (those it would have when hidden); 0 when
    // absent.
    int32 getColumnExtent(int32 number, int32& left, int32& right) const;
    int32 getColumnExtentAt(int32 position, int32& left, int32& right) const;

    // --- Changes ------------------------------------------------------------------

    // 0 when absent or below the minimum; else a deferred change 1 and 1.
    int32 setColumnWidth(int32 number, int32 width);
    int32 setColumnMinWidth(int32 number, int32 minimum);
    // 1 when something changed (a column that cannot hide stays visible).
    int32 setColumnVisible(int32 number, bool visible);
    // Hideable columns follow the bit of their number, the others show.
    int32 setVisibleColumns(const BitSet& bits);
    // 0 for an empty list; else the visible numbers as bits and 1.
    int32 getVisibleColumns(BitSet& bits) const;
    // 1 when the column moved (positions count all columns).
    int32 moveColumn(int32 from, int32 to);

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool hasFlag(uint16 bit) const { return (flags & bit) != 0; }
    int16 getSortingColumn() const { return sortingColumn; }
    void setSortingColumn(int32 number) { sortingColumn = int16(number); }
    // The sorting column and direction as the header changes them: set,
    // signalled with 0x040 (and 0x080 when only the direction flipped), then
    // cleared.
    void changeSorting(int32 number, bool descending);
    UColumnListWidthSource* getWidthSource() const { return widthSource; }
    void setWidthSource(UColumnListWidthSource* source) { widthSource = source; }

    // --- Setups ------------------------------------------------------------------

    // A new tree (one reference for the caller) of one "columns" entry per
    // column in list order: "width", "number", "visible".
    FAttributes* createSetup() const;
    // Applies a stored setup (nothing unless it is an attribute tree): the
    // columns it names come first in its order with its widths and
    // visibility, the rest keep their order behind them. Nothing is
    // signalled. True when a tree was applied.
    bool applySetup(CmObject* stored);
    // The setup in the defaults group of the name; false without a pool or
    // name.
    bool storeSetup(const char* setupName) const;
    bool restoreSetup(const char* setupName);
    // Takes the other list's columns (cloned), flags, sorting column and
    // width source; nothing is signalled.
    void assign(const UColumnList& other);

private:
    // Takes the column into the list (list owns it), returned.
    UColumn* adopt(UColumn* column, int32 position);
    // Signals change 1 with the transient flags set, then clears them.
    void signalWith(uint16 transient);

    CmLinkedList columns;
    uint16 flags;
    int16 sortingColumn = 0;
    UColumnListWidthSource* widthSource = nullptr;
};

}  // namespace Kestrovan
