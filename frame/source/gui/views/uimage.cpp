/*
 * Shows bitmaps as views: one at its own size, scaled, repeated, tiled around margins, or played
 * as an animation. create() turns a style into the class whose drawBackground() paints that way,
 * while UImage itself keeps the bitmap list, the choice of the shown one and the mouse messages
 * for a receiver. The list holds the references and the shown pointer adds none, so a change to
 * one has to consider the other. A value can drive the display: in UImage it selects the bitmap by
 * index, and in UAnimatedImage a second value starts and stops the animation. That animation also
 * follows the view as it opens, closes, and enters or leaves a parent.
 */
#include "gui/views/uimage.h"

#include <algorithm>
#include <string_view>

#include "components/fmessage.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapresource.h"
#include "gui/graphics/ubitmaptiling.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Animations redraw the views that own them: invalidated, and with the
// window updated at once when asked (1 when that reached the window).
int32 redrawAnimatedView(CmObject* object, bool updateNow) {
    // The cast is unchecked, so whatever object is passed to this hook has to be a UView.
    auto* view = static_cast<UView*>(object);
    if (!updateNow) {
        view->invalidRect(view->getLocalRect());
        return 0;
    }
    return view->redrawRect(view->getLocalRect()) ? 1 : 0;
}

// Its constructor installs the hook during static initialization, so animations can redraw views
// without any explicit setup call.
struct AnimationRedraw {
    AnimationRedraw() { UAnimation::redrawView = redrawAnimatedView; }
} animationRedraw;

// Calls f with each blank-separated word of the text.
template <class F>
void forEachWord(const char* words, F f) {
    // A comma separates words as well as a blank or tab: "scale, hrepeat" gives "scale" and
    // "hrepeat". Null text gives no words.
    if (!words)
        return;
    const char* p = words;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == ',') p++;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',') p++;
        // After trailing separators the start is already the end of the text, and no empty word is
        // passed on. The view points into the caller's text and is not zero-terminated.
        if (p > start)
            f(std::string_view(start, size_t(p - start)));
    }
}

}  // namespace

// --- UImage ---------------------------------------------------------------------------

