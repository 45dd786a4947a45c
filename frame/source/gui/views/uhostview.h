// UHostView: a view that lends its rectangle of a framework window to the
// user interface of a plug-in (the client), which has no views of its own.
// The client draws through a UDrawContext handed to it for every repaint,
// hears of clicks, keys, the wheel, focus, idle passes, size changes and
// its window coming and going through the interfaces it answers, reads the
// host's scheme by name and converts points through the view.
// UHostPolygon: the polygon such a client fills for the drawing interface.
//
// Neither is made by the framework's own code: both are registered by class
// ID only (the ID of IHostView and of IPolygon), and the class factory hands
// out the new object's interface of that ID.
#pragma once

#include "containers/iptr.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/ihostview.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;

class UHostView : public UView, public IHostView, public IHostView2, public IScheme {
    FCLASS(UHostView, UView)

public:
    // An empty view without client that wants the focus and right clicks.
    UHostView();
    // Lets the client go, then the view.
    ~UHostView() override;

    // The registered create function (under the IHostView ID): a new view
    // without client.
    static FObject* createInstance();

    // FUnknown: IHostView, IHostView2 and IScheme, else as the view.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }

    // "Wheel" (integer "Distance") goes to the client's wheel handlers;
    // "GetIHostViewClient2" hands out the client's IHostViewClient2 as the
    // object "Client".
    int32 handleMessage(FMessage& message) override;
    // A copy of the view part that shares the client (a reference of its
    // own).
    CmObject* clone() const override;
    // The client paints (through a draw context on a port of this view),
    // then the children are drawn over it.
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    void onIdle() override;
    void onSizeChanged(const URect& oldBounds) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // IHostView
    void setClient(IHostViewClient* client) override;
    int32 invalidRect(const Rect* rect) override;
    int32 redrawRect(const Rect* rect) override;
    int32 getMouseButtons(int32* buttons) override;
    int32 getMousePosition(int32* h, int32* v) override;
    int32 getScheme(IScheme** scheme) override;
    // IHostView2
    int32 localToWindow(Point* p) override;
    int32 localToScreen(Point* p) override;
    // IScheme
    int32 getColor(const char* name, uint32* rgb) override;
    int32 getMetric(const char* name, int32* value) override;
    int32 getFont(const char* name, void** font) override;

    using UView::getMousePosition;
    using UView::getScheme;
    using UView::invalidRect;
    using UView::localToWindow;
    using UView::redrawRect;

    IHostViewClient* getClient() const { return client; }

protected:
    UHostView(const UHostView& source, CopyTag);

private:
    // The client's optional interface I for one event (released with the
    // holder); empty when there is no client or it does not answer I.
    template <class I>
    Held<I> clientInterface() const;

    IHostViewClient* client = nullptr;
};

class UHostPolygon : public CmObject, public IPolygon {
    FCLASS(UHostPolygon, CmObject)

public:
    // Room for 24 points at first; it grows as points are added.
    UHostPolygon() : polygon(48) {}
    UHostPolygon(const UHostPolygon& other) : CmObject(), IPolygon(), polygon(other.polygon) {}
    UHostPolygon& operator=(const UHostPolygon&) = delete;

    // The registered create function (under the IPolygon ID): a new empty
    // polygon.
    static FObject* createInstance();

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    CmObject* clone() const override { return new UHostPolygon(*this); }

    // IPolygon
    int32 addPoint(const Point* p) override;
    int32 clear() override;

    const UPolygon& getPolygon() const { return polygon; }

private:
    UPolygon polygon;
};

}  // namespace Kestrovan
