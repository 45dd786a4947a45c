// UMultiPane: a view that holds several pane views and shows one of them
// at a time inside a themed tab pane, under (or above) a row of tabs titled
// with the panes' titles. A click on a tab, Command-Tab (Command-Shift-Tab
// backwards) or a change of the bound integer value switches the pane. The
// view builder makes it for the 'multipane' element without "hideFrame".
//
// The multi-pane owns one reference to every pane: the shown pane's
// reference sits with the child list, the others' with the pane list.
// Main thread only.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UDrawPort;
class UFont;
class UValue;

class UMultiPane : public UView {
    FCLASS(UMultiPane, UView)

public:
    // The style words of the description element.
    enum Style : int32 {
        kTabsTop = 0x1,
        kTabsBottom = 0x2,
        kHideTabs = 0x4,
        kHideFrame = 0x8,
        kSkipResize = 0x10,
        kRespectValue = 0x20,
    };
    // The flags derived from the style.
    enum Flags : uint16 {
        kSkipResizeFlag = 0x1,
        kHideTabsFlag = 0x2,
        kHideFrameFlag = 0x4,
        kRespectValueFlag = 0x8,
    };
    // The border around the content area and the extra width of a tab.
    static constexpr int32 kMargin = 8;
    static constexpr int32 kTopMargin = 4;
    static constexpr int32 kTabPadding = 18;
    static constexpr int32 kTitleSize = 12;

    UMultiPane(const URect& frame, int32 style);
    // Releases the panes and the value.
    ~UMultiPane() override;
    const MetaClass* getMetaClass() const override { return nullptr; }

    // A change of the bound value shows its pane.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A copy with its own references to the panes and the value.
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override;
    bool onActivate(bool active) override;
    // The scheme's "windowback".
    const UBrush* getBackgroundColor() override;
    // Command-Tab and Command-Shift-Tab switch the panes.
    bool onKeyDown(const UKeyCode& key) override;
    // Appends a pane, taking over the caller's reference. Answers true.
    bool addView(UView* pane) override;
    // Takes the pane out of the list; the reference goes back to the
    // caller. Answers false.
    bool removeView(UView* pane) override;
    void onSizeChanged(const URect& oldBounds) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    // The content area below (or above) the tabs.
    void updateBounds() override;
    // A click on a tab shows its pane.
    bool onMouseDownOutsideShape(const Point& where) override;
    void attached(UView* parent) override;

    // Shows the pane at the index (none when there is no such pane).
    virtual void setActivePane(int32 index);

    // Holds the value (a reference of its own) and follows it; its maximum
    // is raised to the last pane's index.
    void setValue(UValue* value);
    // 0 computes the width from the titles at the next layout.
    void setTabWidth(int32 width) { fixedTabWidth = width; }
    int32 getActiveIndex() const { return activeIndex; }
    // The tab's rectangle in view coordinates.
    void getTabRect(int32 index, URect& rect) const;

    int32 getPaneCount() const { return panes.getCount(); }
    UView* getPane(int32 index) const;
    int32 getTabWidth() const { return tabWidth; }
    const URect& getTabRow() const { return tabRow; }
    uint16 getPaneFlags() const { return paneFlags; }
    UValue* getValue() const { return value; }

    // What drawBackground draws of the tabs, on a port the caller gives.
    void drawTabs(UDrawPort& port);

protected:
    // The width of a title in the font.
    virtual int32 measureTitle(const char16* title, const UFont& font);

private:
    struct CloneTag {};
    UMultiPane(const UMultiPane& source, CloneTag);

    int32 tabHeight();
    void layoutTabs();
    void raiseMaximum();
    bool isShown(const UView* pane) const { return pane && pane->getParent() == this; }

    CmLinkedList panes;
    int32 style;
    uint16 paneFlags = 0;
    int32 tabWidth = 0;
    int32 fixedTabWidth = 0;
    URect tabRow;
    int32 activeIndex = -1;
    UValue* value = nullptr;
    int32 activated = 0;
};

}  // namespace Kestrovan
