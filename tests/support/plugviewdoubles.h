// Plug-in views as a plug-in hands them to the framework: a current one
// (IPlugView) that puts a coloured NSView of its own into the parent it is
// given, and an older one (IPlugView2Obsolete, or only IPlugViewObsolete)
// that adds an HIView to the content view of the Carbon window it is given.
// Both record the calls they get, one line each.
#pragma once

#include <string>
#include <vector>

#include "appkit/nsview.h"
#include "carbon/carbonevents.h"
#include "carbon/carbonwindows.h"
#include "corefoundation/cfstring.h"
#include "gui/views/ihostview.h"

// A plain NSView filled with one colour.
class TestPlugContent : public NSView {
public:
    TestPlugContent(NSRect frame, CGFloat r, CGFloat g, CGFloat b)
        : NSView(frame), r(r), g(g), b(b) {}
    const char* className() const override { return "TestPlugContent"; }
    // Fills the whole bounds whatever part was asked for, so every redraw leaves one even colour.
    void drawRect(NSRect) override {
        CGContextRef context = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(context, r, g, b, 1);
        CGContextFillRect(context, bounds());
    }
    CGFloat r, g, b;
};

// A plain HIView of a class of the tests' own (one reference for the
// caller), as a plug-in makes one.
inline HIViewRef makeTestPlugHIView() {
    // Made once and never released: the registration and each later create refer to the same class
    // ID.
    static CFStringRef classID =
        CFStringCreateWithCString(nullptr, "com.kestrovan.test.plugview", kCFStringEncodingUTF8);
    // Registration runs on the first call only and its result is kept, so if it fails, every later
    // call returns null.
    static const bool registered = [] {
        static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                              {kEventClassHIObject, kEventHIObjectDestruct}};
        auto handler = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            // Destruct falls through here too; the handler allocates nothing per view, so it has
            // nothing to free.
            if (GetEventKind(event) != kEventHIObjectConstruct)
                return eventNotHandledErr;
            HIViewRef view = nullptr;
            GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                              sizeof view, nullptr, &view);
            // On construct the event carries the new HIObject, and the handler must put its own
            // instance data back in the same parameter as a plain pointer. The view itself serves
            // as that data.
            void* data = view;
            SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof data, &data);
            return noErr;
        };
        return HIObjectRegisterSubclass(classID, kHIViewClassID, 0, handler, 2, kinds, nullptr,
                                        nullptr) == noErr;
    }();
    HIViewRef view = nullptr;
    if (registered)
        HIObjectCreate(classID, nullptr, &view);
    return view;
}

// The public fields steer the answers and can be changed between calls, while calls keeps the log
// in order. Queries such as getSize and isResizable are not logged.
class TestPlugView : public Kestrovan::IPlugView {
public:
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (iid == Kestrovan::FUnknown::iid || iid == Kestrovan::IPlugView::iid) {
            addReference();
            *obj = static_cast<Kestrovan::IPlugView*>(this);
            return Kestrovan::kResultOk;
        }
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Only counts: reaching zero deletes nothing, so whoever made the object must destroy it.
    // Balanced use brings the count back to 1.
    int32 dropReference() override { return --references; }

    int32 acceptsParentType(const char* type) override {
        // Every type other than "NSView" gets hiViewAnswer; type must not be null, since a
        // std::string is built from it.
        return std::string(type) == "NSView" ? nsViewAnswer : hiViewAnswer;
    }
    int32 attached(void* p, const char* type) override {
        // Kept for any type, even when no content view is made below.
        parent = p;
        note(std::string("attached ") + type);
        if (std::string(type) == "NSView" && p) {
            // The right and bottom edges serve as width and height, which holds while size starts
            // at (0, 0): the default gives 200 by 100.
            content = new TestPlugContent(CGRectMake(0, 0, size.right, size.bottom), 0, 0.5, 1);
            static_cast<NSView*>(p)->addSubview(content);
            // The superview retains its subview, so this gives up the reference from new and
            // content becomes a borrowed pointer.
            content->release();
        }
        return 0;
    }
    int32 removed() override {
        // Taking the view out may drop its last reference, so the pointer is cleared afterwards; a
        // second call then only logs.
        if (content)
            content->removeFromSuperview();
        content = nullptr;
        parent = nullptr;
        return note("removed");
    }
    int32 onWheel(float distance) override { return note("wheel " + std::to_string(distance)); }
    int32 onKeyDown(int16 c, uint8 key, uint8) override {
        // The cast logs the character as unsigned: -1 reads 65535. The modifiers are left out of
        // the line.
        note("key " + std::to_string(uint16_t(c)) + " " + std::to_string(key));
        return keyAnswer;
    }
    int32 onKeyUp(int16 c, uint8, uint8) override {
        note("keyup " + std::to_string(uint16_t(c)));
        return keyAnswer;
    }
    int32 getSize(Kestrovan::Rect* out) override {
        *out = size;
        return 0;
    }
    // Logs the extent only; size stays as it was, so getSize keeps its answer. A rect of 10, 10,
    // 210, 110 logs "size 200x100".
    int32 onSize(const Kestrovan::Rect* r) override {
        return note("size " + std::to_string(r->right - r->left) + "x" +
                    std::to_string(r->bottom - r->top));
    }
    int32 onFocus(bool state) override { return note(state ? "focus" : "unfocus"); }
    int32 setPlugFrame(Kestrovan::IPlugFrame* f) override {
        // The new frame is referenced before the old one is dropped, so setting the same frame
        // again cannot take its count to zero in between. Null lets go of the held frame.
        if (f)
            f->addReference();
        if (frame)
            frame->dropReference();
        frame = f;
        return note(f ? "frame" : "no frame");
    }
    // A result code, not a truth value: 0 means yes.
    int32 isResizable() override { return resizable ? 0 : 1; }
    int32 constrainSize(Kestrovan::Rect* r) override {
        // Limits the width alone, moving the right edge: 0 to 500 becomes 0 to 300 with the
        // default maxWidth. The height passes unchanged.
        if (r->right - r->left > maxWidth)
            r->right = r->left + maxWidth;
        return 0;
    }
    // Returns 0 so that an override can log and report success in one statement.
    int32 note(const std::string& line) {
        calls.push_back(line);
        return 0;
    }

