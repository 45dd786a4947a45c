/*
 * Shows a value as a bar, either through the platform's indicator or drawn by the scheme. In both
 * controls the indeterminate bit of the style decides whether something periodic runs: a timer
 * whose messages step the native control, or an animation that moves a block and redraws its
 * owner. Constructors and setStyle bring that helper in line with the style, and the destructors
 * end it. The native bar is also registered with the scheme at start-up.
 */
#include "gui/controls/uprogressbar.h"

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "gui/values/uprogressintvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// The bar's own progress value while it is being bound: the control takes a
// reference of its own, then this one is dropped.
class OwnProgressValue {
public:
    OwnProgressValue() : value(new UProgressIntValue(0, 1)) {}
    ~OwnProgressValue() { value->dropReference(); }
    OwnProgressValue(const OwnProgressValue&) = delete;
    OwnProgressValue& operator=(const OwnProgressValue&) = delete;
    UValue* get() const { return value; }

private:
    UValue* value;
};

UView* makeProgressBar(const URect& frame, int32 style, UValue* value, const char16*) {
    // A null value selects the constructor that binds a value of its own; the title is not used.
    if (!value)
        return new UPlatformProgressBar(frame, style);
    return new UPlatformProgressBar(frame, value, style);
}

bool progressBarStartup(OneTimeProcedure*) {
    return UPlatformProgressBar::registerSchemeControl();
}

OneTimeProcedure progressBarProcedure(true, &progressBarStartup, "UPlatformProgressBar", 50);

}  // namespace

// --- UPlatformProgressBar -----------------------------------------------------------

bool UPlatformProgressBar::registerSchemeControl() {
    // The qualifier is needed: the bare name would find this member function, which takes no
    // arguments.
    return Kestrovan::registerSchemeControl(8, &makeProgressBar);
}

UPlatformProgressBar::UPlatformProgressBar(const URect& frame, UValue* value, int32 style)
    : UPlatformControl(frame, nullptr, value, style) {
    updateBounds();
    followStyle();
}

// The temporary lives until the constructor delegated to has finished. By then the control has its
// own reference, so dropping the temporary's leaves the value alive.
UPlatformProgressBar::UPlatformProgressBar(const URect& frame, int32 style)
    : UPlatformProgressBar(frame, OwnProgressValue().get(), style) {}

UPlatformProgressBar::~UPlatformProgressBar() {
    if (timer && UAnimation::destroyTimer)
        UAnimation::destroyTimer(timer);
    timer = nullptr;
}

// The copy shares the value and, if indeterminate, starts a timer of its own.
CmObject* UPlatformProgressBar::clone() const {
    return new UPlatformProgressBar(frame, value, style);
}

// Can be called repeatedly: a running timer is kept, not doubled. Without the makeTimer hook the
// timer stays null, and a later call tries again.
void UPlatformProgressBar::followStyle() {
    if (style & kIndeterminate) {
        if (!timer && UAnimation::makeTimer)
            timer = UAnimation::makeTimer(this, 0, kTimerInterval);
    } else if (timer) {
        // The member is cleared first, so a "Timer" message arriving during the destruction no
        // longer matches in handleMessage.
        CmObject* running = timer;
        timer = nullptr;
        if (UAnimation::destroyTimer)
            UAnimation::destroyTimer(running);
    }
}

void UPlatformProgressBar::setStyle(int32 newStyle) {
    style = newStyle;
    // The native control reads the style anew when it updates.
    if (native)
        native->valueChanged(value);
    followStyle();
}

void UPlatformProgressBar::objectUpdated(CmObject* changed, int32 message) {
    // Only message 1 of the bar's own value is dropped, as the timer already steps the indicator.
    // Other messages, such as 2, still reach the base class.
    if ((style & kIndeterminate) && changed && changed == value && message == 1)
        return;
    UPlatformControl::objectUpdated(changed, message);
}

int32 UPlatformProgressBar::handleMessage(FMessage& message) {
    if (message.isMessage("Timer")) {
        // A message from another timer, or one that comes while there is no native control, is
        // reported as handled but steps nothing.
        if (timer && message.getObject("Timer") == timer && native)
            native->valueChanged(value);
        return 1;
    }
    return UPlatformControl::handleMessage(message);
}

// --- UProgressAnimation ----------------------------------------------------------

UProgressAnimation::UProgressAnimation(CmObject* owner) : UAnimation(owner, kInterval) {}

CmObject* UProgressAnimation::clone() const {
    auto* copy = new UProgressAnimation(owner);
    copy->position = position;
    copy->stepWidth = stepWidth;
    copy->direction = direction;
    return copy;
}