UImage* UImage::create(const URect& frame, UBitmap* bitmap, uint32 style, const URect& margins) {
    URect tiledMargins = margins;
    // The sum is tested, so margins left at zero become kDefaultMargin on each side, while (0, 0,
    // 4, 0) is kept as given.
    if (margins.left + margins.top + margins.right + margins.bottom == 0)
        tiledMargins = URect(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
    // The low byte has to match a case exactly. For example, 0x06 repeats both ways, but 0x03,
    // which mixes scaling with a repeat bit, falls through to the plain image.
    switch (style & 0xFF) {
        case 0x01:
            return new UScaledImage(frame, bitmap, style & ~uint32(0xFF));
        case 0x02:
        case 0x04:
        case 0x06:
            return new URepeatedImage(frame, bitmap, style);
        case 0x08:
            // In the terms of parseAnimationMode(), 0x11 is "repeat forward", but the constructor
            // passes only the low four bits, 0x1, to the animation.
            return new UAnimatedImage(frame, bitmap, UAnimatedImage::kAutoStart, nullptr, 0x11);
        case 0x10:
        case 0x11:
            // The one case that can answer null: without a bitmap or a registered factory no image
            // is made, so callers have to check.
            return bitmap && customFactory ? customFactory(frame, bitmap, style) : nullptr;
        case 0x20:
            return new UTiledMarginImage(frame, bitmap, style, tiledMargins);
        case 0x40:
            return new UTiledBorderImage(frame, bitmap, style, tiledMargins);
        default:
            return new UImage(frame, bitmap);
    }
}

uint32 UImage::parseStyle(const char* words) {
    static const struct {
        const char* word;
        uint32 bit;
    } table[] = {{"scale", kScale},
                 {"hrepeat", kHRepeat},
                 {"vrepeat", kVRepeat},
                 {"animate", kAnimate},
                 {"custom", kCustom},
                 {"tiledmargin", kTiledMargin},
                 {"tiledborder", kTiledBorder},
                 {"keepaspect", kKeepAspect}};
    uint32 style = 0;
    // Unknown words are ignored and the bits of known ones are combined, so "hrepeat vrepeat" sets
    // both repeat bits.
    forEachWord(words, [&](std::string_view word) {
        for (const auto& entry : table)
            if (word == entry.word)
                style |= entry.bit;
    });
    return style;
}

UImage* UImage::createIconImage(const URect& frame, int32 iconKind) {
    auto* icon = new UIconBitmap(UPoint(frame.getWidth(), frame.getHeight()), iconKind);
    auto* image = new UImage(frame, icon);
    // The image has added its own reference; dropping the creation reference leaves the image as
    // the icon's owner.
    icon->dropReference();
    return image;
}

UImage::UImage() : UView(URect(), nullptr) {}

UImage::UImage(const URect& givenFrame, UBitmap* bitmap) : UView(givenFrame, nullptr) {
    shown = bitmap;
    if (!bitmap)
        return;
    // A width or height of zero or less is filled in from the bitmap, each on its own. A frame of
    // (10, 10, 10, 10) with a 32 by 16 bitmap becomes (10, 10, 42, 26).
    URect sized = givenFrame;
    if (sized.getWidth() <= 0)
        sized.right = sized.left + bitmap->getWidth();
    if (sized.getHeight() <= 0)
        sized.bottom = sized.top + bitmap->getHeight();
    if (!sized.isEqual(givenFrame)) {
        frame = sized;
        updateBounds();
    }
    bitmaps.push_back(bitmap);
    bitmap->addReference();
}

UImage::UImage(const URect& givenFrame, int32 firstResource, int32 count, intptr_t resourceFile)
    : UView(givenFrame, nullptr) {
    // Resource 100 with a count of 3 puts 100, 101 and 102 at indices 0, 1 and 2, which are the
    // numbers selectBitmap() and a value use.
    for (int32 i = 0; i < count; i++) addBitmapResource(firstResource + i, resourceFile);
}

UImage::~UImage() {
    clearBitmaps();
    // Detaches the image from the value, which may live on and would otherwise notify a deleted
    // view.
    setValue(nullptr);
}

// Expects a copy with an empty list. The clone() methods therefore construct it with a null
// bitmap; passing the real one would list and count it twice. Going through setValue() makes the
// copy an observer of the value in its own right.
void UImage::copyInto(UImage* copy) const {
    copy->shown = shown;
    for (UBitmap* bitmap : bitmaps) {
        bitmap->addReference();
        copy->bitmaps.push_back(bitmap);
    }
    copy->messageReceiver = messageReceiver;
    copy->setValue(value);
    copy->bitmapMode = bitmapMode;
}

CmObject* UImage::clone() const {
    auto* copy = new UImage(frame, nullptr);
    copyInto(copy);
    return copy;
}

UBitmap* UImage::getBitmapAt(int32 index) const {
    // Any index outside the list, such as -1, gives null; selecting it makes the image show
    // nothing.
    return index >= 0 && index < int32(bitmaps.size()) ? bitmaps[size_t(index)] : nullptr;
}

bool UImage::addBitmap(UBitmap* bitmap) {
    if (!bitmap)
        return false;
    bitmap->addReference();
    bitmaps.push_back(bitmap);
    if (!shown) {
        // The first bitmap of the list is shown, not necessarily the one just added: after
        // selectBitmap(-1) on a filled list, adding another brings back index 0.
        shown = bitmaps.front();
        invalidateAll();
    }
    return true;
}

bool UImage::addBitmapResource(int32 number, intptr_t resourceFile) {
    // The list takes the reference the resource is made with.
    bitmaps.push_back(new UBitmapResource(number, resourceFile));
    if (!shown) {
        shown = bitmaps.front();
        invalidateAll();
    }
    return true;
}

void UImage::clearBitmaps() {
    std::vector<UBitmap*> dropped;
    // The member list is emptied before any reference is dropped, so code reached from a bitmap's
    // release cannot find a bitmap that is going away.
    dropped.swap(bitmaps);
    for (UBitmap* bitmap : dropped) bitmap->dropReference();
}

// Replaces the shown bitmap, but the new one goes to the end of the list, so indices can shift:
// with A, B, C in the list and A shown, setting D leaves B, C, D. Null just removes the shown one.
bool UImage::setBitmap(UBitmap* bitmap) {
    if (shown) {
        // Only a bitmap still in the list holds a reference of this image:
        // after clearBitmaps the shown one has none left to drop.
        auto at = std::find(bitmaps.begin(), bitmaps.end(), shown);
        if (at != bitmaps.end()) {
            bitmaps.erase(at);
            shown->dropReference();
        }
        shown = nullptr;
    }
    if (bitmap) {
        bitmap->addReference();
        bitmaps.push_back(bitmap);
        shown = bitmap;
    }
    invalidateAll();
    return true;
}

void UImage::selectBitmap(int32 index) {
    UBitmap* chosen = getBitmapAt(index);
    if (chosen == shown)
        return;
    shown = chosen;
    invalidateAll();
}

void UImage::setValue(UValue* newValue) {
    // Besides saving work, this keeps the code below from dropping what may be the last reference
    // to the very value it is about to store.
    if (newValue == value)
        return;
    if (value) {
        value->detachDependent(this);
        value->dropReference();
    }
    value = newValue;
    if (value) {
        value->addReference();
        value->attachDependent(this);
        // The 1 is the message that objectUpdated() answers by selecting the bitmap for the
        // value's number.
        value->deferChange(1);
    }
}

void UImage::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == value && message == 1) {
        // The value is a zero-based index: 2 shows the third bitmap, and a number outside the list
        // shows none.
        auto index = int16(value->getValue());
        UBitmap* chosen = getBitmapAt(index);
        if (chosen != shown) {
            shown = chosen;
            invalidateAll();
        }
        return;
    }
    UView::objectUpdated(changed, message);
}

