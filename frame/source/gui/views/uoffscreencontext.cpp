#include "gui/views/uoffscreencontext.h"

#include <algorithm>

#include "base/classfactory.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/graphics/upen.h"

namespace Kestrovan {

namespace {

MetaClass gOffscreenContextByID(nullptr, &UOffscreenContext::createInstance,
                                IOffscreenContext::iid.bytes());

}  // namespace

UOffscreenContext::~UOffscreenContext() {
    if (bitmap)
        bitmap->dropReference();
    bitmap = nullptr;
}

FObject* UOffscreenContext::createInstance() {
    return new UOffscreenContext;
}

int32 UOffscreenContext::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IOffscreenContext>(this, iid, obj))
        return kResultOk;
    return UDrawContext::getInterface(iid, obj);
}

void UOffscreenContext::drawInto(UBitmap* target) {
    auto* offscreen = new UOffscreen(target);
    setPort(offscreen);
    offscreen->dropReference();  // the context holds the only one
}

int32 UOffscreenContext::createBitmap(int32 width, int32 height) {
    if (bitmap)
        return 1;
    // Sizes come from outside code: a side that is empty or would take
    // gigabytes makes nothing.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return 1;
    bitmap = new UDIBitmap(Point(width, height), 32);
    drawInto(bitmap);
    return 0;
}

int32 UOffscreenContext::attachBitmap(FUnknown* unknown) {
    if (bitmap)
        return 1;
    auto* target = static_cast<UBitmap*>(objectOfClass(unknown, "UBitmap"));
    if (!target)
        return 1;
    bitmap = target;
    bitmap->addReference();
    drawInto(bitmap);
    return 0;
}

int32 UOffscreenContext::getBitmap(void** out, int32 alphaFloor) {
    UDrawDevice* device = getPort();
    if (!out || !device || !device->isOfClass("UOffscreen", true))
        return 1;
    UBitmap* drawn = static_cast<UOffscreen*>(device)->getBitmap();
    if (!drawn)
        return 1;
    // What was drawn reaches the bitmap's pixels when its offscreen ends; a
    // fresh one over the same pixels draws on from what the bitmap holds
    // now, floored alpha included, with the pen, brush, font and clip the
    // caller set.
    UPen pen(device->getPen());
    UBrush brush(device->getBrush());
    UFont font(device->getFont());
    URect clip;
    device->getClipRect(clip);
    drawn->addReference();
    setPort(nullptr);
    if (drawn->isOfClass("UDIBitmap", true) && alphaFloor > 0) {
        static_cast<UDIBitmap*>(drawn)->setAlphaFloor(uint8(std::min(alphaFloor, 255)));
        drawn->setChanged();
    }
    drawInto(drawn);
    UDrawDevice* fresh = getPort();
    fresh->setPen(pen);
    fresh->setBrush(brush);
    fresh->setFont(font);
    fresh->setClipRect(clip);
    *out = static_cast<FUnknown*>(static_cast<FObject*>(drawn));
    drawn->dropReference();
    return 0;
}

}  // namespace Kestrovan
