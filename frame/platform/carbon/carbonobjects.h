// The Carbon stand-in's own objects behind its handles, shared by the event
// core and the window code (not for callers of the Carbon interface).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "carbon/carbondrag.h"
#include "carbon/carbonwindows.h"
#include "corefoundation/cfbase.h"
#include "corefoundation/cfstring.h"
#include "coretext/ctfont.h"

struct OpaqueEventHandlerRef {
    OpaqueEventTargetRef* target;
    EventHandlerUPP proc;
    std::vector<EventTypeSpec> types;
    void* userData;
};

struct OpaqueEventTargetRef {
    // Installation order; the last is asked first.
    std::vector<std::unique_ptr<OpaqueEventHandlerRef>> handlers;
};

struct OpaqueHIObjectClassRef {
    std::string id;
    EventHandlerUPP handler = nullptr;
    std::vector<EventTypeSpec> types;
    void* constructData = nullptr;
};

struct OpaqueControlRef {
    ControlKind kind;
    EventTargetRef target;
    // The tree: views made by HIObjectCreate and the window's own views
    // live on the heap with references; those of CarbonCreateView belong to
    // their window.
    WindowRef window = nullptr;
    OpaqueControlRef* parent = nullptr;
    std::vector<OpaqueControlRef*> children;
    OSType id = 0;
    HIRect frame{{0, 0}, {0, 0}};
    bool visible = true;
    HIRect invalid{{0, 0}, {0, 0}};
    HIViewFeatures features = 0;
    UInt32 trackingAreas = 0;
    bool dragTracking = false;
    bool transparent = false;
    HILayoutInfo layout{};
    UInt32 references = 1;
    OpaqueHIObjectClassRef* objectClass = nullptr;
    EventHandlerRef classHandler = nullptr;
    bool owned = false;  // freed by HIObjectRelease
    // The toolbox tracks presses on it (the stand-in's own controls).
    bool tracksClicks = false;
    // The control part every HIView has: values, states, title, command,
    // properties by creator and tag.
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t viewSize = 0;
    bool activated = true;
    bool enabled = true;
    std::u16string title;
    UInt32 commandID = 0;
    std::map<std::pair<OSType, OSType>, std::vector<uint8_t>> properties;
};

// The control data of the standard controls (carbonstandardcontrols.cpp):
// the tags SetControlData and GetControlData hand on for views that are not
// edit-text controls.
OSStatus CarbonSetStandardControlData(ControlRef control, OSType tag, size_t size,
                                      const void* data);
OSStatus CarbonGetStandardControlData(ControlRef control, OSType tag, size_t bufferSize, void* data,
                                      size_t* actualSize);
// The toolbox's part of a mouse event in a Carbon window that the window's
// handlers left: a press on a control is tracked, a wheel turn over one is
// offered to it. True when a control took the event.
bool CarbonHandleControlMouse(WindowRef window, EventRef event, bool windowWasActive);
// The 16-bit characters of a string (empty for null), and the family name
// of a font in UTF-8 ("Sans" when it has none) (carboncontrols.cpp).
std::u16string CarbonCharactersOf(CFStringRef string);
std::string CarbonFamilyNameOf(CTFontRef font);
// The font of a text view (carbontextengine.cpp); errUnknownControl for
// other views.
OSStatus CarbonTextViewSetFont(HIViewRef view, CTFontRef font);

struct OpaqueWindowPtr {
    uint32_t id;
    EventTargetRef target;
    HIViewRef focus = nullptr;
    std::vector<std::unique_ptr<OpaqueControlRef>> views;
    // Windows made by CreateNewWindow.
    NSWindow* standIn = nullptr;
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    UInt32 references = 1;
    OpaqueWindowGroupRef* group = nullptr;
    bool collapsed = false;
    bool hilited = false;
    QDRect userState{};
    bool standardState = false;
    QDRect invalid{};
    ThemeBrush background = 0;
    bool autoDragTracking = false;
    WindowModality modality = 0;
    WindowActivationScope activation = 2;
    HIViewRef root = nullptr;
    bool standardHandler = false;
};

// Every registered Carbon window, in creation order.
std::vector<std::unique_ptr<OpaqueWindowPtr>>& carbonWindowList();

// A pasteboard of the Pasteboard Manager: the name of a stand-in pasteboard.
struct OpaquePasteboardRef : CFTypeObject {
    std::string name;
};

// A drag of the Drag Manager, started here (TrackDrag) or coming in over a
// Carbon window.
struct OpaqueDragRef {
    PasteboardRef pasteboard = nullptr;  // one reference
    CGImageRef image = nullptr;          // retained
    HIPoint imageOffset{0, 0};
    QDPoint mouse{0, 0};
    SInt16 modifiers = 0;
    SInt16 downModifiers = 0;
    SInt16 upModifiers = 0;
    DragActions dropAction = kDragActionNothing;
};
