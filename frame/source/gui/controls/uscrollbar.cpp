/*
 * Binds a native scroll bar to a value and turns wheel messages into value changes. Value updates
 * reach the native control through objectUpdated, which drops them while no native control exists;
 * attached therefore replays one change once the base class has done its part. The step and size
 * getters fall back to fixed numbers when the bound value is not a scroll value.
 */
#include "gui/controls/uscrollbar.h"

#include "components/fmessage.h"
#include "gui/values/uscrollvalue.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// Runs during static initialisation, so the scheme knows the factory without an explicit setup
// call.
const bool registered = registerSchemeControl(4, &UScrollBar::createSchemeControl);

constexpr int32 kRangeForSteps = 149;

}  // namespace

UView* UScrollBar::createSchemeControl(const URect& frame, int32 style, UValue* value,
                                       const char16*) {
    return new UScrollBar(frame, style, value);
}

UScrollBar::UScrollBar(const URect& frame, int32 orientation, UValue* given)
    : UPlatformControl(frame, nullptr, given, orientation) {
    (void)registered;
    if (!given) {
        auto* own = new UScrollValue;
        setValue(own);
        own->dropReference();
    }
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (scheme) {
        // Only the thickness is replaced: a vertical bar at left 100 with a metric of 16 gets
        // right 116 and keeps its height. Without a scheme the given frame stays.
        int32 width = scheme->getMetric(UScheme::findMetric("scrollbarwidth"));
        URect sized(frame);
        if (isVertical())
            sized.right = sized.left + width;
        else
            sized.bottom = sized.top + width;
        setFrame(sized, false);
    }
}

UScrollBar::UScrollBar(const UScrollBar& source, ControlCopyTag tag)
    : UPlatformControl(source, tag) {}

CmObject* UScrollBar::clone() const {
    return new UScrollBar(*this, ControlCopyTag());
}

UScrollValue* UScrollBar::getScrollValue() {
    return value && value->isOfClass(UScrollValue::kClassName, true)
               ? static_cast<UScrollValue*>(value)
               : nullptr;
}

int32 UScrollBar::getLineStep() {
    UScrollValue* scroll = getScrollValue();
    return scroll ? scroll->getLineStep() : 1;
}

int32 UScrollBar::getPageStep() {
    UScrollValue* scroll = getScrollValue();
    return scroll ? scroll->getPageStep() : 5;
}

int32 UScrollBar::getVisibleSize() {
    UScrollValue* scroll = getScrollValue();
    return scroll ? scroll->getVisibleSize() : 1;
}

void UScrollBar::objectUpdated(CmObject* changed, int32 message) {
    // Tested before the native check, because the control must learn of a destroyed value even
    // when no native bar exists.
    if (message == UValue::kDestroyed) {
        UControl::objectUpdated(changed, message);
        return;
    }
    if (!native)
        return;
    UPlatformControl::objectUpdated(changed, message);
    invalidate();
}

void UScrollBar::onSizeChanged(const URect& oldBounds) {
    if (native)
        UPlatformControl::onSizeChanged(oldBounds);
}

void UScrollBar::attached(UView* parent) {
    UPlatformControl::attached(parent);
    if (native)
        objectUpdated(value, UValue::kChanged);
}

int32 UScrollBar::handleMessage(FMessage& message) {
    if (!message.isMessage("Wheel"))
        return UControl::handleMessage(message);
    int64 axis = 0, distance = 0;
    message.getInt("Axis", axis);
    message.getInt("Distance", distance);
    // A wheel turn across the bar is consumed without moving the value.
    if ((isVertical() && axis == 2) || (!isVertical() && axis == 1))
        return 1;
    uint32 kind = uint32(value->getKindCode());
    if (!value->isEnabled() || kind == UValue::kPlainKind)
        return 1;
    if (kind == UValue::kInvertedWheelKind)
        distance = -distance;
    // On a vertical bar of the inverted kind the two negations cancel out.
    if (isVertical())
        distance = -distance;
    // Wide ranges move by a hundredth of the span per unit of distance, clamped to 0..1: distance
    // 3 on a vertical bar takes 0.50 to 0.47. Narrower ranges take a single step, however large
    // the distance.
    if (value->getSpan() > kRangeForSteps) {
        float normalized = float(value->getNormalized() + double(distance) * 0.01);
        normalized = normalized < 0.0f ? 0.0f : normalized > 1.0f ? 1.0f : normalized;
        value->setNormalized(normalized);
        value->setValueAndPerform(value->getValue());
    } else if (distance < 0)
        value->decrement();
    else
        value->increment();
    return 1;
}

}  // namespace Kestrovan
