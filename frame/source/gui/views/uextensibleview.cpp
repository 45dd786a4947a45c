/*
 * Shows a base view and, on demand, a second view built from a template at one of its sides, with
 * an optional separator bar between them. The bound value drives it: objectUpdated calls extend or
 * retract, and the constructor extends at once for a non-zero value. The sizes and view states
 * that must outlive an extension are kept in extensionAttributes, which retract fills and the next
 * extend uses up; saveAttributes and loadAttributes carry them to and from outside storage. When
 * the view may resize, growBy passes the change up to the topmost ancestor and reports the size
 * really reached.
 */
#include "gui/views/uextensibleview.h"

#include <algorithm>
#include <vector>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/udeferredupdates.h"
#include "gui/views/useparatorview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The builder's element "extensible".
const bool registered = [] {
    UElementMakers::extensibleView = [](const URect& rect, UValue* value, int32 style, UView* child,
                                        IController* controller, const char* extension) -> UView* {
        return new UExtensibleView(rect, value, uint32(style), child, controller, extension);
    };
    return true;
}();

// Keys of extensionAttributes. The first two are written by extend: the extension's size on
// opening, and the base's size across the opening direction. The last two are written by retract
// or loadAttributes and wait for the next extend.
constexpr const char* kDefSize = "defSize";
constexpr const char* kBaseDefSize = "baseDefSize";
constexpr const char* kLastExtendedSize = "lastExtendedSize";
constexpr const char* kExtendedAttributes = "extendedAttributes";

}  // namespace

// With a non-empty rectangle only its top left corner counts at first, and the size comes from the
// base: (10, 10, 310, 110) with a base of 200 by 80 gives (10, 10, 210, 90). With an empty one the
// base is fitted to this view instead.
UExtensibleView::UExtensibleView(const URect& given, UValue* value, uint32 style, UView* base,
                                 IController* controller, const char* extensionTemplate)
    : UView(given, nullptr),
      value(value),
      style(style),
      extensionAttributes(new FAttributes),
      base(base),
      controller(controller) {
    // Must be set before the value is looked at below, since extend builds from this name.
    this->extensionTemplate.assignText8(extensionTemplate ? extensionTemplate : "");
    if (base) {
        if (given.isEmpty()) {
            base->setFrame(getLocalRect(), true);
        } else {
            if (base->getFrame().isEmpty())
                base->sizeToFit(0, 0);
            const Rect& g = given;
            setFrame(URect(g.left, g.top, g.left + base->getFrame().getWidth(),
                           g.top + base->getFrame().getHeight()),
                     false);
        }
        base->setAttachFlags(kAttachAll);
        UView::addView(base);
    }
    if (controller)
        controller->addReference();
    if (value) {
        value->addReference();
        value->attachDependent(this);
        if (value->getValue() != 0) {
            extend();
            // Extending has just enlarged the view beyond the base's size; the rectangle given by
            // the caller has the last word on the total.
            if (canGrow() && !(style & kNoDefaultSize))
                setFrame(given, false);
        }
    }
    // With a bar and without kRememberExtension, saveAttributes has nothing to write, so saving is
    // not switched on for that pair of styles.
    if (!((style & kSeparator) && !(style & kRememberExtension)))
        setStateSaved(true);
}

// The base, the extension and the bar are children and are not dropped here; only the value, the
// controller and the attributes are held by separate references.
UExtensibleView::~UExtensibleView() {
    if (value) {
        value->detachDependent(this);
        value->dropReference();
        value = nullptr;
    }
    if (controller)
        controller->dropReference();
    controller = nullptr;
    extensionAttributes->dropReference();
}

UExtensibleView::UExtensibleView(const UExtensibleView& source, CopyTag)
    : UView(source, CopyTag()),
      value(source.value),
      style(source.style),
      extensionAttributes(new FAttributes),
      controller(source.controller),
      extensionTemplate(source.extensionTemplate) {
    flags = source.flags;
    frame = source.frame;
    bounds = source.bounds;
    title = source.title;
    tooltip = source.tooltip;
    if (controller)
        controller->addReference();
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
}

CmObject* UExtensibleView::clone() const {
    return new UExtensibleView(*this, CopyTag());
}