bool UImage::drawBackground(const URect& update) {
    if (!shown)
        return false;
    URect part(0, 0, shown->getWidth(), shown->getHeight());
    // The intersection serves as both source and target, so the bitmap is drawn unscaled from the
    // view's corner. A 100 by 50 bitmap with the update (80, 20, 200, 200) draws just (80, 20,
    // 100, 50).
    if (part.intersect(update)) {
        UDrawPort port(this);
        port.ignoreContentOffset();
        port.drawBitmapRect(shown, part, part, bitmapMode);
    }
    return true;
}

void UImage::sendMouse(const char* id, const Point& where) {
    if (!messageReceiver)
        return;
    FMessage message(id);
    // The point is allocated for the message, which takes it over, whereas the view is only lent.
    // The message itself ends with this call, so a receiver has to copy what it wants to keep.
    message.setObject("Where", new UPoint(where), FMessage::kOwn);
    message.setObject("View", this, FMessage::kBorrow);
    messageReceiver->handleMessage(message);
}

bool UImage::onMouseDown(const Point& where) {
    // The receiver is told first, but its answer is not used; the base view decides the result.
    sendMouse("MouseDown", where);
    return UView::onMouseDown(where);
}

bool UImage::onMouseUp(const Point& where) {
    sendMouse("MouseUp", where);
    return UView::onMouseUp(where);
}

bool UImage::onMouseMove(const Point& where) {
    sendMouse("MouseMove", where);
    return UView::onMouseMove(where);
}

bool UImage::onMouseEnter(const Point&) {
    return messageReceiver != nullptr;
}

// --- UScaledImage ---------------------------------------------------------------------

CmObject* UScaledImage::clone() const {
    auto* copy = new UScaledImage(frame, nullptr, style);
    copyInto(copy);
    return copy;
}

