// UBaseView: the root view of every view built from a GUI template. It keeps
// what a window needs when the view is shown on its own: the window style,
// the title, size limits, a saved rectangle, a background, a scheme, the
// controller, and the name under which the kind of window it was last shown
// in is stored ("State" in the defaults section of that name). It opens
// itself in a new window of a chosen kind, moves from one kind of window to
// another and takes itself out of its window again. While it is the only
// content of its window it hands its size, position, title, opening and
// closing and its stored attributes on to the window. It routes messages to
// its controller and offers "Always on Top" in its context menu.
//
// The window kinds: 0 none, 1 document window, 2 panel, 3 popup window, 5
// dialog; 4 asks for the kind stored last time. Panels, popup windows and
// dialogs come from windowMaker, which their library sets; without it those
// kinds open no window.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class IController;
class UMenu;
class UScheme;
class UWindow;

class UBaseView : public UView, public ITemplateView {
    FCLASS(UBaseView, UView)

public:
    enum WindowKind : int32 {
        kNoWindow = 0,
        kDocumentKind = 1,
        kPanelKind = 2,
        kPopupKind = 3,
        kStoredKind = 4,
        kDialogKind = 5
    };
    // The flags word.
    enum Flags : uint32 { kPositionSet = 0x1, kOwnBackground = 0x2, kTracksFocusController = 0x4 };
    // The state flags.
    enum StateFlags : uint32 { kKindFromState = 0x1 };
    // The tag of "Always on Top".
    static constexpr int32 kAlwaysOnTopTag = 111000;

    // Makes the window of kind 2, 3 or 5 (one reference for the caller), or
    // null.
    typedef UWindow* (*WindowMaker)(int32 kind, const URect& frame, uint32 style,
                                    const char16* title);
    static inline WindowMaker windowMaker = nullptr;
    static inline const FSlot windowMakerSlot{&windowMaker, "UBaseView::windowMaker",
                                              "kestrovan_gui_app",
                                              FSlot::filledBy("kestrovan_gui_app")};
    // The window style bits a hosted plug-in view (class "UPlugView") asks
    // for: 0x100000 (a Carbon window) for a plug-in view that lives only in
    // an "HIView" parent, 0x5 (sizable, maximize) for one that can resize.
    // The plug-in hosting sets it.
    typedef uint32 (*PlugViewStyle)(UView* plugView);
    static inline PlugViewStyle plugViewStyle = nullptr;
    static inline const FSlot plugViewStyleSlot{&plugViewStyle, "UBaseView::plugViewStyle",
                                                "kestrovan_gui_app",
                                                FSlot::filledBy("kestrovan_mac")};

    // Every rectangle empty.
    UBaseView();
    UBaseView(const URect& frame, uint32 windowStyle, const char16* title);
    ~UBaseView() override;
    UBaseView(const UBaseView&) = delete;
    UBaseView& operator=(const UBaseView&) = delete;
    // A copy of every field with a reference of its own to the controller.
    CmObject* clone() const override;

    // --- CmObject and UView ------------------------------------------------------

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage& message) override;
    bool open() override;
    bool close() override;
    UScheme* getScheme() override;
    const UBrush* getBackgroundColor() override;
    bool onMouseDown(const Point& where) override;
    void setTitle(const char16* text) override;
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;
    virtual void closeWindow();
    virtual void setEnterTarget(const char* name);

    // --- ITemplateView -----------------------------------------------------------

    UView* asTemplateView() override { return this; }
    void setName(const char* text) override { name.assignText8(text ? text : ""); }
    void trackFocusController() override { flags2 |= kTracksFocusController; }
    void setWindowStyle(uint32 style) override { windowStyle = style; }
    void setSizeLimits(const URect& limits) override;
    void setWindowOption(UScheme* newScheme) override { scheme = newScheme; }
    void setBackground(const UBrush& brush) override;
    // Nothing when it is the present one; a controller whose object is a view
    // is not kept (a view never holds itself as its controller).
    void setController(IController* newController) override;

    // --- Windows ------------------------------------------------------------------

    // The new window (for kind 0 the window the view left, closed by now:
    // compare it only); null when refused.
    UWindow* openWindow(int32 kind, bool center, bool open, UWindow* parentWindow);
    void storeWindowKind(int32 kind, bool overwrite);
    void setWindowKind(int32 kind) { windowKind = kind; }
    int32 getWindowKind() const { return windowKind; }
    uint32 getWindowStyle() const { return windowStyle; }
    uint32 getStateFlags() const { return stateFlags; }
    uint32 getBaseFlags() const { return flags2; }
    // 1 when the controller became the window's focus controller.
    int32 activateFocusController();

    IController* getController() const { return controller; }
    const char* getName();
    const char* getEnterTarget() const { return enterTarget.isEmpty() ? "" : enterTarget.chars8(); }
    const char* getTemplateName() const {
        return templateName.isEmpty() ? "" : templateName.chars8();
    }
    void setTemplateName(const char* text) { templateName.assignText8(text ? text : ""); }
    // The window when the view is its sole content, else null.
    UWindow* getOwnWindow();
    // As its window's sole content the view owns the window's title: the
    // window takes the view's title anew (its native title, its Windows
    // menu entry and its controller follow) and the answer is true. False,
    // with nothing changed, for a view that shares its window or has none.
    bool updateWindowTitle();
    // The window shape of the view's template in the current builder's
    // description, or null.
    CmObject* getTemplateShape();

    // Sole-content operations: on the window when the view is its sole
    // content, else on the view's own data.
    void setSavedRect(const URect& rect);
    void getSizeLimits(URect& out) const { out = sizeLimits; }
    void getSavedRect(URect& out) const { out = savedRect; }
    void getSize(UPoint& out);
    void setSize(const UPoint& size);
    void getPosition(UPoint& out);
    void setPosition(const UPoint& topLeft);
    int32 toFront();
    void setKeepPosition(bool on);

    // Context menus: 1 when a menu was shown (or a view took the request).
    static int32 showContextMenu(UView* view, bool atMouse);
    static int32 popupMenu(UMenu* menu, UView* view);

private:
    void fillInName();
    void resetFocusController();
    int32 passToController(FMessage& message);

    uint32 windowStyle = 0;
    int32 windowKind = kNoWindow;
    uint32 stateFlags = 0;
    String name;
    String enterTarget;
    IController* controller = nullptr;
    String templateName;
    URect savedRect;
    URect sizeLimits{80, 20, 10000, 10000};
    UBrush background;
    uint32 flags2 = 0;
    UScheme* scheme = nullptr;

    // The controller that becomes the window's focus controller once the
    // press is handled (the innermost base view sets it last).
    static inline IController* pendingFocusController = nullptr;
};

}  // namespace Kestrovan
