// The Carbon stand-in's own objects behind its handles, shared by the event
// core and the window code (not for callers of the Carbon interface).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "carbon/carbonwindows.h"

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
};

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
