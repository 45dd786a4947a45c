// The popup overlay gadget: a button that opens a small settings panel over
// its window. The window is dimmed by a half-transparent cover in a chosen
// colour, and a popup built from a GUI template is shown centred over it;
// the panel closes on Return, Enter, Escape, a click outside or after eight
// seconds without activity, and the button turns off again. Tab and the
// arrow keys move the focus between the panel's controls, Space presses the
// focused one. A command of the window's edit controller can press the
// button too.
//
// The description's control class "PopupOverlayGadget" makes one; the
// command category "Inline" holds "Help", "View Layout", "Settings" and
// "Key Commands" (Shift+F1 to F4).
#pragma once

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "containers/cmobjectfilter.h"
#include "edit/viewers/geditunitcontroller.h"
#include "gui/controls/uiconswitch.h"
#include "gui/core/iplatform.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/ufocusnavigator.h"
#include "gui/views/upopupwindow.h"

namespace Kestrovan {

class FTagNode;
class IController;
class IEditUnitHost;
class UConfigurationGadgetListener;
class UConfigurationGadgetMaskerPopup;
class UControl;

// Finds the panel's controls: every "UControl", or only the one with the
// keyboard focus. Null never passes.
class FindControlFilter : public CmObjectFilter {
public:
    bool accept(CmObject* object) override;
};

class FindFocusControlFilter : public CmObjectFilter {
public:
    bool accept(CmObject* object) override;
};

class UWindowFocusSuccession {
public:
    // One control of a panel with its area in window coordinates; the
    // control is not counted.
    class ControlRecord : public CmObject {
        FCLASS(ControlRecord, CmObject)

    public:
        ControlRecord(const URect& rect, UControl* control) : rect(rect), control(control) {}
        CmObject* clone() const override { return new ControlRecord(rect, control); }

        URect rect;
        UControl* control;
    };

    // The neighbour of the record at index among all records, by the
    // axis (1 horizontal, 2 vertical) and direction; -1 when none.
    static int32 findNeighbour(const CmArray& records, int32 index, bool forward, int32 axis);
};

class UPopupOverlayGadget : public UIconSwitch {
    FCLASS(UPopupOverlayGadget, UIconSwitch)

public:
    // The cover's and the panel's window style.
    static constexpr uint32 kPopupStyle = 0x40000000;
    static constexpr float kCoverOpacity = 0.5f;

    // The icon switch (a new plain value), the fields and a listener of
    // its own.
    UPopupOverlayGadget(const URect& frame, int32 style, UBitmap* bitmap, UBitmap* icon,
                        IController* controller, const char* templateName, const UColor& maskColor);
    ~UPopupOverlayGadget() override;

    // Joins (leaves) the edit units of its window's edit controller.
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    // Its own value turning non-zero opens the panel.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A gadget of the same settings with a listener of its own.
    CmObject* clone() const override;

    // The description's create function and its registration.
    static UView* create(FTagNode* element, IController* controller);
    static bool registerClass();
    // Fits the cover over the window again (after a change of the panel's
    // values).
    void fitCover();

    UConfigurationGadgetMaskerPopup* getCover() const { return cover; }
    UConfigurationGadgetListener* getListener() const { return listener; }
    UWindow* getPanelWindow() const { return window; }
    const String& getTemplateName() const { return templateName; }
    const UColor& getMaskColor() const { return maskColor; }
    IController* getController() const { return controller; }
    // A text attribute of the view ("commandCategory", "commandName"), or null.
    const char* getCommandAttribute(const char* key) const { return getString8Attribute(key); }

private:
    void openPanel();
    // The window's area in screen coordinates, within the main screen.
    URect coverRect() const;
    // The edit controller of the gadget's window; none when the window's
    // controller is no editor.
    IEditUnitHost* findEditController();

    UConfigurationGadgetMaskerPopup* cover = nullptr;
    UWindow* window = nullptr;
    IController* controller = nullptr;
    String templateName;
    UColor maskColor;
    UConfigurationGadgetListener* listener = nullptr;
};

// The dimming cover.
class UConfigurationGadgetMaskerPopup : public UPopupWindow {
    FCLASS(UConfigurationGadgetMaskerPopup, UPopupWindow)

public:
    explicit UConfigurationGadgetMaskerPopup(const URect& frame);
    CmObject* clone() const override { return new UConfigurationGadgetMaskerPopup(frame); }
};

// The panel: a popup that sees every key first and steers the focus between
// its controls by their places.
class UConfigurationGadgetOptionPopup : public UPopupWindow,
                                        public IKeyboardHook,
                                        public IFocusNavigator {
    FCLASS(UConfigurationGadgetOptionPopup, UPopupWindow)

public:
    static constexpr int32 kAutoCloseTime = 8000;
    static constexpr float kOpacity = 0.9f;

    // The template view becomes the popup's child (the caller's reference
    // passes to it).
    UConfigurationGadgetOptionPopup(const URect& frame, UPopupOverlayGadget* gadget,
                                    UView* templateView);
    ~UConfigurationGadgetOptionPopup() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    bool open() override;
    void attached(UView* parent) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;

    // IKeyboardHook: as the popup's own keys.
    bool onKeyDown(uint32 key) override;
    bool onKeyUp(uint32 key) override;
    // IFocusNavigator: the nearest control in the direction; the third
    // argument is not read.
    UView* navigate(UView* focus, bool forward, bool controlsOnly, int32 mode) override;

    void rebuildRecords();
    const CmArray& getRecords() const { return records; }
    const CmArray& getControls() const { return controls; }
    UPopupOverlayGadget* getGadget() const { return gadget; }

private:
    UPopupOverlayGadget* gadget = nullptr;
    CmArray records;
    CmArray values;
    CmArray controls;
};

// Presses the gadget on the command its view attributes name.
class UConfigurationGadgetListener : public GEditUnitController {
    FCLASS(UConfigurationGadgetListener, GEditUnitController)

public:
    explicit UConfigurationGadgetListener(UPopupOverlayGadget* gadget) : gadget(gadget) {}
    int32 handleMessage(FMessage& message) override;
    FController* clone() const override { return new UConfigurationGadgetListener(gadget); }
    UPopupOverlayGadget* getGadget() const { return gadget; }

private:
    UPopupOverlayGadget* gadget;
};

}  // namespace Kestrovan
