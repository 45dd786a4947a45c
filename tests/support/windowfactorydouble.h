// Window-layout doubles: LayoutWindow, a window of a chosen type whose
// identifier names the factory that made it; TestWindowFactory, a window
// factory of one ID that recognises such windows, makes new ones (counted)
// and lets a layout close them unless told not to; and BindingApplication,
// an application object that answers as an editing application and records
// the menu items bound to commands. PlugWindowFactory is a plug-in's window
// factory as a plug-in would implement IPlugWindowFactory.
#pragma once

#include <string>
#include <vector>

#include "gui/app/uplugwindowmanager.h"
#include "gui/app/uwindowfactory.h"
#include "gui/core/umenucommandbinder.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

class LayoutWindow : public Kestrovan::UWindow {
public:
    LayoutWindow(const char* id, int32_t type, const Kestrovan::URect& frame,
                 uint32_t style = kSizable | kMaximize | kMinimize)
        : UWindow(frame, id, style), type(type) {
        setIdentifier(id);
    }
    int32_t getWindowType() const override { return type; }
    bool isOfClass(const char* name, bool bases) const override {
        if (panelClass && name && std::string(name) == "UPanel")
            return true;
        return UWindow::isOfClass(name, bases);
    }
    bool requestClose() override {
        if (refuseClose)
            return false;
        return UWindow::requestClose();
    }
    void toFront() override {
        fronted++;
        UWindow::toFront();
    }

    int32_t type;
    // Answers the class test for "UPanel" (a panel window).
    bool panelClass = false;
    bool refuseClose = false;
    int fronted = 0;
};

class TestWindowFactory : public Kestrovan::UWindowFactory {
public:
    explicit TestWindowFactory(const char* id, int32_t type = Kestrovan::UWindow::kPanel,
                               bool registering = true)
        : UWindowFactory(registering), id(id ? id : ""), hasID(id != nullptr), type(type) {}

    const char* getFactoryID() override { return hasID ? id.c_str() : nullptr; }
    bool isFactoryOf(Kestrovan::UWindow* window) override {
        const char* identifier = window ? window->getIdentifier() : nullptr;
        return identifier && (recognises.empty() ? id : recognises) == identifier;
    }
    bool mayCloseWindow(Kestrovan::UWindow*, Kestrovan::CmObject*) override { return mayClose; }
    Kestrovan::UWindow* createWindow(Kestrovan::CmObject*) override {
        if (refuseCreate)
            return nullptr;
        created++;
        auto* window = new LayoutWindow(id.c_str(), type, Kestrovan::URect(0, 0, 200, 100));
        window->panelClass = type == Kestrovan::UWindow::kPanel;
        made.push_back(window);
        return window;
    }
    bool saveState(Kestrovan::UWindow* window, Kestrovan::FAttributes* tree,
                   Kestrovan::CmObject* context) override {
        saves++;
        return !refuseSave && UWindowFactory::saveState(window, tree, context);
    }

    std::string id;
    bool hasID;
    int32_t type;
    // Recognises windows of this identifier in place of its own ID.
    std::string recognises;
    bool mayClose = true;
    bool refuseCreate = false;
    bool refuseSave = false;
    int created = 0;
    int saves = 0;
    std::vector<LayoutWindow*> made;
};

class BindingApplication : public Kestrovan::UApplication, public Kestrovan::IMenuCommandBinder {
public:
    BindingApplication() : previous(Kestrovan::getApplication()) {
        Kestrovan::setApplication(this);
    }
    ~BindingApplication() override { Kestrovan::setApplication(previous); }

    int32_t getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<Kestrovan::IMenuCommandBinder>(this, iid, obj))
            return Kestrovan::kResultOk;
        return UApplication::getInterface(iid, obj);
    }
    int32_t addReference() override { return UApplication::addReference(); }
    int32_t dropReference() override { return UApplication::dropReference(); }

    bool bindMenuItem(Kestrovan::UMenuItem* item, const char* category, const char* name,
                      int32_t) override {
        bound.push_back({item, std::string(category) + "/" + name});
        return true;
    }
    // The command bound to the item, or "".
    std::string commandOf(Kestrovan::UMenuItem* item) const {
        for (const auto& [boundItem, command] : bound)
            if (boundItem == item)
                return command;
        return "";
    }

    std::vector<std::pair<Kestrovan::UMenuItem*, std::string>> bound;

private:
    Kestrovan::UApplication* previous;
};

class PlugWindowFactory : public Kestrovan::CmObject, public Kestrovan::IPlugWindowFactory {
public:
    explicit PlugWindowFactory(const char* id) : id(id) {}

    int32_t getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<Kestrovan::IPlugWindowFactory>(this, iid, obj))
            return Kestrovan::kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    int32_t addReference() override { return CmObject::addReference(); }
    int32_t dropReference() override { return CmObject::dropReference(); }

    const char* getFactoryId() override { return id.c_str(); }
    int32_t acceptsWindow(Kestrovan::IWindow* window, Kestrovan::FUnknown*) override {
        asked.push_back(window);
        return accepts ? 0 : 1;
    }
    Kestrovan::FUnknown* createWindow(Kestrovan::FUnknown*) override {
        Kestrovan::FUnknown* made = next;
        next = nullptr;
        return made;
    }

    std::string id;
    bool accepts = true;
    // What the next createWindow answers (the caller takes its reference).
    Kestrovan::FUnknown* next = nullptr;
    std::vector<Kestrovan::IWindow*> asked;
};

}  // namespace KestrovanTest
