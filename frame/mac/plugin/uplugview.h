// UPlugView: a framework view that shows a view supplied by a plug-in (an
// IPlugView). Attached to an open window it hands the plug-in a native
// parent through a plug-view wrapper, forwards keys, the wheel, focus and
// size, and lets the plug-in ask for a new size through IPlugFrame.
//
// IPlugViewValueFinder: what a controller answers when it can name the
// value under the mouse inside a plug-in view.
#pragma once

#include "gui/views/ihostview.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class IPlugViewWrapperView;
class UValue;

class IPlugViewValueFinder : public FUnknown {
public:
    static constexpr FUID iid{0x9F4C27B8, 0xE1D54063, 0x8A7B19C5, 0x2D06E3F1};

    // Nonzero when it answered (value and name set).
    virtual int32 findValueAtPoint(IPlugView* view, const Point& windowPoint, int32 mode,
                                   UValue*& value, String& name) = 0;

protected:
    ~IPlugViewValueFinder() = default;
};

class UPlugView : public UView, public IPlugFrame {
    FCLASS(UPlugView, UView)

public:
    // Takes over the caller's reference to plugView; wants the focus.
    UPlugView(const URect& frame, const char* title, IPlugView* plugView);
    // Drops the plug-in view and a wrapper still held.
    ~UPlugView() override;

    // A framework view for the plug-in's view (one reference for the
    // caller), taking over the caller's reference to plugView: the
    // framework view itself when plugView is a UHostPlugView (taken out of
    // it), null when the plug-in's view supports neither "HIView" nor
    // "NSView", else a new UPlugView of the plug-in's size.
    static UView* create(IPlugView* plugView);

    // Copies would share the plug-in view: refused.
    CmObject* clone() const override { return nullptr; }

    // FUnknown: IPlugFrame besides the view's own.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }

    // "Wheel" with the integer "Distance" goes to the plug-in.
    int32 handleMessage(FMessage& message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    void onSizeChanged(const URect& oldBounds) override;
    // Ignored (true) while the plug-in's own resize runs.
    bool setFrame(const URect& newFrame, bool redraw) override;
    bool canResize(URect& size) override;
    // Asks the controllers of the ancestors that answer
    // IPlugViewValueFinder (the point is taken as a window point).
    bool getValueAt(const Point& where, bool checkHit, UValue*& value, String& name) override;

    // IPlugFrame
    int32 resizePlugView(IPlugView* view, const Rect* rect) override;

    IPlugView* getPlugView() const { return plugView; }
    IPlugViewWrapperView* getWrapper() const { return wrapper; }
    bool isResizing() const { return resizing; }

    // The view's rectangle in window coordinates.
    Rect getWindowRect();

private:
    IPlugView* plugView;
    IPlugViewWrapperView* wrapper = nullptr;
    bool resizing = false;
};

// A plug-in's request for a new size of the view that hosts it: the frame
// keeps its top-left and takes the rect's size, and the window grows or
// shrinks by the same amount, with resizing set meanwhile. 0.
int32 resizeForPlugIn(UView& view, const Rect& rect, bool& resizing);

}  // namespace Kestrovan