// Moves without a limit; the turn is made in draw, where the bar's width is known.
int32 UProgressAnimation::step() {
    position += direction ? stepWidth : -stepWidth;
    redrawOwner(false);
    return 1;
}

bool UProgressAnimation::draw(UDrawDevice* device, const URect& rect) {
    if (!device || !device->isOfClass("UDrawPort", true))
        return false;
    const Rect& r = rect;
    // Position is the block's leading edge, so turning swaps which edge it names without moving
    // the block. In a bar from 0 to 200, position 300 means a block from 200 to 300; it becomes
    // 200 with direction 0, the same block. On the left, -100 becomes 0 and the block stays at
    // -100 to 0.
    if (position >= r.right + kBlockWidth) {
        position -= kBlockWidth;
        direction = 0;
    } else if (position <= r.left - kBlockWidth) {
        position += kBlockWidth;
        direction = 1;
    }
    URect block = direction ? URect(position - kBlockWidth, r.top, position, r.bottom)
                            : URect(position, r.top, position + kBlockWidth, r.bottom);
    if (UScheme* scheme = UScheme::mainScheme)
        scheme->drawProgressBar(*static_cast<UDrawPort*>(device), block, 0, nullptr, 1.0);
    return true;
}

// --- UCustomProgressBar ----------------------------------------------------------

UCustomProgressBar::UCustomProgressBar(const URect& frame, UValue* value, int32 style)
    : UControl(frame, nullptr, value, style) {
    // Called here because a virtual call made by the base constructor would not reach this class's
    // version.
    updateBounds();
    updateAnimation();
}

UCustomProgressBar::UCustomProgressBar(const URect& frame, int32 style)
    : UCustomProgressBar(frame, OwnProgressValue().get(), style) {}

UCustomProgressBar::~UCustomProgressBar() {
    if (animation) {
        // Stopped before the release, since a further tick would redraw an owner that is being
        // destroyed.
        animation->stop();
        animation->dropReference();
        animation = nullptr;
    }
}

CmObject* UCustomProgressBar::clone() const {
    return new UCustomProgressBar(frame, value, style);
}

void UCustomProgressBar::updateBounds() {
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
    // With a border, a 100 x 20 bar has the content (2, 2, 98, 18).
    if (style & kBorder)
        bounds.inset(2);
}

// Keeps at most one animation; the reference from its creation is held until it is dropped here or
// in the destructor.
void UCustomProgressBar::updateAnimation() {
    if (style & kIndeterminate) {
        if (!animation) {
            animation = new UProgressAnimation(this);
            animation->start();
        }
    } else if (animation) {
        animation->stop();
        animation->dropReference();
        animation = nullptr;
    }
}

void UCustomProgressBar::setStyle(int32 newStyle) {
    style = newStyle;
    updateAnimation();
    invalidate();
}

void UCustomProgressBar::formatPercent(float normalized, String& text) {
    // The cast cuts the fraction off, so 0.999 gives "99 %".
    text.format8("%d %%", static_cast<int32>(normalized * 100));
}

void UCustomProgressBar::drawContent(const URect&) {
    UDrawPort port(this);
    const URect r = getLocalRect();
    // An existing animation takes the place of the value, which is then not read.
    if (animation) {
        animation->draw(&port, r);
        return;
    }
    UScheme* scheme = schemeOf(this);
    if (!scheme)
        return;
    // With equal limits or a disabled value there is no position to show; -1 is passed in its
    // place, without text.
    if (getMax() != getMin() && value->isEnabled()) {
        float normalized = value->getNormalized();
        String text;
        if (!(style & kNoText))
            formatPercent(normalized, text);
        // The text must outlive this call, which receives a pointer to its characters; hence it is
        // declared outside the inner test.
        scheme->drawProgressBar(port, r, 0, (style & kNoText) ? nullptr : text.chars16(),
                                normalized);
    } else {
        scheme->drawProgressBar(port, r, 0, nullptr, -1);
    }
}

bool UCustomProgressBar::drawBackground(const URect&) {
    if (!(style & kBorder))
        return true;
    UDrawPort port(this);
    port.ignoreContentOffset();
    URect around(bounds);
    // Undoes the inset of updateBounds: (2, 2, 98, 18) grows back to (0, 0, 100, 20).
    around.inset(-2);
    if (UScheme* scheme = schemeOf(this))
        scheme->drawFrame(port, around, 0);
    return true;
}

}  // namespace Kestrovan