// The order of the list decides when several sides are set: kRight together with kTop gives
// kRight. Without a side the result is 0, and extend refuses to open.
uint32 UExtensibleView::getSide() const {
    for (uint32 side : {uint32(kLeft), uint32(kRight), uint32(kTop), uint32(kBottom)})
        if (style & side)
            return side;
    return 0;
}

int32 UExtensibleView::along(const UView* view) const {
    return isVertical() ? view->getFrame().getHeight() : view->getFrame().getWidth();
}

int32 UExtensibleView::across(const UView* view) const {
    return isVertical() ? view->getFrame().getWidth() : view->getFrame().getHeight();
}

// Relies on the children being the base, the extension and the bar and nothing else. Null while
// the view is retracted, which the save and load methods use as their test for that state.
UView* UExtensibleView::findExtension() const {
    for (UView* child = getFirstChild(); child; child = getChildAfter(child))
        if (child != base && !child->isOfClass("USeparatorView", true))
            return child;
    return nullptr;
}

// With kNoResizeMaximized the answer depends on the window's present state, so it can differ
// between an extend and the retract that follows. A view without a window counts as free to grow.
bool UExtensibleView::canGrow() {
    if ((style & kResize) && (style & kNoResizeMaximized))
        if (UWindow* window = getWindow())
            return !window->isMaximized();
    return (style & kResize) != 0;
}

// Shares a fixed area of w by h between the two parts. The extension gets its wanted size, but 10
// units are left for the base: at kLeft with w 200, a wanted 250 is cut to 190 and the base gets
// 190 to 200; at kRight a wanted 60 gives 140 to 200.
void UExtensibleView::placeWithin(int32 w, int32 h, int32 ew, int32 eh, URect& extension,
                                  URect& baseRect) const {
    switch (getSide()) {
        case kLeft:
            extension = URect(0, 0, std::min(ew, w - 10), h);
            break;
        case kRight:
            extension = URect(std::max(w - ew, 10), 0, w, h);
            break;
        case kTop:
            extension = URect(0, 0, w, std::min(eh, h - 10));
            break;
        default:
            extension = URect(0, std::max(h - eh, 10), w, h);
            break;
    }
    baseRect = URect(0, 0, w, h);
    // The extension covers the full area in the other direction, so what remains is a single
    // rectangle.
    baseRect.subtract(extension);
}

