// UFormLayouter: builds simple forms in code. Given a parent view, it adds
// labels, buttons, text fields, string lists, frames and separators one
// after another at a moving insertion point, left-aligned, right-aligned or
// centred, with sizes from the parent's scheme. Labels and buttons stay on
// the current line; text fields, lists, frames and separators end it.
// equalizeWidths gives a set of views a common width.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CmIterator;
class UScheme;
class UValue;
class UView;

class UFormLayouter : public CmObject {
    FCLASS(UFormLayouter, CmObject)

public:
    enum Alignment : int16 { kCentre = 0, kLeft = 1, kRight = 2, kSpread = 3 };
    // The string-list style of addStringList.
    static constexpr int32 kStringListStyle = 0x200010;

    // The string list of addStringList (frame, style): made by the library
    // of lists (one reference for the caller); without it no list is made.
    typedef UView* (*StringListMaker)(const URect& frame, int32 style);
    static inline StringListMaker stringListMaker = nullptr;
    static inline const FSlot stringListMakerSlot{
        &stringListMaker, "UFormLayouter::stringListMaker", "kestrovan_gui_controls",
        FSlot::filledBy("kestrovan_gui_lists")};

    // The area is the parent's content area; the metrics come from its
    // scheme.
    explicit UFormLayouter(UView* parent);
    // A form over a free area without parent: the metrics come from the
    // current main scheme; views are made but added nowhere.
    explicit UFormLayouter(const URect& area);
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override;

    // On the current line.
    UView* addLabel(int32 width, const char16* text, uint32 attachFlags = 0);
    UView* addText(const char16* text, uint32 attachFlags = 0);
    UView* addButton(int32 width, const char16* title, uint32 attachFlags = 0,
                     UValue* value = nullptr, int32 style = 0);
    UView* addStandardButton(const char16* title, uint32 attachFlags = 0, UValue* value = nullptr,
                             int32 style = 0);
    // Ending the line.
    UView* addTextEdit(int32 width, UValue* value = nullptr, int32 style = 0,
                       uint32 attachFlags = 0);
    UView* addStringList(int32 width, int32 height);
    UView* addFrame(int32 width, int32 height, int32 style, const char* title = nullptr);
    UView* addSeparator();

    // Width := the largest of width and every iterated view's width; every
    // view of another width gets it, and every view is added to the
    // container when one is given (unless it is there already). Takes over
    // and deletes the iterator; answers the largest right edge afterwards.
    static int32 equalizeWidths(CmIterator* iterator, UView* container, int32 width);

    // The start values again; the area stays.
    void reset();
    // A row of equally wide rectangles on the current line, without views.
    void placeRow(int32 width, std::vector<URect>& rects);

    void setAlignment(int16 value) { alignment = value; }
    int16 getAlignment() const { return alignment; }
    void moveTo(int32 h, int32 v) {
        x = h;
        y = v;
    }
    int32 getX() const { return x; }
    int32 getY() const { return y; }
    int32 getSpacing() const { return spacing; }
    int32 getLineHeight() const { return lineHeight; }
    const URect& getArea() const { return area; }
    UView* getParent() const { return parent; }

private:
    UScheme* scheme() const;
    int32 metric(int32 index) const;
    // The horizontal start of a line for the alignment.
    int32 lineStart() const;
    URect place(int32 width, int32 height) const;
    UView* finish(UView* view, uint32 attachFlags);
    void advanceOnLine(int32 width);
    void endLine(int32 height);

    URect area;
    int32 x = 0;
    int32 y = 0;
    int32 lineHeight = 0;
    int32 spacing = 0;
    int16 alignment = kLeft;
    UView* parent = nullptr;
};

}  // namespace Kestrovan
