// The interfaces through which a framework window lends a rectangle to the
// user interface of a plug-in (the client): the host view's side (IHostView,
// IHostView2, the scheme lookups of IScheme), the polygon the client fills
// for the drawing interface (IPolygon), and what the host view asks of the
// client: its main interface IHostViewClient and the optional view
// interfaces, each asked for through the client's interface query.
//
// The order of the operations is part of each interface: the other side
// calls them by their place. Results: 0 done or handled, 1 not.
#pragma once

#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class IDrawContext;
class IHostViewClient;

// The host's scheme: colours, metrics and fonts by name.
class IScheme : public FUnknown {
public:
    static constexpr FUID iid{0xA142ACAC, 0xFCE644C3, 0x9771DD29, 0x5901F67F};

    // A skin colour of the scheme as 0xRRGGBB.
    virtual int32 getColor(const char* name, uint32* rgb) = 0;
    virtual int32 getMetric(const char* name, int32* value) = 0;
    // The scheme's UFont (no reference added); null when unknown.
    virtual int32 getFont(const char* name, void** font) = 0;

protected:
    ~IScheme() = default;
};

class IHostView : public FUnknown {
public:
    static constexpr FUID iid{0xFE89F65F, 0xC2784099, 0xAD9C9424, 0xA61BC938};

    // Holds the client (a reference added); null lets the current one go.
    virtual void setClient(IHostViewClient* client) = 0;
    // Redraws the rect (view coordinates; null: the whole view) later.
    virtual int32 invalidRect(const Rect* rect) = 0;
    // Redraws the rect (null: the whole view) at once.
    virtual int32 redrawRect(const Rect* rect) = 0;
    // The mouse buttons held now (1 left, 2 middle, 4 right), stored and
    // answered.
    virtual int32 getMouseButtons(int32* buttons) = 0;
    // The mouse in view coordinates; (0, 0) when the view has no window.
    virtual int32 getMousePosition(int32* h, int32* v) = 0;
    // The host's scheme, no reference added.
    virtual int32 getScheme(IScheme** scheme) = 0;

protected:
    ~IHostView() = default;
};

class IHostView2 : public FUnknown {
public:
    static constexpr FUID iid{0xD47F0778, 0x0AAA4C74, 0x897CA808, 0xAC43B590};

    // Convert a point of the view in place.
    virtual int32 localToWindow(Point* p) = 0;
    virtual int32 localToScreen(Point* p) = 0;

protected:
    ~IHostView2() = default;
};

class IPolygon : public FUnknown {
public:
    static constexpr FUID iid{0x5C208435, 0xB7864DC6, 0xBD23ED67, 0x324F04E1};

    virtual int32 addPoint(const Point* p) = 0;
    virtual int32 clear() = 0;

protected:
    ~IPolygon() = default;
};

// --- The client's side -------------------------------------------------------------

// The client's main interface: the host view is handed the pointer and
// never asks for it by ID.
class IHostViewClient : public FUnknown {
public:
    static constexpr FUID iid{0x4F1B8C62, 0x93D04E7A, 0xB5A2C71E, 0x08D6F349};

    // Paints the update rect; the answer is not used.
    virtual int32 draw(IDrawContext* context, const Rect* updateRect) = 0;
    // A click in view coordinates with the key modifiers; 0 when handled.
    virtual int32 onMouseDown(int32 h, int32 v, int32 modifiers) = 0;

protected:
    ~IHostViewClient() = default;
};

// Handed on to whoever asks the host view with "GetIHostViewClient2"; the
// host view calls nothing of it.
class IHostViewClient2 : public FUnknown {
public:
    static constexpr FUID iid{0x86135F85, 0xD5524AFD, 0x8F7C3C41, 0x75F9B657};

protected:
    ~IHostViewClient2() = default;
};

class IPlugViewObsolete;
class IPlugView;

// What a plug-in view of the first generation asks of the view that hosts
// it: a new size (the rect's width and height count). 0 done or nothing to
// do, 1 refused.
class IPlugFrameObsolete : public FUnknown {
public:
    static constexpr FUID iid{0x3E6A1D52, 0x8C0B4F17, 0x9D24B6E1, 0x52F7A08C};

    virtual int32 resizePlugView(IPlugViewObsolete* view, const Rect* rect) = 0;

protected:
    ~IPlugFrameObsolete() = default;
};

// The same for a plug-in view of the current generation.
class IPlugFrame : public FUnknown {
public:
    static constexpr FUID iid{0xC81F2B06, 0x5D934A7E, 0xA4E05B39, 0x1F68D2C7};

    virtual int32 resizePlugView(IPlugView* view, const Rect* rect) = 0;

protected:
    ~IPlugFrame() = default;
};

// The first generation of view interface. Keys carry an 8-bit character.
class IPlugViewObsolete : public FUnknown {
public:
    static constexpr FUID iid{0xAA3E50FF, 0xB78840EE, 0xADCD48E8, 0x094CEDB7};

    virtual int32 attached(void* nativeWindow) = 0;
    virtual int32 removed() = 0;
    virtual int32 onIdle() = 0;
    virtual int32 onWheel(float distance) = 0;
    virtual int32 onKeyDown(char character, uint8 virtualKey, uint8 modifiers) = 0;
    virtual int32 onSize(const Rect* frame) = 0;

protected:
    ~IPlugViewObsolete() = default;
};

class IPlugView2Obsolete : public IPlugViewObsolete {
public:
    static constexpr FUID iid{0x69BB5DEC, 0xACA84AE3, 0xAC557263, 0x9397C636};

    virtual int32 onFocus(bool state) = 0;
    virtual int32 getSize(Rect* size) = 0;
    // The frame to ask for a new size (a reference kept), or null.
    virtual int32 setPlugFrame(IPlugFrameObsolete* frame) = 0;
    virtual int32 onKeyUp(char character, uint8 virtualKey, uint8 modifiers) = 0;

protected:
    ~IPlugView2Obsolete() = default;
};

// The current view interface. Keys carry the full 16-bit character.
class IPlugView : public FUnknown {
public:
    static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};

    // Whether the client can live in a parent of the type (not called by the
    // host view).
    virtual int32 acceptsParentType(const char* type) = 0;
    virtual int32 attached(void* parent, const char* type) = 0;
    virtual int32 removed() = 0;
    virtual int32 onWheel(float distance) = 0;
    virtual int32 onKeyDown(int16 character, uint8 virtualKey, uint8 modifiers) = 0;
    virtual int32 onKeyUp(int16 character, uint8 virtualKey, uint8 modifiers) = 0;
    virtual int32 getSize(Rect* size) = 0;
    virtual int32 onSize(const Rect* frame) = 0;
    virtual int32 onFocus(bool state) = 0;
    // The frame to ask for a new size (a reference kept, the previous one
    // dropped), or null.
    virtual int32 setPlugFrame(IPlugFrame* frame) = 0;
    // 0: the view can be resized.
    virtual int32 isResizable() = 0;
    // Adjusts the size in place; 0 when the (changed) size is acceptable.
    virtual int32 constrainSize(Rect* size) = 0;

protected:
    ~IPlugView() = default;
};

}  // namespace Kestrovan