bool UScaledImage::drawBackground(const URect&) {
    if (!shown)
        return false;
    // The update rectangle is ignored: the whole bitmap is mapped onto the whole view on every
    // draw.
    UDrawPort port(this);
    port.ignoreContentOffset();
    URect all = getLocalRect();
    if (style & kKeepAspect)
        drawBitmapInRect(&port, shown, all, false);
    else
        port.drawBitmapRect(shown, shown->getRect(), all, bitmapMode);
    return true;
}

void UScaledImage::onSizeChanged(const URect& oldBounds) {
    // The scale depends on the view's size, so a resize makes the old pixels wrong everywhere and
    // not just in the newly exposed strip.
    invalidateAll();
    UImage::onSizeChanged(oldBounds);
}

// --- URepeatedImage -------------------------------------------------------------------

CmObject* URepeatedImage::clone() const {
    auto* copy = new URepeatedImage(frame, nullptr, style);
    copyInto(copy);
    return copy;
}

bool URepeatedImage::drawBackground(const URect& update) {
    if (!shown)
        return false;
    UDrawPort port(this);
    port.ignoreContentOffset();
    URect all = getLocalRect();
    // Vertical repeat is also the fallback when neither bit is set, though create() passes at
    // least one of them.
    bool h = style & kHRepeat, v = style & kVRepeat;
    if (h && v)
        drawBitmapRepeatedHV(&port, shown, all, update, 4);
    else if (h)
        drawBitmapRepeatedH(&port, shown, all, update, 4);
    else
        drawBitmapRepeatedV(&port, shown, all, update, 4);
    return true;
}

// --- UTiledMarginImage, UTiledBorderImage ---------------------------------------------

CmObject* UTiledMarginImage::clone() const {
    auto* copy = new UTiledMarginImage(frame, nullptr, style, margins);
    copyInto(copy);
    return copy;
}

bool UTiledMarginImage::drawBackground(const URect& update) {
    if (!shown)
        return false;
    UDrawPort port(this);
    port.ignoreContentOffset();
    drawBitmapTiledMargin(&port, getLocalRect(), update, shown, margins, 3);
    return true;
}

void UTiledMarginImage::updateBounds() {
    UImage::updateBounds();
    // The tiles are laid out from the view's edges, so changed bounds move parts that were already
    // drawn.
    invalidateAll();
}

CmObject* UTiledBorderImage::clone() const {
    auto* copy = new UTiledBorderImage(frame, nullptr, style, margins);
    copyInto(copy);
    return copy;
}

bool UTiledBorderImage::drawBackground(const URect& update) {
    if (!shown)
        return false;
    UDrawPort port(this);
    port.ignoreContentOffset();
    drawBitmapTiledBorder(&port, getLocalRect(), update, shown, margins, 3);
    return true;
}

// --- UAnimatedImage -------------------------------------------------------------------

UAnimatedImage::UAnimatedImage(const URect& frame, UBitmap* bitmap, uint32 flags,
                               UValue* animationValue, uint32 playMode)
    : UImage(frame, bitmap), flags(flags) {
    // Only a film strip gets an animation; with other bitmaps the class draws like a plain UImage.
    // The creation reference belongs to the image and is dropped by setAnimation(nullptr) in the
    // destructor.
    if (bitmap && bitmap->isOfClass(UFilmStrip::kClassName, true)) {
        animation = new UFilmStripAnimation(this, static_cast<UFilmStrip*>(bitmap));
        // Replaces the low four flag bits and keeps the rest: flags 0x25 with play mode 0x11
        // become 0x21.
        animation->setFlags(uint16((animation->getFlags() & ~0xF) | (playMode & 0xF)));
    }
    this->animationValue = animationValue;
    // The value is only counted here. Observing it starts in attached() and ends in removed().
    if (animationValue)
        animationValue->addReference();
}

