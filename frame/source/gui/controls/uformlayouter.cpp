/*
 * Lays out form views at an insertion point x, y and adds them to the parent, if there is one.
 * Each adding method takes a rectangle from place, then moves the point with advanceOnLine,
 * endLine or its own arithmetic, and last passes the view to finish. That order matters, since
 * place reads the point that the next step changes. Sizes come from the scheme through metric. The
 * meaning of x depends on the alignment: left edge, right edge or centre of the next view.
 */
#include "gui/controls/uformlayouter.h"

#include "containers/cmcontainer.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/useparatorview.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// The first four are indices for UScheme::getMetric; the others select a font for getFont and a
// control kind for createControl.
constexpr int32 kMarginMetric = 0;
constexpr int32 kButtonHeightMetric = 1;
constexpr int32 kButtonWidthMetric = 2;
constexpr int32 kFieldHeightMetric = 3;
constexpr int32 kLabelFont = 1;
constexpr int32 kTextButtonKind = 0;

}  // namespace

UFormLayouter::UFormLayouter(UView* parent)
    : area(0, 0, parent ? parent->getWidth() : 0, parent ? parent->getHeight() : 0),
      parent(parent) {
    // Needs parent to be set already, because the metrics are looked up through its scheme.
    reset();
}

UFormLayouter::UFormLayouter(const URect& area) : area(area) {
    reset();
}

CmObject* UFormLayouter::clone() const {
    // The constructor runs reset, so the whole layout state is copied over it afterwards; a new
    // state field must be added here too. The copy shares the parent and would add its views
    // there.
    auto* copy = new UFormLayouter(area);
    copy->x = x;
    copy->y = y;
    copy->lineHeight = lineHeight;
    copy->spacing = spacing;
    copy->alignment = alignment;
    copy->parent = parent;
    return copy;
}

UScheme* UFormLayouter::scheme() const {
    return parent ? schemeOf(parent) : UScheme::getCurrent(UScheme::mainScheme);
}

// Without a scheme every metric is 0, so spacing, line heights and standard button widths collapse
// to 0.
int32 UFormLayouter::metric(int32 index) const {
    UScheme* s = scheme();
    return s ? s->getMetric(index) : 0;
}

void UFormLayouter::reset() {
    // Read first, because x and y are inset by it: an area starting at 0, 0 with spacing 10 gives
    // the point 10, 10.
    spacing = metric(kMarginMetric);
    const Rect& a = area;
    x = a.left + spacing;
    y = a.top + spacing;
    lineHeight = metric(kFieldHeightMetric);
    alignment = kLeft;
}

// For an area from 0 to 200 with spacing 10 this gives 10 for left, 190 for right and 100
// otherwise. setAlignment does not call it, so after a change of alignment x stays until a line
// ends or moveTo is called.
int32 UFormLayouter::lineStart() const {
    const Rect& a = area;
    switch (alignment) {
        case kLeft:
            return a.left + spacing;
        case kRight:
            return a.right - spacing;
        default:
            return (a.left + a.right) / 2;
    }
}

URect UFormLayouter::place(int32 width, int32 height) const {
    switch (alignment) {
        case kLeft:
            return URect(x, y, x + width, y + height);
        case kRight:
            return URect(x - width, y, x, y + height);
        default:
            // Half the width goes to each side of x, in whole pixels: at x 100 a width of 80 spans
            // 60 to 140. kSpread is treated as centred here.
            return URect(x - width / 2, y, x + width / 2, y + height);
    }
}

// Centred views leave x alone, so another view on the same line gets the same centre.
void UFormLayouter::advanceOnLine(int32 width) {
    if (alignment == kLeft)
        x += width + spacing;
    else if (alignment == kRight)
        x -= width + spacing;
}

void UFormLayouter::endLine(int32 height) {
    // Only the height of the view that ends the line counts: y 10, height 20 and spacing 10 give
    // 40.
    y += spacing + height;
    x = lineStart();
}

UView* UFormLayouter::finish(UView* view, uint32 attachFlags) {
    if (!view)
        return nullptr;
    // Flags of 0 mean that the view keeps the attach flags it was made with.
    if (attachFlags)
        view->setAttachFlags(attachFlags);
    if (parent)
        parent->addView(view);
    return view;
}

UView* UFormLayouter::addLabel(int32 width, const char16* text, uint32 attachFlags) {
    // Set again for each label, since a button before it may have left the button height here.
    lineHeight = metric(kFieldHeightMetric);
    int32 justification = alignment == kLeft || alignment == kRight ? ULabel::kLeft : 0;
    auto* label = new ULabel(place(width, lineHeight), text, justification, 0);
    advanceOnLine(width);
    return finish(label, attachFlags);
}

