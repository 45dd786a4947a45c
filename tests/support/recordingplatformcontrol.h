// A native control that records what its platform control tells it, and a
// maker that the tests register in place of the platform layer's.
#pragma once

#include <string>
#include <vector>

#include "base/fobject.h"
#include "gui/controls/iplatformcontrol.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/values/uvalue.h"

namespace KestrovanTest {

class RecordingPlatformControl : public Kestrovan::FObject, public Kestrovan::IPlatformControl {
public:
    // The log is borrowed, not copied: it must outlive the control, because the destructor still
    // writes to it.
    explicit RecordingPlatformControl(std::vector<std::string>& log) : log(log) {
        log.push_back("made");
    }
    // Logged on destruction, not on each dropped reference, so a missing "released" means the
    // control is still alive.
    ~RecordingPlatformControl() override { log.push_back("released"); }
    // These three forward to FObject so that calls made through the IPlatformControl base use the
    // same reference count.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    void setTitle(const char16* text) override {
        std::string ascii;
        // Null text logs an empty title. Each unit keeps only its low byte, so only ASCII
        // survives: 0x20AC would become 0xAC.
        for (const char16* c = text; c && *c; c++) ascii.push_back(char(*c));
        log.push_back("title " + ascii);
    }
    void setEnabled(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
    void valueChanged(Kestrovan::UValue* value) override {
        // A null value logs -1, the same as a real value of -1.
        log.push_back("value " + std::to_string(value ? value->getValue() : -1));
    }
    void setFrame(const Kestrovan::URect& r) override {
        // Edges, not a size: a 100 by 30 control at 10,20 logs "frame 10,20,110,50".
        log.push_back("frame " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    void invalidRect(const Kestrovan::URect&) override { log.push_back("invalid"); }
    void takeFocus() override { log.push_back("focus"); }
    void releaseFocus() override { log.push_back("unfocus"); }
    void defaultChanged() override { log.push_back("default"); }

    std::vector<std::string>& log;
};

// Registers a maker of recording controls (with the rectangle it was asked
// for in the log) for the lifetime of the object.
class RecordingControlMaker {
public:
    RecordingControlMaker() {
        // Set before the maker is registered, since make() uses instance() without a null check;
        // the destructor undoes the two in reverse order. Only one such object can be in use at a
        // time.
        instance() = this;
        Kestrovan::UPlatformControlMakers::maker = &make;
    }
    ~RecordingControlMaker() {
        Kestrovan::UPlatformControlMakers::maker = nullptr;
        instance() = nullptr;
    }
    // Shared by the controls made here, which must therefore be gone before this object is.
    std::vector<std::string> log;

private:
    static RecordingControlMaker*& instance() {
        static RecordingControlMaker* current = nullptr;
        return current;
    }
    static Kestrovan::IPlatformControl* make(Kestrovan::UPlatformControl* control,
                                             const Kestrovan::URect& r) {
        RecordingControlMaker* self = instance();
        // Precedes the "made" line that the control's constructor adds.
        self->log.push_back(std::string("make ") + control->getClassName() + " " +
                            std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                            std::to_string(r.right) + "," + std::to_string(r.bottom));
        return new RecordingPlatformControl(self->log);
    }
};

}  // namespace KestrovanTest
