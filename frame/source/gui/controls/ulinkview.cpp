/*
 * Makes a text or a picture act as a web link. The link string is kept in the view and mirrored in
 * its tooltip; a click posts it to the process-wide browser. A text link holds its label both as a
 * child, which draws it, and in labelView, through which title changes reach it; a picture link
 * leaves labelView null. Static initialisation installs the maker through which the element makers
 * create these views.
 */
#include "gui/controls/ulinkview.h"

#include "gui/controls/ghtmlbrowser.h"
#include "gui/controls/ulabel.h"
#include "gui/core/uelementmakers.h"
#include "gui/views/ucursor.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// The scheme colour of links.
constexpr int32 kHyperlinkColor = 35;

const bool registered = [] {
    UElementMakers::linkView = [](const URect& rect, const char16* text,
                                  const char* link) -> UView* {
        String wideLink;
        wideLink.assignUtf8(link ? link : "");
        // A null text gives a link view without a label, so a later setTitle on it has no effect.
        if (text)
            return ULinkView::create(rect, text, wideLink.chars16());
        return new ULinkView(rect, wideLink.chars16());
    };
    return true;
}();

}  // namespace

ULinkView::ULinkView(const URect& frame, const char16* link) : UView(frame, nullptr) {
    setLink(link);
}

ULinkView::ULinkView(const ULinkView& source, CopyTag tag) : UView(source, tag), link(source.link) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
    // The label is cloned because each link view needs a child of its own; labelView must point at
    // the copy's child, not at the source's.
    if (source.labelView) {
        labelView = static_cast<UView*>(source.labelView->clone());
        addView(labelView);
    }
}

CmObject* ULinkView::clone() const {
    return new ULinkView(*this, CopyTag());
}

ULinkView* ULinkView::create(const URect& frame, const char16* text, const char16* link) {
    auto* label = new ULabel(URect(0, 0, frame.getWidth(), frame.getHeight()), text, 0, 0);
    // getFont gives a const reference, so the colour and underline go into a copy that setFont
    // hands back.
    UFont font(label->getFont());
    if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
        font.setColor(scheme->getColor(kHyperlinkColor));
    font.setStyle(UFont::kUnderline);
    label->setFont(font);
    label->sizeToFit(0, 0);

    auto* view = new ULinkView(frame, link);
    view->addView(label);
    view->labelView = label;
    view->sizeToFit(0, 0);
    // Set after both fits, so the attachment governs later resizes of the view and not this first
    // sizing.
    label->setAttachFlags(kAttachAll);
    return view;
}

ULinkView* ULinkView::createWithImage(const URect& frame, UBitmap* bitmap, const char16* link) {
    auto* view = new ULinkView(frame, link);
    view->addView(new UImage(URect(0, 0, frame.getWidth(), frame.getHeight()), bitmap));
    return view;
}

bool ULinkView::onMouseDown(const Point& where) {
    GHTMLBrowser* browser = GHTMLBrowser::instance;
    if (!browser || link.isEmpty())
        return UView::onMouseDown(where);
    const char16* text = link.chars16();
    static const char16 prefix[] = u"mailto:";
    // Counts matching characters, case-sensitively. A shorter link stops at its terminator, so
    // nothing is read past its end. For "mailto:info" n reaches 7 and "info" is posted;
    // "Mailto:info" stops at 0 and is posted whole as a URL.
    int32 n = 0;
    while (n < 7 && text[n] == prefix[n]) n++;
    if (n == 7)
        GHTMLBrowser::postMailTo(browser, text + 7);
    else
        GHTMLBrowser::postOpenURL(browser, text);
    return true;
}

bool ULinkView::onMouseEnter(const Point&) {
    UCursor::setCursorByName("pointhand");
    return true;
}

void ULinkView::setTitle(const char16* text) {
    if (labelView)
        labelView->setTitle(text);
}

void ULinkView::setLink(const char16* newLink) {
    link.assignText16(newLink ? newLink : u"");
    setTooltip(link.chars16());
}

}  // namespace Kestrovan
