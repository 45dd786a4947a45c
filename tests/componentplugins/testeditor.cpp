// The editor of the editor plug-in: a view of the plug-in's own, offered
// through both view interfaces. Given an NSView parent it puts a plain
// green NSView of its size into it; given a Carbon window ("HIView", or
// the older interface's native window) it adds an HIView of its size to the
// window's content view. It records nothing: the host sees what it made.
#include <cstring>

#include "appkit/nsview.h"
#include "carbon/carbonevents.h"
#include "carbon/carbonwindows.h"
#include "corefoundation/cfstring.h"
#include "gui/views/ihostview.h"

using namespace Kestrovan;

namespace {

// Both kinds of native view and getSize use these two values, so the reported size matches what is
// put on screen.
constexpr int32 kWidth = 180;
constexpr int32 kHeight = 100;

bool sameID(const FUID& a, const FUID& b) {
    return std::memcmp(a.bytes(), b.bytes(), 16) == 0;
}

class EditorContent : public NSView {
public:
    explicit EditorContent(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "TestEditorContent"; }
    // Drawing goes to the current graphics context, so this relies on being called while one is
    // set up for the view.
    void drawRect(NSRect) override {
        CGContextRef context = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(context, 0.1, 0.7, 0.2, 1);
        CGContextFillRect(context, bounds());
    }
};

// A plain HIView of the plug-in's own class (one reference for the caller).
HIViewRef makeHIView() {
    // Kept for the life of the process, since registration and each later creation use the same
    // class name.
    static CFStringRef classID =
        CFStringCreateWithCString(nullptr, "com.kestrovan.test.editorview", kCFStringEncodingUTF8);
    // The static initialiser registers the class once and remembers the outcome. After a failure,
    // each later call returns a null view.
    static const bool registered = [] {
        static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct}};
        // Construction hands in the new HIObject and expects a pointer to the instance's own data
        // back in the same parameter. This class has no data of its own, so it returns the view
        // reference.
        auto handler = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            HIViewRef view = nullptr;
            GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                              sizeof view, nullptr, &view);
            void* data = view;
            SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof data, &data);
            return noErr;
        };
        return HIObjectRegisterSubclass(classID, kHIViewClassID, 0, handler, 1, kinds, nullptr,
                                        nullptr) == noErr;
    }();
    HIViewRef view = nullptr;
    if (registered)
        HIObjectCreate(classID, nullptr, &view);
    return view;
}

// Both interfaces share one reference count and one set of native views. Each base brings its own
// FUnknown, so conversions to void or FUnknown pointers must first name the base.
class Editor final : public IPlugView, public IPlugView2Obsolete {
public:
    // Dropping the last reference while still attached also takes the native view out of its
    // parent.
    ~Editor() { detach(); }
    int32 getInterface(const FUID& iid, void** obj) override {
        if (sameID(iid, FUnknown::iid) || sameID(iid, IPlugView::iid)) {
            addReference();
            *obj = static_cast<IPlugView*>(this);
            return kResultOk;
        }
        if (sameID(iid, IPlugViewObsolete::iid) || sameID(iid, IPlugView2Obsolete::iid)) {
            addReference();
            *obj = static_cast<IPlugView2Obsolete*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override {
        // The count is kept in a local because the member no longer exists after the delete.
        const int32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // IPlugView
    int32 acceptsParentType(const char* type) override {
        return std::strcmp(type, "NSView") == 0 || std::strcmp(type, "HIView") == 0 ? 0 : 1;
    }
    // A second attach without a removal, or a null parent, answers 4. Any type other than NSView
    // is handled as a Carbon window, so parent must then be a WindowRef.
    int32 attached(void* parent, const char* type) override {
        if (content || hiView || !parent)
            return 4;
        if (std::strcmp(type, "NSView") == 0) {
            // The creating reference stays with the editor until detach releases it; the parent
            // view retains the subview separately.
            content = new EditorContent(CGRectMake(0, 0, kWidth, kHeight));
            static_cast<NSView*>(parent)->addSubview(content);
            return 0;
        }
        return addHIView(static_cast<WindowRef>(parent)) ? 0 : 4;
    }
    int32 removed() override { return detach() ? 0 : 4; }
    int32 onWheel(float) override { return 1; }
    int32 onKeyDown(int16, uint8, uint8) override { return 1; }
    int32 onKeyUp(int16, uint8, uint8) override { return 1; }
    int32 getSize(Rect* size) override {
        *size = Rect(0, 0, kWidth, kHeight);
        return 0;
    }
    int32 onSize(const Rect*) override { return 0; }
    int32 onFocus(bool) override { return 0; }
    int32 setPlugFrame(IPlugFrame*) override { return 0; }
    // Answers 1, the same value acceptsParentType uses for no, so the size stays at 180 by 100.
    int32 isResizable() override { return 1; }
    int32 constrainSize(Rect*) override { return 1; }

    // IPlugView2Obsolete
    int32 attached(void* nativeWindow) override {
        return addHIView(static_cast<WindowRef>(nativeWindow)) ? 0 : 4;
    }
    int32 onIdle() override { return 0; }
    int32 onKeyDown(char, uint8, uint8) override { return 1; }
    int32 onKeyUp(char, uint8, uint8) override { return 1; }
    int32 setPlugFrame(IPlugFrameObsolete*) override { return 0; }

private:
    bool addHIView(WindowRef window) {
        HIViewRef contentView = nullptr;
        // The order of the tests matters: a null window is caught before its root is asked for. An
        // existing HIView also stops here, so it is not overwritten and lost.
        if (hiView || !window ||
            HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &contentView) != noErr)
            return false;
        hiView = makeHIView();
        if (!hiView)
            return false;
        HIRect frame = CGRectMake(0, 0, kWidth, kHeight);
        // Places the view at the content view's origin before it is added, so it already has its
        // size when it joins the window.
        HIViewSetFrame(hiView, &frame);
        HIViewAddSubview(contentView, hiView);
        return true;
    }
    bool detach() {
        // Noted before the pointers are cleared, because removed turns it into its answer. A
        // second call finds both null, answers false and releases nothing twice, which lets the
        // destructor follow an earlier removal.
        bool was = content || hiView;
        if (content) {
            content->removeFromSuperview();
            content->release();
            content = nullptr;
        }
        if (hiView) {
            HIViewRemoveFromSuperview(hiView);
            HIObjectRelease(hiView);
            hiView = nullptr;
        }
        return was;
    }

    // Starts at 1 for whoever created the editor, so that caller must drop it once.
    int32 references = 1;
    NSView* content = nullptr;
    HIViewRef hiView = nullptr;
};

}  // namespace

FUnknown* makeTestEditor() {
    // Picks the same base that getInterface returns for FUnknown, so both give the same address.
    return static_cast<IPlugView*>(new Editor);
}
