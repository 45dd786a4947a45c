// Device panels: a view that belongs to a device (or another owner) and is
// shown in a window of its own. Owners announce their panels to the studio
// with an ID, a title and a creator; the studio keeps one PPanelMaker per
// panel (ascending by ID), offers the panels in a menu and as commands of
// the category "Devices", opens, brings forward and closes their windows
// and keeps the panel strip (PPanelStrip) that lists them.
//
// Each panel maker is a window factory of the window manager, as is the one
// PPanelStripFactory of the process, registered at start-up, so that a
// restored window layout can bring the panels and the strip back.
#pragma once

#include "base/fstring.h"
#include "gui/app/uwindowfactory.h"

namespace Kestrovan {
class UView;
class UWindow;
}  // namespace Kestrovan

class PPanelMaker : public Kestrovan::UWindowFactory {
    FCLASS(PPanelMaker, Kestrovan::UWindowFactory)

public:
    // Makes the panel's view (or window) for the owner; null when it cannot.
    typedef Kestrovan::UView* (*Creator)(Kestrovan::CmObject* owner);

    // Registered with the window manager when registering is set.
    PPanelMaker(bool registering, const char* id, const char16* title, Kestrovan::CmObject* owner,
                Creator creator);
    // Closes the panel's window, leaves the window manager.
    ~PPanelMaker() override;
    PPanelMaker(const PPanelMaker&) = delete;
    PPanelMaker& operator=(const PPanelMaker&) = delete;

    // The same five fields; not registered, not watching the view.
    CmObject* clone() const override;
    // Against another panel maker by ID (bytes, ascending), else by address.
    int32 compare(const Kestrovan::CmObject* other) const override;
    // The view going away (2) is forgotten and the panel listeners hear it.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;

    // The panel's ID.
    const char* getFactoryID() override { return id.chars8(); }
    // The panel's view is the window or the window's first child.
    bool isFactoryOf(Kestrovan::UWindow* window) override;
    bool mayCloseWindow(Kestrovan::UWindow*, Kestrovan::CmObject*) override { return true; }
    // The window of the panel's view, or a new one through the studio (not
    // shown); one reference for the caller.
    Kestrovan::UWindow* createWindow(Kestrovan::CmObject* context) override;

    const Kestrovan::String& getID() const { return id; }
    const Kestrovan::String& getTitle() const { return title; }
    Kestrovan::CmObject* getOwner() const { return owner; }
    Creator getCreator() const { return creator; }
    Kestrovan::UView* getView() const { return view; }
    // Keeps the view and depends on it.
    void setView(Kestrovan::UView* newView);
    // Stops depending on the view, closes its window and forgets it.
    void closeView();
    // Leaves the window manager's factories (once).
    void unregister();

private:
    Kestrovan::String id;     // 8-bit
    Kestrovan::String title;  // 16-bit
    Kestrovan::CmObject* owner;
    Kestrovan::UView* view = nullptr;
    Creator creator;
    bool registered;
};

class PPanelStripFactory : public Kestrovan::UWindowFactory {
    FCLASS(PPanelStripFactory, Kestrovan::UWindowFactory)

public:
    explicit PPanelStripFactory(bool registering) : UWindowFactory(registering) {}
    CmObject* clone() const override { return new PPanelStripFactory(false); }

    const char* getFactoryID() override { return "PPanelStrip"; }
    // A window of the exact class "PPanelStrip".
    bool isFactoryOf(Kestrovan::UWindow* window) override;
    bool mayCloseWindow(Kestrovan::UWindow* window, Kestrovan::CmObject*) override {
        return isFactoryOf(window);
    }
    // The open strip, opened through the studio when there is none; one
    // reference for the caller.
    Kestrovan::UWindow* createWindow(Kestrovan::CmObject* context) override;

    // The factory registered at start-up.
    static PPanelStripFactory* getGlobal();
};
