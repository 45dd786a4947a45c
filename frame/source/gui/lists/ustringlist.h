// UStringList: a scrolling list of texts that owns its strings. A matrix
// view whose rows are the strings, with a single selection mirrored in an
// integer value (-1 = no row) that reports the user's choice to a target.
// Its model is a UStringListDef. UStringListWithTranslation orders its rows
// by translated texts and keeps the untranslated keys beside them.
//
// List flags: 0x1 a double click edits the selected row, 0x2 a single click
// edits it (with 0x1 also set a double click is needed), 0x4 rows are shown
// translated. Style bits 0x1 or 0x8000 widen the first column to fit the
// texts as they are added.
#pragma once

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"

namespace Kestrovan {

class CmContainer;
class CmIterator;
class UIntValue;
class UStringList;

class UStringListDef : public UMatrixDef {
    FCLASS(UStringListDef, UMatrixDef)

public:
    explicit UStringListDef(UStringList* list);
    ~UStringListDef() override;

    // A separator line for "~-~", else the text (translated with list flag
    // 0x4) in the list's font, bold for the marked row, 3 pixels in.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // An inline text edit over the cell by the list flags 0x1 / 0x2.
    bool editCell(const URect& cell, int32 column, int32 row, bool forced) override;
    bool getRowText(int32 row, String& text) override;
    // The drawing pass walks the rows in order instead of looking each up.
    void beginDraw() override { beginRows(); }
    void nextRow() override;
    void endDraw() override { endRows(); }
    // The inline editor's value: its text replaces the selected row's.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    const MetaClass* getMetaClass() const override { return nullptr; }

    void beginRows();
    void endRows();
    // The row's string: the walk's element when it stands at the row, else
    // looked up; null when the row does not exist.
    CmString* stringAt(int32 row);

private:
    UStringList* list;  // the view, not owned
    CmIterator* rowWalk = nullptr;
    int32 walkRow = -1;
};

class UStringList : public UMatrixView {
    FCLASS(UStringList, UMatrixView)

public:
    enum ListFlags : int32 { kEditOnDoubleClick = 0x1, kEditOnClick = 0x2, kTranslate = 0x4 };
    // The style bits that fit the first column to the texts.
    static constexpr uint64 kFitBits = 0x8001;
    // The text of a separator row.
    static constexpr const char16* kSeparator = u"~-~";

    // The matrix style is the low word of the view's style, the scroll
    // style its high word; the bits 0x1000000 and 0x8000000 are cleared and
    // 0x4 (a header) is added with a title.
    UStringList(const URect& frame, int32 scrollStyle, int32 matrixStyle, int32 listFlags,
                const char16* title);
    ~UStringList() override;

    // The same frame, style, flags, marked row and strings.
    CmObject* clone() const override;

    virtual void addString(const char16* text);
    virtual void insertString(int32 index, const char16* text);
    // In ascending order (of the translations with list flag 0x4; the rows
    // keep the keys).
    virtual void addStringSorted(const char16* text);
    // Nothing when the row does not exist.
    virtual void setString(int32 index, const char16* text);
    // Copies of the elements with the fit bits, else the elements themselves.
    virtual void setStrings(const CmContainer& strings);
    // 1; the selection goes to -1 and its target hears of it.
    virtual int32 removeAll();
    virtual void removeString(int32 index);
    // The row's text, or the empty text shared by all lists.
    const String& getString(int32 index) const;
    int32 getCount() const { return strings.getCount(); }

    int32 getSelection() const;
    UIntValue* getSelectionValue() const { return selection; }
    // The selection value's target (not owned) and tag.
    void setSelectionTarget(CmObject* target, int32 tag);

    // The view's selection, then the selection value with the row.
    void selectRow(int32 row) override;
    // The view's handling, then the selection value -1 when it was not.
    void deselectRow(int32 row) override;
    void deselectAll() override;

    int32 getListFlags() const { return listFlags; }
    void setListFlags(int32 flags);
    int32 getMarkedRow() const { return markedRow; }
    void setMarkedRow(int32 row);
    const UFont& getListFont() const { return font; }
    CmLinkedList& getStrings() { return strings; }

protected:
    // Widens the first column to the text's width + 6 with the fit bits.
    void fitColumn(const char16* text);
    // The selection's range and the row count after a change of the rows.
    void countChanged();
    // The view's own style word from the two style words.
    static uint64 combinedStyle(int32 scrollStyle, int32 matrixStyle, bool titled);

    CmLinkedList strings;
    UIntValue* selection = nullptr;
    UFont font;
    int32 listFlags = 0;
    int32 markedRow = -1;
    // Set while the list changes the view's selection itself (selectRow of
    // an exclusive list, removals), so that the rows cleared on the way do
    // not report -1 of their own.
    bool selecting = false;
};

class UStringListWithTranslation : public UStringList {
    FCLASS(UStringListWithTranslation, UStringList)

public:
    UStringListWithTranslation(const URect& frame, int32 matrixStyle, const char16* title);
    ~UStringListWithTranslation() override;

    CmObject* clone() const override;

    // A row (a CmStringWithId numbered by the rows before it) in sorted
    // order: the translation of the text with its key the text, or the text
    // itself with its key the second text.
    virtual void addString(const char16* text, bool translate, const char16* second);
    using UStringList::addString;
    // The row's text when shown, else the key added with it; null when
    // there is none.
    const String* getString(int32 index, bool shown) const;
    using UStringList::getString;
    int32 removeAll() override;

    const CmLinkedList& getKeys() const { return keys; }

private:
    CmLinkedList keys;
};

// The translation of a text by the application's translator, or the text
// itself when there is none.
const char16* translateListText(const char16* text);

}  // namespace Kestrovan
