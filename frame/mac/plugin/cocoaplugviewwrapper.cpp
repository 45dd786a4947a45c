/*
 * Chooses the wrapper that fits the window of a plug-in view, and implements the one for Cocoa
 * windows. The choice goes by the class name of the platform window object. The Cocoa wrapper owns
 * a container NSView for its whole life, hands it to the plug-in as the parent and moves it on
 * setViewRect, so the plug-in's own view is not touched here.
 */
#include "frame/mac/plugin/cocoaplugviewwrapper.h"

#include <cstring>

#include "appkit/nsview.h"
#include "frame/mac/cocoabasewindow.h"
#include "frame/mac/plugin/carbonplugviewwrapper.h"
#include "frame/mac/plugin/plugextent.h"
#include "frame/mac/plugin/uplugview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The platform window object of the view's window (no reference added),
// or null.
FObject* platformObjectOf(UPlugView* view) {
    UWindow* window = view ? view->getWindow() : nullptr;
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (object)
        object->dropReference();  // the window holds it
    return object;
}

}  // namespace

// The wrapper starts with a reference count of 1, which belongs to the caller. The result is null
// without a platform window object or when its class name is neither of the two.
IPlugViewWrapperView* createPlugViewWrapper(UPlugView* view) {
    FObject* object = platformObjectOf(view);
    if (!object)
        return nullptr;
    if (std::strcmp(object->getClassName(), "CocoaWindow") == 0)
        return new CocoaPlugViewWrapper(view);
    if (std::strcmp(object->getClassName(), "CarbonWindow") == 0)
        return new CarbonPlugViewWrapper(view);
    return nullptr;
}

CocoaPlugViewWrapper::CocoaPlugViewWrapper(UPlugView* view)
    : container(new NSView(CGRectMake(0, 0, 0, 0))) {
    FObject* object = platformObjectOf(view);
    // The name check is what makes the static_cast below valid, since a platform object of another
    // class has no CocoaBaseWindow part.
    if (object && std::strcmp(object->getClassName(), "CocoaWindow") == 0)
        if (NSView* content = static_cast<CocoaBaseWindow*>(object)->getContentView())
            content->addSubview(container);
}

CocoaPlugViewWrapper::~CocoaPlugViewWrapper() {
    // The superview holds a reference of its own, which goes here. The release then gives up the
    // one from new.
    container->removeFromSuperview();
    container->release();
}

int32 CocoaPlugViewWrapper::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid) {
        addReference();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 CocoaPlugViewWrapper::addReference() {
    return ++references;
}

int32 CocoaPlugViewWrapper::dropReference() {
    const int32 left = --references;
    if (left == 0)
        delete this;
    return left;
}

void* CocoaPlugViewWrapper::getPlatformView() {
    return container;
}

int32 CocoaPlugViewWrapper::setViewRect(const Rect* rect) {
    // A null rectangle is refused with 2 and the container keeps its frame.
    if (!rect)
        return 2;
    container->setFrame(CGRectMake(rect->left, rect->top, plugExtent(rect->left, rect->right),
                                   plugExtent(rect->top, rect->bottom)));
    return 0;
}

}  // namespace Kestrovan
