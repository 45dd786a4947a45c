// ULinkView: a view that shows a text (underlined, in the scheme's
// "hyperlink" colour) or a picture like a web link. The pointing hand shows
// over it; a click posts the link to the process-wide browser: "mailTo" with
// the address alone for a "mailto:" link, "openURL" otherwise. The link is
// the view's tooltip as well.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class UBitmap;

class ULinkView : public UView {
    FCLASS(ULinkView, UView)

public:
    ULinkView(const URect& frame, const char16* link);

    // A link view showing the text in a label that fills it.
    static ULinkView* create(const URect& frame, const char16* text, const char16* link);
    // A link view showing the bitmap in an image view of the frame's size.
    static ULinkView* createWithImage(const URect& frame, UBitmap* bitmap, const char16* link);

    CmObject* clone() const override;
    // With a process-wide browser and a link, posts the link to it and
    // answers true; otherwise the view's own handling.
    bool onMouseDown(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    // The text goes to the label, when there is one.
    void setTitle(const char16* text) override;

    // Sets the link and the tooltip.
    void setLink(const char16* link);
    const String& getLink() const { return link; }
    UView* getLabelView() const { return labelView; }

private:
    ULinkView(const ULinkView& source, CopyTag);

    UView* labelView = nullptr;  // a child, or null
    String link;
};

}  // namespace Kestrovan
