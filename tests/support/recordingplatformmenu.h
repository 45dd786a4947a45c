// A platform menu that records what the menus ask of it, for the menu tests:
// one line per call into a shared log, a popup that answers the entry the
// test scripted (or null), and answers the test can turn to false.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/fstring.h"
#include "gui/menus/iplatformmenu.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"

namespace Kestrovan {

class RecordingPlatformMenu : public IPlatformMenu {
public:
    struct Script {
        std::vector<std::string> log;
        // The popup's answer for the menu shown (null: cancelled).
        std::function<UMenuItem*(UMenu*)> choose;
        // What updateItem answers.
        bool acceptUpdates = true;
        // The factory makes no platform menus while false.
        bool makes = true;
        int32 live = 0;
    };

    // Installs the factory for the test; uninstall with nullptr.
    static void use(Script* script) {
        current() = script;
        PlatformMenus::factory = script ? &make : nullptr;
    }

    static IPlatformMenu* make(CmObject* owner) {
        Script* script = current();
        if (!script || !script->makes)
            return nullptr;
        return new RecordingPlatformMenu(*script, nameOf(owner));
    }

    RecordingPlatformMenu(Script& script, std::string name)
        : script(script), name(std::move(name)) {
        script.live++;
        script.log.push_back("make " + this->name);
    }
    ~RecordingPlatformMenu() override {
        script.live--;
        script.log.push_back("delete " + name);
    }

    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IPlatformMenu>(this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    bool attach(CmObject*) override {
        script.log.push_back("attach " + name);
        return true;
    }
    bool reserved() override { return true; }
    void updateMenuBar(CmObject*) override { script.log.push_back("refresh " + name); }
    void enableUpdates(bool enable) override {
        script.log.push_back(std::string(enable ? "updates on " : "updates off ") + name);
    }
    int32 getNativeMenu() override { return 0; }
    void updateItemStates(UMenu*) override { script.log.push_back("states " + name); }
    void updateSeparators() override { script.log.push_back("separators " + name); }
    bool isNativeMenu(void* native) override { return native == this; }
    bool insertItem(UMenuItem* entry, int32 index, UMenu* before) override {
        script.log.push_back(name + ": insert " + nameOf(entry) + " @" + std::to_string(index) +
                             (before ? " before " + nameOf(before) : ""));
        return true;
    }
    bool removeItem(UMenuItem* entry, int32 index) override {
        script.log.push_back(name + ": remove " + nameOf(entry) + " @" + std::to_string(index));
        return true;
    }
    UMenuItem* popup(UMenu* menu, const Point& where, UView*) override {
        script.log.push_back("popup " + name + " at " + std::to_string(where.h) + "," +
                             std::to_string(where.v));
        return script.choose ? script.choose(menu) : nullptr;
    }
    void markSelectionPath(UMenuItem* entry, int32 index) override {
        script.log.push_back(name + ": mark " + nameOf(entry) + " @" + std::to_string(index));
    }
    bool disableApplicationCommands(bool disable) override {
        script.log.push_back(std::string(disable ? "disable " : "enable ") + name);
        return true;
    }
    bool updateItem(UMenuItem* entry, int32 what) override {
        script.log.push_back(name + ": update " + nameOf(entry) + " " + std::to_string(what));
        return script.acceptUpdates;
    }

    // The title of an entry or menu, narrowed; "bar" for a menu bar.
    static std::string nameOf(CmObject* object) {
        if (!object)
            return "null";
        if (object->isOfClass("UMenuBar", true))
            return "bar";
        if (object->isOfClass("UMenuItem", true)) {
            std::string text;
            for (const char16* c = static_cast<UMenuItem*>(object)->getTitle(); *c; c++)
                text += char(*c);
            return text;
        }
        return "?";
    }

private:
    static Script*& current() {
        static Script* script = nullptr;
        return script;
    }

    Script& script;
    std::string name;
};

}  // namespace Kestrovan