    int32 references = 1;
    Kestrovan::Rect size{0, 0, 200, 100};
    int32 nsViewAnswer = 0;
    int32 hiViewAnswer = 0;
    int32 keyAnswer = 0;
    bool resizable = false;
    int32 maxWidth = 300;
    void* parent = nullptr;
    NSView* content = nullptr;
    Kestrovan::IPlugFrame* frame = nullptr;
    std::vector<std::string> calls;
};

// withSecond: answers IPlugView2Obsolete as well.
class TestPlugViewObsolete : public Kestrovan::IPlugView2Obsolete {
public:
    explicit TestPlugViewObsolete(bool withSecond = true) : withSecond(withSecond) {}
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        // Without withSecond the newer ID is refused, so a caller has to fall back to the older
        // interface.
        if (iid == Kestrovan::FUnknown::iid || iid == Kestrovan::IPlugViewObsolete::iid ||
            (withSecond && iid == Kestrovan::IPlugView2Obsolete::iid)) {
            addReference();
            *obj = static_cast<Kestrovan::IPlugView2Obsolete*>(this);
            return Kestrovan::kResultOk;
        }
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }

    // Adds an HIView of the plug-in's size at (0, 0) of the window's
    // content view when given a Carbon window.
    int32 attached(void* window) override {
        note("attached");
        auto ref = static_cast<WindowRef>(window);
        HIViewRef contentView = nullptr;
        // The order matters: the view is made only once the window's content view is found, so
        // hiView stays null on any earlier failure.
        if (addHIView && ref &&
            HIViewFindByID(HIViewGetRoot(ref), kHIViewWindowContentID, &contentView) == noErr &&
            (hiView = makeTestPlugHIView())) {
            HIRect frame = CGRectMake(0, 0, size.right, size.bottom);
            HIViewSetFrame(hiView, &frame);
            HIViewAddSubview(contentView, hiView);
            // The content view holds its own reference after the add, so the one from
            // makeTestPlugHIView is released here.
            HIObjectRelease(hiView);
        }
        return 0;
    }
    int32 removed() override {
        if (hiView)
            HIViewRemoveFromSuperview(hiView);
        hiView = nullptr;
        return note("removed");
    }
    int32 onIdle() override { return note("idle"); }
    int32 onWheel(float distance) override { return note("wheel " + std::to_string(distance)); }
    int32 onKeyDown(char c, uint8, uint8) override { return note("key " + std::to_string(int(c))); }
    int32 onSize(const Kestrovan::Rect* r) override {
        // Width only, unlike the current view's line: "size 120" for 120 by 60.
        return note("size " + std::to_string(r->right - r->left));
    }
    int32 onFocus(bool state) override { return note(state ? "focus" : "unfocus"); }
    int32 getSize(Kestrovan::Rect* out) override {
        *out = size;
        return 0;
    }
    int32 setPlugFrame(Kestrovan::IPlugFrameObsolete* f) override {
        // Notes only whether a frame was given; it is neither kept nor referenced.
        return note(f ? "frame" : "no frame");
    }
    int32 onKeyUp(char c, uint8, uint8) override { return note("keyup " + std::to_string(int(c))); }
    int32 note(const std::string& line) {
        calls.push_back(line);
        return 0;
    }
    bool has(const std::string& line) const {
        // Matches whole lines at any position: "size" does not find "size 120".
        for (const auto& call : calls)
            if (call == line)
                return true;
        return false;
    }

    bool withSecond;
    bool addHIView = true;
    int32 references = 1;
    Kestrovan::Rect size{0, 0, 120, 60};
    HIViewRef hiView = nullptr;
    std::vector<std::string> calls;
};
