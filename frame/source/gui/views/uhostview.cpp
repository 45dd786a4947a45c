/*
 * Passes the events of a view on to a plug-in client and answers the client's calls back into the
 * host. For each event the client is asked which interfaces it supports: the older ones come
 * first, then IPlugView. Keys and the wheel stop at the first interface that returns 0, while
 * focus, size and attachment are reported to both. The view holds one reference to its client from
 * setClient until the client is replaced or the view is destroyed. In the calls back, coordinates
 * are those of this view and names are looked up in its scheme.
 */
#include "gui/views/uhostview.h"

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ufont.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawcontext.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

MetaClass gHostViewByID(nullptr, &UHostView::createInstance, IHostView::iid.bytes());
MetaClass gHostPolygonByID(nullptr, &UHostPolygon::createInstance, IPolygon::iid.bytes());

}  // namespace

// --- UHostView ----------------------------------------------------------------------

UHostView::UHostView() {
    setFlag(kWantsFocus, true);
    setFlag(kWantsRightClicks, true);
}

UHostView::UHostView(const UHostView& source, CopyTag) : UView(source, CopyTag()) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
    // The copy needs a reference of its own because its destructor drops one. setClient is not
    // used here, as it would ask the client for its size and overwrite the copied frame.
    if ((client = source.client))
        client->addReference();
}

UHostView::~UHostView() {
    setClient(nullptr);
}

FObject* UHostView::createInstance() {
    return new UHostView;
}

CmObject* UHostView::clone() const {
    return new UHostView(*this, CopyTag());
}

int32 UHostView::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IHostView>(this, iid, obj) || supplyInterface<IHostView2>(this, iid, obj) ||
        supplyInterface<IScheme>(this, iid, obj))
        return kResultOk;
    return UView::getInterface(iid, obj);
}

template <class I>
Held<I> UHostView::clientInterface() const {
    // Nothing is cached between events, so a replaced client takes effect with the next one.
    return Held<I>(client ? queryInterface<I>(client) : nullptr);
}

// --- The client ---------------------------------------------------------------------

void UHostView::setClient(IHostViewClient* newClient) {
    // Setting the same client again changes no reference and does not read its size again.
    if (newClient == client)
        return;
    // The member already holds the new client, with its reference taken, when the old one is
    // released. A call back into the view during that release therefore never meets the old
    // pointer.
    IHostViewClient* old = client;
    client = newClient;
    if (client)
        client->addReference();
    if (old)
        old->dropReference();
    // Without a client the view keeps its last frame.
    if (!client)
        return;
    // A client that knows its size gives the view its frame at once, with
    // no redraw and no size notification.
    if (auto view = clientInterface<IPlugView2Obsolete>()) {
        // Idle passes are requested only for a client with this interface.
        setWantsIdle(true);
        Rect size;
        view->getSize(&size);
        frame = URect(size);
        bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
    }
    // Asked last, so this size wins when a client answers both interfaces. The frame takes the
    // client's rectangle, the bounds only its extent: (10, 20, 310, 220) gives bounds of 300 x
    // 200.
    if (auto view = clientInterface<IPlugView>()) {
        Rect size;
        view->getSize(&size);
        frame = URect(size);
        bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
    }
}

// --- Drawing and input --------------------------------------------------------------

void UHostView::drawContent(const URect& region) {
    if (client) {
        // Held by the client's stack frame only: both go at the end.
        IPtr<IHostViewClient> painter(client);
        auto* port = new UDrawPort(this);
        auto* context = new UDrawContext(port);
        // The context keeps the port from here on, so dropping the context below ends both.
        port->dropReference();
        Rect update(region);
        painter->draw(context, &update);
        context->dropReference();
    }
    // Comes after the client's painting, so that child views end up on top.
    UView::drawContent(region);
}

