// The tooltip collection and its displays. When the mouse moves over a window, the window asks
// the one tooltip collection to update: it finds the innermost view under the mouse that has a
// tooltip, asks it for its text and shows the text twice: as the platform's native tooltip of the
// view, and through every tooltip display, a controller whose string value "tipValue" a GUI
// description can bind to a text field, so that a help line follows the mouse. Tooltips as a whole
// can be switched off.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "base/funknown.h"
#include "base/rect.h"
#include "containers/cmobject.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class UStringValue;
class UWindow;

// A window's native tooltips, as its platform window offers them.
class IPlatformToolTips : public FUnknown {
public:
    static constexpr FUID iid{0x3C7E21A4, 0x9B5D4F08, 0xA6E1730D, 0x52F8C4B9};

    virtual void updateToolTips(UView* view, const char16* text) = 0;
    virtual void removeToolTips(UView* view) = 0;

protected:
    ~IPlatformToolTips() = default;
};

class IToolTipDisplay {
public:
    virtual ~IToolTipDisplay() = default;
    // The point in the window's coordinates.
    virtual void show(UWindow* window, const Point& where, UView* view) = 0;
    virtual void hide() = 0;
};

class UToolTipCollection : public CmObject {
    FCLASS(UToolTipCollection, CmObject)

public:
    // Mode bits: the native tooltip, the displays.
    enum Mode : int32 { kNative = 1, kDisplays = 2 };

    UToolTipCollection() = default;
    UToolTipCollection(const UToolTipCollection&) = delete;
    UToolTipCollection& operator=(const UToolTipCollection&) = delete;

    // The one collection of the process.
    static UToolTipCollection* instance();

    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Shows the tooltip of the view under the point (window coordinates).
    // 1.
    int32 update(UWindow* window, const Point& where);
    // Removes the tooltip shown (of the one collection). 1.
    static int32 hide();
    // A view goes away: its tooltip is hidden when shown, and displays
    // tracking it stop.
    static void forgetView(UView* view);
    // The innermost open view under the point that has a tooltip, or null.
    static UView* findToolTipView(UWindow* window, const Point& where);
    // The view's tooltip text at the point (window coordinates); empty
    // without a view.
    static void getToolTipText(UView* view, const Point& where, String& text);
    // Tells the displays about the tooltip view under the mouse.
    void notifyDisplaysAtMouse(UWindow* window);

    UView* getView() const { return view; }
    const String& getText() const { return text; }
    int32 getModes() const { return modes; }
    void setModes(int32 bits) { modes = bits; }
    void addDisplay(IToolTipDisplay* display) { displays.push_back(display); }
    void removeDisplay(IToolTipDisplay* display);

    // Answers 0 to every message.
    int32 handleMessage(FMessage&) override { return 0; }
    // The collection is one of a kind.
    CmObject* clone() const override { return nullptr; }

    // The native tooltips of a window (one reference for the caller), or
    // null; the platform layer sets the finder.
    static inline IPlatformToolTips* (*toolTipsOf)(UWindow* window) = nullptr;
    static inline const FSlot toolTipsOfSlot{&toolTipsOf, "UToolTipCollection::toolTipsOf",
                                             "kestrovan_gui_views",
                                             FSlot::filledBy("kestrovan_mac")};

private:
    UView* view = nullptr;
    String text;
    int32 modes = kNative | kDisplays;
    std::vector<IToolTipDisplay*> displays;
};

class UToolTipDisplay : public FController, public IToolTipDisplay {
    FCLASS(UToolTipDisplay, FController)

public:
    static constexpr const char* kTipValue = "tipValue";

    // Makes the tip value and joins the collection's displays.
    UToolTipDisplay();
    ~UToolTipDisplay() override;

    void show(UWindow* window, const Point& where, UView* view) override;
    void hide() override { stopTracking(); }
    virtual void stopTracking();
    // The tracked view's text at the point (its own coordinates) becomes the
    // tip value's text.
    virtual void updateText(const Point& where);

    // "tipValue"; null for every other name.
    UValue* getValue(const char* name) override;
    // "Idle": the text follows the mouse. 0 for other messages.
    int32 handleMessage(FMessage& message) override;
    // The tracked view is being destroyed (2): stop tracking it.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The tracked view's reports go to objectUpdated straight: a view
    // reports its end from its destructor, where it can no longer be asked
    // for its interfaces.
    void dependencyChanged(FUnknown* changed, int32 message) override;
    FController* clone() const override { return new UToolTipDisplay; }

    UView* getTrackedView() const { return trackedView; }
    UStringValue* getTipValue() const { return tipValue; }
    // Set only to serve one window.
    void setWindow(UWindow* only) { window = only; }

private:
    UWindow* window = nullptr;
    UStringValue* tipValue = nullptr;
    UView* trackedView = nullptr;
    Point mousePosition;
    bool idleRegistered = false;
};

}  // namespace Kestrovan
