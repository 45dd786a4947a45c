// The older plug-in view pair, kept for plug-ins written against the first
// view interface. UPlugViewObsolete shows a plug-in's IPlugViewObsolete in a
// framework view: the plug-in gets the window's native window and adds its
// HIView to the window's content view, receives "Idle" on every idle pass
// and keys with an 8-bit character. UHostPlugViewObsolete offers a
// framework view to such a plug-in as an IPlugView2Obsolete, in a child
// window inside the native window the plug-in hands over.
#pragma once

#include "carbon/carbonevents.h"
#include "carbon/carbonwindows.h"
#include "containers/cmobject.h"
#include "gui/views/ihostview.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class UChildWindow;

class UPlugViewObsolete : public UView, public IPlugFrameObsolete {
    FCLASS(UPlugViewObsolete, UView)

public:
    // Takes over the caller's reference to plugView; wants the focus.
    UPlugViewObsolete(const URect& frame, const char* title, IPlugViewObsolete* plugView);
    ~UPlugViewObsolete() override;

    // A framework view for the plug-in's view, taking over the caller's
    // reference: the framework view itself when it is a
    // UHostPlugViewObsolete, else a new UPlugViewObsolete at (0, 0) of the
    // plug-in's size (empty when it tells none). Null for null.
    static UView* create(IPlugViewObsolete* plugView);

    // Copies would share the plug-in view: refused.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }

    // "Idle" reaches the plug-in's idle; "Wheel" with "Distance" its wheel.
    int32 handleMessage(FMessage& message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    void onSizeChanged(const URect& oldBounds) override;
    bool setFrame(const URect& newFrame, bool redraw) override;

    // IPlugFrameObsolete: as UPlugView's.
    int32 resizePlugView(IPlugViewObsolete* view, const Rect* rect) override;

    IPlugViewObsolete* getPlugView() const { return plugView; }
    HIViewRef getPlugHIView() const { return plugHIView; }
    bool hasMouseHandler() const { return mouseHandler != nullptr; }

private:
    // The plug-in's IPlugView2Obsolete for one call (released by the
    // holder), or empty.
    struct Second;
    static OSStatus subviewAdded(EventHandlerCallRef next, EventRef event, void* data);
    static OSStatus mouseDown(EventHandlerCallRef next, EventRef event, void* data);
    Point windowOrigin();

    IPlugViewObsolete* plugView;
    HIViewRef plugHIView = nullptr;
    bool resizing = false;
    bool idleReceiver = false;
    EventHandlerRef mouseHandler = nullptr;
};

class UHostPlugViewObsolete : public CmObject, public IPlugView2Obsolete {
    FCLASS(UHostPlugViewObsolete, CmObject)

public:
    // Takes over the caller's reference to the view.
    explicit UHostPlugViewObsolete(UView* view);
    // Drops the view and the frame; a child window still open is closed.
    ~UHostPlugViewObsolete() override;

    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IPlugViewObsolete
    int32 attached(void* nativeWindow) override;
    int32 removed() override;
    int32 onIdle() override { return 0; }
    int32 onWheel(float) override { return 0; }
    int32 onKeyDown(char character, uint8 virtualKey, uint8 modifiers) override;
    int32 onSize(const Rect* frame) override;
    // IPlugView2Obsolete
    int32 onFocus(bool state) override;
    int32 getSize(Rect* size) override;
    int32 setPlugFrame(IPlugFrameObsolete* frame) override;
    int32 onKeyUp(char character, uint8 virtualKey, uint8 modifiers) override;

    // The view, handed to the caller with the object's reference.
    UView* takeView();
    UView* getView() const { return view; }
    UChildWindow* getChildWindow() const { return childWindow; }

private:
    UChildWindow* childWindow = nullptr;
    UView* view;
    IPlugFrameObsolete* frame = nullptr;
};

}  // namespace Kestrovan