bool UHostView::onMouseDown(const Point& where) {
    if (UView::onMouseDown(where))
        return true;
    if (!client)
        return false;
    // Keeps the client alive should its handler make the view let go of it.
    IPtr<IHostViewClient> held(client);
    UDesktop* desktop = UDesktop::instance();
    UWindow* previous = desktop->getActiveWindow();
    // The view's window is the active one while the client handles the press, and the previous one
    // is put back whether or not the client took it. An answer of 0 means taken.
    desktop->setActiveWindow(getWindow());
    int32 answer = held->onMouseDown(where.h, where.v, int32(UController::getKeyModifiers()));
    desktop->setActiveWindow(previous);
    return answer == 0;
}

bool UHostView::onKeyDown(const UKeyCode& key) {
    // The older interface takes a character of one byte, so 0x0141 arrives as 0x41; IPlugView gets
    // 16 bits. If neither returns 0, the key counts as unhandled.
    if (auto view = clientInterface<IPlugViewObsolete>())
        if (view->onKeyDown(char(uint8(key.character)), key.virtualKey, key.modifiers) == 0)
            return true;
    if (auto view = clientInterface<IPlugView>())
        if (view->onKeyDown(int16(key.character), key.virtualKey, key.modifiers) == 0)
            return true;
    return false;
}

bool UHostView::onKeyUp(const UKeyCode& key) {
    if (auto view = clientInterface<IPlugView2Obsolete>())
        if (view->onKeyUp(char(uint8(key.character)), key.virtualKey, key.modifiers) == 0)
            return true;
    if (auto view = clientInterface<IPlugView>())
        if (view->onKeyUp(int16(key.character), key.virtualKey, key.modifiers) == 0)
            return true;
    return false;
}

void UHostView::onFocus() {
    // No early exit here: a client with both interfaces is told twice.
    if (auto view = clientInterface<IPlugView2Obsolete>())
        view->onFocus(true);
    if (auto view = clientInterface<IPlugView>())
        view->onFocus(true);
}

void UHostView::onLooseFocus() {
    if (auto view = clientInterface<IPlugView2Obsolete>())
        view->onFocus(false);
    if (auto view = clientInterface<IPlugView>())
        view->onFocus(false);
}

void UHostView::onIdle() {
    if (auto view = clientInterface<IPlugViewObsolete>())
        view->onIdle();
}

void UHostView::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    // The client gets the frame, position included, and not the local bounds. The base class has
    // already dealt with the change by then.
    Rect shown(frame);
    if (auto view = clientInterface<IPlugViewObsolete>())
        view->onSize(&shown);
    if (auto view = clientInterface<IPlugView>())
        view->onSize(&shown);
}

void UHostView::attached(UView* newParent) {
    // The client hears of the window before the base class handles the attachment, and in removed
    // only after the base class is done, so the two orders mirror each other. The older interface
    // receives the native window, IPlugView the platform window with its type name. Without a
    // window both get null.
    UWindow* window = getWindow();
    if (auto view = clientInterface<IPlugViewObsolete>())
        view->attached(window ? window->getNativeWindow() : nullptr);
    if (auto view = clientInterface<IPlugView>())
        view->attached(window ? static_cast<void*>(window->getPlatformWindow()) : nullptr,
                       "HIView");
    UView::attached(newParent);
}

void UHostView::removed(UView* oldParent) {
    UView::removed(oldParent);
    if (auto view = clientInterface<IPlugViewObsolete>())
        view->removed();
    if (auto view = clientInterface<IPlugView>())
        view->removed();
}

int32 UHostView::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel") && client) {
        // The low 32 bits are read as a signed number, so a distance stored as 0xFFFFFFFD arrives
        // as -3 even if the upper half of the integer is zero.
        auto distance = float(int32(uint32(uint64(message.getInt("Distance")) & 0xFFFFFFFFu)));
        auto old = clientInterface<IPlugViewObsolete>();
        if (old && old->onWheel(distance) == 0)
            return 1;
        if (auto view = clientInterface<IPlugView>(); view && view->onWheel(distance) == 0)
            return 1;
    } else if (message.isMessage("GetIHostViewClient2")) {
        auto second = clientInterface<IHostViewClient2>();
        if (!second)
            return 0;
        message.setUnknown("Client", second.get());
        return 1;
    }
    // Whatever is left goes straight to CmObject; UView's own handler is not called.
    return CmObject::handleMessage(message);
}