void UExtensibleView::extend() {
    // More than one child means that the extension is already there, so repeated change notices do
    // not build a second one.
    if (!controller || !base || getChildCount() > 1 || !getSide())
        return;
    // Built before anything is touched: a template that yields nothing leaves the view as it was.
    UView* extension = UTemplateViewBuilder::build(extensionTemplate.chars8(), controller);
    if (!extension)
        return;
    {
        UDeferredUpdates deferred(this, true);
        invalidate();
        const uint32 side = getSide();
        const int32 w = getWidth(), h = getHeight();
        const int32 ew = extension->getFrame().getWidth(), eh = extension->getFrame().getHeight();
        // Must be read before the base is resized below; retract uses it to undo growth across the
        // opening direction.
        if (!(style & kNoDefaultSize))
            extensionAttributes->setInt64(kBaseDefSize, across(base));

        URect extensionRect, baseRect;
        if (!canGrow()) {
            placeWithin(w, h, ew, eh, extensionRect, baseRect);
        } else {
            // The base keeps its size in the opening direction and the extension is added to it;
            // in the other direction the larger one counts. At kLeft, a view of 200 by 100 and an
            // extension of 50 by 120 give (0, 0, 50, 120) and (50, 0, 250, 120), so the view asks
            // for 50 more in width and 20 more in height.
            switch (side) {
                case kLeft:
                    extensionRect = URect(0, 0, ew, std::max(eh, h));
                    baseRect = URect(ew, 0, ew + w, std::max(eh, h));
                    break;
                case kRight:
                    extensionRect = URect(w, 0, w + ew, std::max(eh, h));
                    baseRect = URect(0, 0, w, std::max(eh, h));
                    break;
                case kTop:
                    extensionRect = URect(0, 0, std::max(ew, w), eh);
                    baseRect = URect(0, eh, std::max(ew, w), eh + h);
                    break;
                default:
                    extensionRect = URect(0, h, std::max(ew, w), h + eh);
                    baseRect = URect(0, 0, std::max(ew, w), h);
                    break;
            }
            URect united(extensionRect);
            united.join(baseRect);
            int32 dw = united.getWidth() - w, dh = united.getHeight() - h;
            const int32 askedW = dw, askedH = dh;
            // The layout is locked so that the growth does not move the base; both parts get their
            // computed rectangles further down.
            setLayoutLocked(true, false);
            // Changes dw and dh to the growth reached, which the comparison below depends on.
            growBy(this, dw, dh);
            setLayoutLocked(false, false);
            // A window that refused part of the growth: both parts share the
            // size reached.
            if (dw != askedW || dh != askedH)
                placeWithin(getWidth(), getHeight(), ew, eh, extensionRect, baseRect);
        }

        // One part is attached on all sides and the other gets the fixed set for its side.
        // kInverse swaps these roles, but not with kSeparator, where the same style goes to the
        // bar instead.
        const bool inverse = (style & kInverse) && !(style & kSeparator);
        uint32 extensionSides = 0, baseSides = kAttachAll;
        switch (side) {
            case kLeft:
                extensionSides = inverse ? uint32(kAttachAll) : 0xb00;
                baseSides = inverse ? 0xe00 : uint32(kAttachAll);
                break;
            case kRight:
                extensionSides = inverse ? uint32(kAttachAll) : 0xe00;
                baseSides = inverse ? 0xb00 : uint32(kAttachAll);
                break;
            case kTop:
                extensionSides = inverse ? uint32(kAttachAll) : 0x700;
                baseSides = inverse ? 0xd00 : uint32(kAttachAll);
                break;
            default:
                extensionSides = inverse ? uint32(kAttachAll) : 0xd00;
                baseSides = inverse ? 0x700 : uint32(kAttachAll);
                break;
        }
        extension->setAttachFlags(extensionSides);
        base->setAttachFlags(baseSides);
        base->setFrame(baseRect, true);
        // Placed before it becomes a child, so it enters the view at its final position.
        extension->setFrame(extensionRect, true);
        UView::addView(extension);

        USeparatorView* bar = nullptr;
        if (style & kSeparator) {
            uint32 barStyle = (style & kFullSeparator)
                                  ? USeparatorView::kLiveUpdate
                                  : USeparatorView::kLiveUpdate | USeparatorView::kSimple;
            if (style & kInverse)
                barStyle |= USeparatorView::kAttachTopLeft;
            if (style & kResetSeparator)
                barStyle |= USeparatorView::kResetDoubleClick;
            // The order of the two parts and the keep style below rest on the same test,
            // extensionAfterBase, and have to stay in agreement.
            UView* first = extensionAfterBase() ? base : extension;
            UView* second = extensionAfterBase() ? extension : base;
            if (side == kTop || side == kBottom)
                barStyle |= USeparatorView::kVertical;
            barStyle |= extensionAfterBase() ? USeparatorView::kKeepTopLeft
                                             : USeparatorView::kKeepBottomRight;
            bar = new USeparatorView(first, second, barStyle, nullptr);
            UView::addView(bar);
        }

        // Measured after placing, so it is the size really given and not the template's, and taken
        // before a remembered size is applied. "Reset Position" returns to this value.
        const int32 defSize = along(extension);
        extensionAttributes->setInt64(kDefSize, defSize);
        if (style & kRememberExtension) {
            int64 last = 0;
            // The remembered size comes back only through the bar. With 100 now and 150
            // remembered, the bar moves by -50 when the extension lies after the base and by 50
            // when it lies before it; both make the extension 50 larger.
            if (bar && extensionAttributes->getInt64(kLastExtendedSize, last) && last != defSize)
                bar->moveBy(extensionAfterBase() ? int32(defSize - last) : int32(last - defSize),
                            true);
            if (FAttributes* remembered = extensionAttributes->getAttributes(kExtendedAttributes))
                extension->restoreViewStates(*remembered);
        }
        // Both entries are used up here. retract writes view states only when there are some, so
        // an entry left behind could bring back states from an earlier extension.
        extensionAttributes->remove(kLastExtendedSize);
        extensionAttributes->remove(kExtendedAttributes);

        // Sent last, so the controller finds the extension placed and its states restored.
        FMessage added("View Added");
        added.setString8("Template", extensionTemplate.chars8());
        added.setObject("View", extension, FMessage::kBorrow);
        controller->notify(added);
    }
}

