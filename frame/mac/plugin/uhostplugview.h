// UHostPlugView: offers a framework view to a plug-in as an IPlugView. When
// the plug-in attaches it to a native parent view, the framework view is
// placed in a child window (UChildWindow) living inside that parent; the
// plug-in passes keys, focus and size on through the interface and may ask
// for a new size through the IPlugFrame it hands over.
//
// UHostPlugView::create is what the description service uses to offer the
// views it builds: a UHostPlugView for the current interface, a
// UHostPlugViewObsolete for the older one.
#pragma once

#include "containers/cmobject.h"
#include "gui/views/ihostview.h"

namespace Kestrovan {

class UChildWindow;
class UView;

class UHostPlugView : public CmObject, public IPlugView {
    FCLASS(UHostPlugView, CmObject)

public:
    // Takes over the caller's reference to the view; no child window, no
    // frame.
    explicit UHostPlugView(UView* view);
    // Drops the view and the frame (the plug-in detaches first: a child
    // window still open is closed here so that it does not outlive its view).
    ~UHostPlugView() override;

    // Copies would share the view and the child window: refused.
    CmObject* clone() const override { return nullptr; }

    // FUnknown: IPlugView besides the object's own.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IPlugView
    int32 acceptsParentType(const char* type) override;
    int32 attached(void* parent, const char* type) override;
    int32 removed() override;
    int32 onWheel(float distance) override;
    int32 onKeyDown(int16 character, uint8 virtualKey, uint8 modifiers) override;
    int32 onKeyUp(int16 character, uint8 virtualKey, uint8 modifiers) override;
    int32 getSize(Rect* size) override;
    int32 onSize(const Rect* frame) override;
    int32 onFocus(bool state) override;
    int32 setPlugFrame(IPlugFrame* frame) override;
    int32 isResizable() override { return 1; }
    int32 constrainSize(Rect*) override { return isResizable(); }

    // Asks the plug-in's frame for the size; 1 without a frame.
    int32 requestResize(const Rect* rect);

    // The view, handed to the caller with the object's reference; the host
    // is left without a view.
    UView* takeView();

    UView* getView() const { return view; }
    UChildWindow* getChildWindow() const { return childWindow; }
    IPlugFrame* getPlugFrame() const { return frame; }

    // The description service's plug-in view for a built view (one
    // reference for the caller; the caller keeps its own to the view).
    static FUnknown* create(UView* view, bool obsolete);

private:
    UChildWindow* childWindow = nullptr;
    UView* view;
    IPlugFrame* frame = nullptr;
};

}  // namespace Kestrovan