UAnimatedImage::~UAnimatedImage() {
    setAnimation(nullptr);
    if (animationValue) {
        animationValue->detachDependent(this);
        animationValue->dropReference();
        animationValue = nullptr;
    }
}

CmObject* UAnimatedImage::clone() const {
    // With a null bitmap the constructor makes no animation, so the play mode of 0 has no effect;
    // the copy then shares the source's animation through setAnimation().
    auto* copy = new UAnimatedImage(frame, nullptr, flags, animationValue, 0);
    copyInto(copy);
    copy->setAnimation(animation);
    return copy;
}

uint16 UAnimatedImage::parseAnimationMode(const char* words) {
    static const struct {
        const char* word;
        uint16 bits;
    } table[] = {{"once", 0},
                 {"repeat", 0x1},
                 {"forward", 0x10},
                 {"backward", 0x20},
                 {"interrupt", 0x40},
                 {"done-draw-disable", 0x100},
                 {"done-draw-nothing", 0x200}};
    uint16 mode = 0;
    // Bits are combined, so "repeat forward" gives 0x11. Since "once" adds nothing, "once repeat"
    // gives 0x1, the same as "repeat" alone.
    forEachWord(words, [&](std::string_view word) {
        for (const auto& entry : table)
            if (word == entry.word)
                mode |= entry.bits;
    });
    return mode;
}

void UAnimatedImage::setAnimation(UAnimation* newAnimation) {
    if (newAnimation == animation)
        return;
    if (newAnimation)
        newAnimation->addReference();
    if (animation) {
        // Dropping the reference alone might not end the playback, because a clone can hold the
        // same animation.
        animation->stop();
        animation->dropReference();
    }
    animation = newAnimation;
}

void UAnimatedImage::setAnimationValue(UValue* newValue) {
    if (newValue == animationValue)
        return;
    if (animationValue) {
        animationValue->detachDependent(this);
        animationValue->dropReference();
    }
    animationValue = newValue;
    if (animationValue)
        animationValue->addReference();
}

void UAnimatedImage::stopAndRedraw() {
    invalidateAll();
    if (animation)
        animation->stop();
}

void UAnimatedImage::objectUpdated(CmObject* changed, int32) {
    if (!changed || changed != animationValue || !animation)
        return;
    // A switch, not an index: any nonzero number starts the animation and zero stops it.
    if (animationValue->getValue() != 0) {
        animation->start();
    } else {
        invalidateAll();
        animation->stop();
    }
}

int32 UAnimatedImage::handleMessage(FMessage& message) {
    if (message.isMessage("AnimationDone")) {
        if (messageReceiver)
            messageReceiver->handleMessage(message);
        // The message counts as handled even when there is no receiver to pass it to.
        return 1;
    }
    return UImage::handleMessage(message);
}

bool UAnimatedImage::drawBackground(const URect& update) {
    if (!animation)
        return UImage::drawBackground(update);
    UDrawPort port(this);
    port.ignoreContentOffset();
    animation->draw(&port, update, getLocalRect());
    return true;
}

bool UAnimatedImage::open() {
    // Covers an image that is attached before it opens; attached() covers one that is already open
    // when it gets a parent.
    if (animation && (flags & kAutoStart))
        animation->start();
    return UImage::open();
}

bool UAnimatedImage::close() {
    if (animation)
        animation->stop();
    return UImage::close();
}

void UAnimatedImage::removed(UView* parent) {
    if (animation)
        animation->stop();
    // Undoes the attachDependent() of attached(), so a view outside a parent is not started by its
    // value.
    if (animationValue)
        animationValue->detachDependent(this);
    UImage::removed(parent);
}

void UAnimatedImage::attached(UView* parent) {
    // The isOpen() test keeps a closed image from playing unseen; its animation starts later, in
    // open().
    if (animation && (flags & kAutoStart) && isOpen())
        animation->start();
    if (animationValue)
        animationValue->attachDependent(this);
    UImage::attached(parent);
}

}  // namespace Kestrovan