void UExtensibleView::retract() {
    UDeferredUpdates deferred(this, true);
    invalidate();
    // The children are collected first because removing one while walking the list would break the
    // step to the next.
    std::vector<UView*> others;
    for (UView* child = getFirstChild(); child; child = getChildAfter(child))
        if (child != base)
            others.push_back(child);
    for (UView* child : others) {
        // The bar is removed like the extension, but has no state to reset or to remember.
        if (controller && !child->isOfClass("USeparatorView", true)) {
            FMessage reset("Reset State");
            reset.setObject("Parent", child, FMessage::kBorrow);
            controller->notify(reset);
            if (style & kRememberExtension) {
                extensionAttributes->setInt64(kLastExtendedSize, along(child));
                // The set passes to extensionAttributes with kOwn; an empty one is not stored and
                // is released here.
                auto* states = new FAttributes;
                child->saveViewStates(*states);
                if (states->getEntries() && states->getEntries()->getCount() > 0)
                    extensionAttributes->setObject(kExtendedAttributes, states, FAttributes::kOwn);
                else
                    states->dropReference();
            }
        }
        UView::removeView(child);
        child->dropReference();
    }
    // Without this entry a "Reset Position" finds no size to go back to.
    extensionAttributes->remove(kDefSize);
    if (!base)
        return;
    // The view keeps its size, so the base simply takes over the whole area again.
    if (!canGrow()) {
        base->setFrame(getLocalRect(), true);
        base->setAttachFlags(kAttachAll);
        return;
    }
    // The base keeps the size it has now in the opening direction, including any change made with
    // the bar, and gets its earlier size back in the other. After the kLeft example in extend, a
    // base of 200 by 120 with 100 stored gives 200 by 100, so a view of 250 by 120 changes by -50
    // and -20.
    int32 newWidth = base->getFrame().getWidth(), newHeight = base->getFrame().getHeight();
    int64 baseDefSize = 0;
    if (!(style & kNoDefaultSize) && extensionAttributes->getInt64(kBaseDefSize, baseDefSize) &&
        baseDefSize > 0) {
        if (isVertical())
            newWidth = int32(baseDefSize);
        else
            newHeight = int32(baseDefSize);
    }
    int32 dw = newWidth - getWidth(), dh = newHeight - getHeight();
    // Keeps the base still while the view shrinks around it; it is then placed once in the final
    // area.
    setLayoutLocked(true, false);
    growBy(this, dw, dh);
    base->setFrame(getLocalRect(), true);
    base->setAttachFlags(kAttachAll);
    setLayoutLocked(false, false);
}

// Resizes a view together with all its ancestors. Each level is taken out of its parent while the
// parent grows, so the parent's layout cannot resize it as well, and returns at its old index.
// Only the topmost view can limit the change: if 50 is asked and it grows by 30, dw becomes 30 and
// each level below grows by 30.
void UExtensibleView::growBy(UView* view, int32& dw, int32& dh) {
    if (!view)
        return;
    UView* parent = view->getParent();
    const URect old(view->getFrame());
    const Rect& f = old;
    if (!parent) {
        view->setFrame(URect(f.left, f.top, f.right + dw, f.bottom + dh), true);
        dw = view->getFrame().getWidth() - old.getWidth();
        dh = view->getFrame().getHeight() - old.getHeight();
        return;
    }
    int32 index = parent->indexOfChild(view);
    // Holds the view while it is outside the tree; balanced after it has been inserted again.
    view->addReference();
    parent->removeView(view);
    growBy(parent, dw, dh);
    view->setFrame(URect(f.left, f.top, f.right + dw, f.bottom + dh), true);
    parent->insertView(index, view);
    view->dropReference();
}