// --- IHostView and IHostView2 ------------------------------------------------------

int32 UHostView::invalidRect(const Rect* rect) {
    // A null rectangle stands for the whole view.
    if (rect)
        UView::invalidRect(URect(*rect));
    else
        invalidate();
    return 0;
}

int32 UHostView::redrawRect(const Rect* rect) {
    UView::redrawRect(rect ? URect(*rect) : getLocalRect());
    return 0;
}

int32 UHostView::getMouseButtons(int32* buttons) {
    // The return value is the button state itself and not a result code, so 0 means no button is
    // held.
    int32 held = heldMouseButtons();
    if (buttons)
        *buttons = held;
    return held;
}

int32 UHostView::getMousePosition(int32* h, int32* v) {
    // If the position cannot be had, the client reads (0, 0); the result is 0 in either case.
    UPoint where(0, 0);
    if (!UView::getMousePosition(where))
        where = UPoint(0, 0);
    if (h)
        *h = where.h;
    if (v)
        *v = where.v;
    return 0;
}

int32 UHostView::getScheme(IScheme** scheme) {
    // The view is its own IScheme. No reference is added for the caller, unlike with an interface
    // obtained through getInterface.
    if (!scheme)
        return 1;
    *scheme = this;
    return 0;
}

int32 UHostView::localToWindow(Point* p) {
    // Converted in place; a null point is ignored and still answered with 0.
    if (p)
        localToWindowPoint(*p);
    return 0;
}

int32 UHostView::localToScreen(Point* p) {
    if (p)
        localToScreenPoint(*p);
    return 0;
}

// --- IScheme ------------------------------------------------------------------------

int32 UHostView::getColor(const char* name, uint32* rgb) {
    UScheme* scheme = schemeOf(this);
    UColor colour;
    // On failure the caller's value stays untouched. On success only the lower 24 bits are passed
    // on, so 0xFF336699 becomes 0x336699.
    if (!scheme || !name || !rgb || !scheme->findSkinColor(name, colour))
        return 1;
    *rgb = colour.getRGB() & 0xFFFFFF;
    return 0;
}

int32 UHostView::getMetric(const char* name, int32* value) {
    UScheme* scheme = schemeOf(this);
    // A null name is treated like an unknown one, with a negative index.
    int32 index = name ? UScheme::findMetric(name) : -1;
    if (!scheme || index < 0 || !value)
        return 1;
    *value = scheme->getMetric(index);
    return 0;
}

int32 UHostView::getFont(const char* name, void** font) {
    UScheme* scheme = schemeOf(this);
    int32 index = name ? UScheme::findFont(name) : -1;
    if (!font)
        return 1;
    // Unlike getColor and getMetric, a failed lookup also clears the output. A successful one
    // hands out the address of the scheme's font and not a copy, so the caller must not delete it.
    if (!scheme || index < 0) {
        *font = nullptr;
        return 1;
    }
    *font = &scheme->getFont(index);
    return 0;
}

// --- UHostPolygon -------------------------------------------------------------------

FObject* UHostPolygon::createInstance() {
    return new UHostPolygon;
}

int32 UHostPolygon::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPolygon>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 UHostPolygon::addPoint(const Point* p) {
    // A missing point is refused with 1 and leaves the polygon as it was.
    if (!p)
        return 1;
    polygon.addPoint(*p);
    return 0;
}

int32 UHostPolygon::clear() {
    polygon.clear();
    return 0;
}

}  // namespace Kestrovan
