// UExpandView: a view of fixed collapsed height (its header) that opens an
// expansion below the header: a view tree built from a named template when
// the view first opens. Opening adds the expansion and grows the view;
// closing removes it and shrinks the view back; every size change is asked
// of the parent, so that rows and columns lay out again. A bound value
// mirrors the state (non-zero: open), so an expansion box or any control on
// the same value opens and closes it. Containers that answer the message
// "UExpandViewAware" with 1 group the expand views below them: a plain click
// on a header opens that view alone, with Option all of them, with Command
// only the clicked one changes.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class IController;
class UValue;

class UExpandView : public UView {
    FCLASS(UExpandView, UView)

public:
    enum Style : uint32 {
        kTitle = 0x1,         // "title": a title label at (5, 0, 40, 20)
        kExchange = 0x2,      // "exchange": kept for the containers
        kStartExpand = 0x4,   // "start-expand": opens as soon as the expansion is set
        kStaticExpand = 0x8,  // "static-expand": the expansion is kept while closed
        kTitleExpand = 0x10,  // "title-expand": a click in the header toggles
    };

    // The title label of style "title" (frame, text): a label made by the
    // controls library (one reference for the caller); without it no label
    // is made.
    typedef UView* (*TitleLabelMaker)(const URect& frame, const char16* text);
    static inline TitleLabelMaker titleLabelMaker = nullptr;
    static inline const FSlot titleLabelMakerSlot{&titleLabelMaker, "UExpandView::titleLabelMaker",
                                                  "kestrovan_gui_views",
                                                  FSlot::filledBy("kestrovan_gui_controls")};

    // Collapsed; the collapsed height is the frame's height. The value (may
    // be null) gets a reference and this view becomes its dependent.
    UExpandView(const URect& frame, uint32 style, const char16* title, UValue* value);
    ~UExpandView() override;

    // Stores the template name and the builder (with a reference); ignored
    // when either is already set. With "start-expand" the view opens at once.
    void setExpansion(const char* templateName, IController* builder);
    // True when the view is in the asked state afterwards; false when it
    // cannot open (no builder, the template builds nothing) or close (no
    // expansion).
    bool setExpanded(bool state);
    // A change asked by a user click: the modifier rules.
    bool setExpandedByUser(bool state);
    // The nearest ancestor answering "UExpandViewAware" with 1, or null.
    UView* findAwareParent() const;
    // Closes every expand view below the aware ancestor except this one,
    // which opens (in the order found); alone without a group.
    void expandExclusive();
    // Every expand view below the aware ancestor gets the state.
    void setGroupExpanded(bool state);
    bool hasGroupSiblings() const;

    bool isExpanded() const { return expanded != 0; }
    int32 getCollapsedHeight() const { return collapsedHeight; }
    UView* getExpansion() const { return expansion; }
    uint32 getStyle() const { return style; }
    UValue* getValue() const { return value; }
    const String& getTemplateName() const { return templateName; }
    // The node's "id": the name by which containers know the view.
    const String& getName() const { return id; }
    void setName(const char* name) { id.assignText8(name ? name : ""); }

    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    bool onMouseDown(const Point& where) override;
    bool containsView(const UView* view) override;
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

private:
    UExpandView(const UExpandView& source, CopyTag);
    bool openExpansion();
    bool closeExpansion();
    void askFrame(const URect& asked);
    // The expand views below the aware ancestor (this one alone without).
    void collectGroup(std::vector<UExpandView*>& group) const;

    uint32 style = 0;
    int32 expanded = 0;
    int32 collapsedHeight = 0;
    UView* expansion = nullptr;
    IController* builder = nullptr;
    String templateName;
    String id;
    UValue* value = nullptr;
};

}  // namespace Kestrovan