// The rectangle goes in as the wanted size and comes back with the size reached, its top left
// corner unchanged. For a view 200 wide and a rectangle 300 wide, a growth of only 60 leaves the
// rectangle 260 wide.
void UExtensibleView::growTo(UView* view, URect& rect) {
    if (!view)
        return;
    int32 dw = rect.getWidth() - view->getFrame().getWidth();
    int32 dh = rect.getHeight() - view->getFrame().getHeight();
    growBy(view, dw, dh);
    Rect& r = rect;
    r.right = r.left + view->getFrame().getWidth();
    r.bottom = r.top + view->getFrame().getHeight();
}

void UExtensibleView::objectUpdated(CmObject* changed, int32 message) {
    if (!value || changed != value)
        return;
    if (message == UValue::kChanged) {
        if (value->getValue() > 0)
            extend();
        else
            retract();
    } else if (message == UValue::kDestroyed) {
        // As the other views bound to a value: its reference goes too,
        // unless the going value holds no other.
        UValue* going = value;
        // Cleared before the other calls, so a further notice from the going value is ignored by
        // the test at the top.
        value = nullptr;
        going->detachDependent(this);
        if (going->getReferenceCount() > 1)
            going->dropReference();
    }
}

int32 UExtensibleView::handleMessage(FMessage& message) {
    if (message.isMessage("Reset Position")) {
        // A message without a separator bar gives null here and is left to the base class.
        auto* bar = dynamic_cast<USeparatorView*>(message.getObject("Separator"));
        UView* extension = findExtension();
        int64 defSize = 0;
        if (bar && extension && extensionAttributes->getInt64(kDefSize, defSize) && defSize > 0) {
            int32 current = along(extension);
            // The signs are those used in extend: at a size of 150 and a stored 100, a bar with
            // the extension after the base moves by 50, which brings the extension back to 100.
            bar->moveBy(extensionAfterBase() ? int32(current - defSize) : int32(defSize - current),
                        true);
            return 1;
        }
    }
    return UView::handleMessage(message);
}

bool UExtensibleView::saveAttributes(FAttributes& attributes) {
    UView* extension = findExtension();
    // Two cases exclude each other. An open extension without a bar has both frames stored; a
    // retracted one with kRememberExtension passes on what retract kept.
    if (!(style & kSeparator) && extension && base) {
        URect baseFrame(base->getFrame()), extensionFrame(extension->getFrame());
        attributes.setObjectAttributes("BaseViewRect", &baseFrame);
        attributes.setObjectAttributes("ExtendedViewRect", &extensionFrame);
    }
    if ((style & kRememberExtension) && !extension) {
        int64 last = 0;
        if (extensionAttributes->getInt64(kLastExtendedSize, last))
            attributes.setInt64(kLastExtendedSize, last);
        // Cloned, so that both sets own their states and either can be released first.
        if (FAttributes* states = extensionAttributes->getAttributes(kExtendedAttributes))
            attributes.setObject(kExtendedAttributes, states->clone(), FAttributes::kOwn);
    }
    return true;
}

bool UExtensibleView::loadAttributes(FAttributes& attributes) {
    // Nothing visible changes here; the loaded size and states wait in extensionAttributes until
    // the next extend.
    if (style & kRememberExtension) {
        int64 last = 0;
        if (attributes.getInt64(kLastExtendedSize, last))
            extensionAttributes->setInt64(kLastExtendedSize, last);
        if (FAttributes* states = attributes.getAttributes(kExtendedAttributes))
            extensionAttributes->setObject(kExtendedAttributes, states->clone(), FAttributes::kOwn);
    }
    UView* extension = findExtension();
    if (!(style & kSeparator) && extension && base) {
        URect baseFrame, extensionFrame;
        // The frames are applied only when both load, since one old and one new rectangle might
        // not fit together.
        if (attributes.loadObject("BaseViewRect", &baseFrame) &&
            attributes.loadObject("ExtendedViewRect", &extensionFrame)) {
            // Locked so that placing one part does not shift the other.
            setLayoutLocked(true, false);
            base->setFrame(baseFrame, true);
            extension->setFrame(extensionFrame, true);
            setLayoutLocked(false, false);
        }
    }
    return true;
}

}  // namespace Kestrovan
