// UTabView: a bare row of tabs, one per pane handed to it, labelled with the
// pane's title; the selected tab is drawn raised with its label bold. The
// selection is an index that can be bound to a value, so that views bound
// to the same value follow the tabs and the tabs follow the value. The tab
// view draws only the tabs: the panes are neither shown, drawn nor laid out
// by it, and its own children are not drawn either.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UDrawPort;
class UFont;
class UValue;

class UTabView : public UView {
    FCLASS(UTabView, UView)

public:
    // The style words of the description element and their bits.
    enum Style : uint32 {
        kTabsTop = 0x1,
        kTabsBottom = 0x2,
        kHideTabs = 0x4,
        kHideFrame = 0x8,
        kSkipResize = 0x10,
        kRespectValue = 0x20,
    };
    // Bits of the flags word.
    enum Flags : uint16 { kSkipResizeFlag = 0x1, kFollowValue = 0x8 };
    // The scheme's standard elements of a selected and a plain tab.
    static constexpr int32 kSelectedTabElement = 13;
    static constexpr int32 kTabElement = 14;

    UTabView(const URect& frame, uint32 style);
    ~UTabView() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // A tab view with the panes, style, flags, widths, tab area, active
    // index and state and the value; its own references to panes and value.
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onActivate(bool active) override;
    bool onMouseDown(const Point& where) override;
    // Appends a pane (the caller's reference passes to the tab view); the
    // pane does not become a child. Answers 1.
    bool addView(UView* pane) override;
    // Takes the pane out of the list (the reference goes back to the
    // caller); no layout, no redraw. Answers 1.
    bool removeView(UView* pane) override;
    void attached(UView* parent) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override { UView::sizeToFit(hMargin, vMargin); }

    // Stores the index; with a bound value also setValueAndPerform. No redraw.
    virtual void setActiveIndex(int32 index);

    void setValue(UValue* value);
    // Used from the next layout on; 0 computes the width from the titles.
    void setTabWidth(int32 width) { fixedTabWidth = width; }
    int32 getActiveIndex() const { return activeIndex; }
    int32 getPaneCount() const { return panes.getCount(); }
    UView* getPane(int32 index) const { return static_cast<UView*>(panes.at(index)); }
    void getTabRect(int32 index, URect& rect) const;
    int32 getTabWidth() const { return tabWidth; }
    const URect& getTabArea() const { return tabArea; }
    uint32 getStyle() const { return style; }
    uint16 getTabFlags() const { return tabFlags; }
    UValue* getValue() const { return value; }
    bool isActive() const { return active != 0; }

    // What drawContent draws, on a port the caller gives.
    void drawTabs(UDrawPort& port);

protected:
    // Lays the tabs out (only in an open window).
    void layoutTabs();
    // The width of a title in the font; the drawing device's measure.
    virtual int32 measureTitle(const char16* title, const UFont& font);

private:
    struct CopyTag {};
    UTabView(const UTabView& source, CopyTag);
    void raiseMaximum();

    CmLinkedList panes;
    uint32 style = 0;
    uint16 tabFlags = 0;
    int32 tabWidth = 0;
    int32 fixedTabWidth = 0;
    URect tabArea;
    int32 activeIndex = 0;
    UValue* value = nullptr;
    int32 active = 1;
};

}  // namespace Kestrovan