UView* UFormLayouter::addText(const char16* text, uint32 attachFlags) {
    UScheme* s = scheme();
    // Null text is measured as an empty string; without a scheme there is no font to measure with
    // and the width is 0.
    int32 width = s ? measureStringWidth(s->getFont(kLabelFont), text ? text : u"") : 0;
    return addLabel(width, text, attachFlags);
}

UView* UFormLayouter::addButton(int32 width, const char16* title, uint32 attachFlags, UValue* value,
                                int32 style) {
    UScheme* s = scheme();
    lineHeight = metric(kButtonHeightMetric);
    UView* button =
        s ? s->createControl(kTextButtonKind, place(width, lineHeight), style, value, title)
          : nullptr;
    // The point moves even when no scheme could make the button, so the views that follow keep
    // their places and the caller gets null.
    advanceOnLine(width);
    return finish(button, attachFlags);
}

UView* UFormLayouter::addStandardButton(const char16* title, uint32 attachFlags, UValue* value,
                                        int32 style) {
    return addButton(metric(kButtonWidthMetric), title, attachFlags, value, style);
}

UView* UFormLayouter::addTextEdit(int32 width, UValue* value, int32 style, uint32 attachFlags) {
    lineHeight = metric(kFieldHeightMetric);
    auto* edit = new UTextEdit(place(width, lineHeight), style, value, nullptr, 0);
    endLine(lineHeight);
    return finish(edit, attachFlags);
}

UView* UFormLayouter::addStringList(int32 width, int32 height) {
    UView* list =
        stringListMaker ? stringListMaker(place(width, height), kStringListStyle) : nullptr;
    // The space is used up even if no list was made.
    endLine(height);
    return finish(list, 0);
}

UView* UFormLayouter::addFrame(int32 width, int32 height, int32 style, const char* title) {
    auto* frame = new UFrame(place(width, height), style, title);
    endLine(height);
    return finish(frame, 0);
}

UView* UFormLayouter::addSeparator() {
    const Rect& a = area;
    // With spacing 10 and y 40, s is 5: the separator spans 45 to 50 and the next line starts at
    // 60. It runs over the full width of the area, without the side margins.
    int32 s = spacing / 2;
    auto* separator = new USeparator(URect(a.left, y + s, a.right, y + 2 * s));
    y += spacing + 2 * s;
    x = lineStart();
    return finish(separator, 0);
}

// Needs two passes, because the common width is known only after every view has been seen: views
// 40 and 70 wide with a given width of 50 all become 70. Objects that are not views are skipped.
// The iterator must come from new, and the result is never below 0.
int32 UFormLayouter::equalizeWidths(CmIterator* iterator, UView* container, int32 width) {
    if (!iterator)
        return 0;
    for (iterator->first(); !iterator->done();)
        if (auto* view = dynamic_cast<UView*>(iterator->next()))
            width = std::max(width, view->getFrame().getWidth());
    int32 right = 0;
    for (iterator->first(); !iterator->done();) {
        auto* view = dynamic_cast<UView*>(iterator->next());
        if (!view)
            continue;
        if (view->getFrame().getWidth() != width) {
            URect changed(view->getFrame());
            static_cast<Rect&>(changed).right = changed.left + width;
            view->setFrame(changed, false);
        }
        // A view already inside the container is not added twice.
        if (container && view->getParent() != container)
            container->addView(view);
        right = std::max(right, int32(view->getFrame().right));
    }
    delete iterator;
    return right;
}

// Fills the rectangles already in the vector, whose size sets the count, with the current y and
// lineHeight. The line is not ended. With right alignment the first rectangle is the rightmost
// one.
void UFormLayouter::placeRow(int32 width, std::vector<URect>& rects) {
    const int32 n = int32(rects.size());
    const Rect& a = area;
    for (int32 k = 0; k < n; k++) {
        Rect& r = rects[size_t(k)];
        int32 left;
        switch (alignment) {
            case kLeft:
                left = x + k * (width + spacing);
                break;
            case kRight:
                left = x - k * (width + spacing) - width;
                break;
            case kSpread: {
                // The free space is split into n + 1 equal gaps: three widths of 40 in an area of
                // 200 leave gaps of 20 and start at 20, 80 and 140.
                int32 gap = (a.right - a.left - n * width) / (n + 1);
                left = a.left + gap + k * (gap + width);
                break;
            }
            case kCentre:
                // Centres the whole row on x: at x 100, three widths of 40 with spacing 10 start
                // at 30, 80 and 130 and end at 170.
                left = x - (n * width) / 2 - ((n - 1) * spacing) / 2 + k * (width + spacing);
                break;
            default:
                return;
        }
        r.left = left;
        r.right = left + width;
        r.top = y;
        r.bottom = y + lineHeight;
    }
    if (alignment == kLeft)
        x += n * (width + spacing);
    else if (alignment == kRight)
        x -= n * (width + spacing);
}

}  // namespace Kestrovan
