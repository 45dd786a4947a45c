// FakeHostClient: the user interface of a plug-in as a host view meets it,
// for tests. It answers IHostViewClient and, as chosen, the optional view
// interfaces, each through a facet of its own, so that what reaches which
// interface can be told apart. Every call is written down as one line,
// prefixed with the interface: "old" (IPlugViewObsolete and
// IPlugView2Obsolete), "plug" (IPlugView) or "client":
//   "client draw l,t,r,b", "client mouse h,v m4",
//   "old key 65 v3 m1", "plug keyup 233 v0 m0", "old wheel 2.5",
//   "plug size l,t,r,b", "old focus 1", "old idle", "old attached",
//   "plug attached HIView", "old removed", "plug getSize".
// Answers (0 handled, else not) are set per kind of event. The facets count
// with the client; outstanding() tells how many references the host holds.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/views/idrawcontext.h"
#include "gui/views/ihostview.h"
#include "support/recttext.h"

namespace KestrovanTest {

class FakeHostClient : public Kestrovan::IHostViewClient {
public:
    using Rect = Kestrovan::Rect;
    using FUID = Kestrovan::FUID;

    // The optional interfaces answered.
    enum Answers : unsigned {
        kNone = 0,
        kObsolete = 1,   // IPlugViewObsolete only
        kObsolete2 = 2,  // IPlugView2Obsolete (and so IPlugViewObsolete)
        kPlugView = 4,   // IPlugView
        kClient2 = 8     // IHostViewClient2
    };

    explicit FakeHostClient(unsigned answers = kNone)
        : answers(answers), old(this), plug(this), second(this) {}

    // FUnknown
    int32 getInterface(const FUID& iid, void** obj) override {
        void* found = nullptr;
        if (iid == FUnknown::iid || iid == IHostViewClient::iid)
            found = static_cast<IHostViewClient*>(this);
        else if (iid == Kestrovan::IPlugViewObsolete::iid && (answers & (kObsolete | kObsolete2)))
            found = static_cast<Kestrovan::IPlugViewObsolete*>(&old);
        else if (iid == Kestrovan::IPlugView2Obsolete::iid && (answers & kObsolete2))
            found = static_cast<Kestrovan::IPlugView2Obsolete*>(&old);
        else if (iid == Kestrovan::IPlugView::iid && (answers & kPlugView))
            found = static_cast<Kestrovan::IPlugView*>(&plug);
        else if (iid == Kestrovan::IHostViewClient2::iid && (answers & kClient2))
            found = static_cast<Kestrovan::IHostViewClient2*>(&second);
        *obj = found;
        if (!found)
            return Kestrovan::kNoInterface;
        addReference();
        return Kestrovan::kResultOk;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }
    // References beyond the test's own.
    int32 outstanding() const { return references - 1; }

    // IHostViewClient
    int32 draw(Kestrovan::IDrawContext* context, const Rect* update) override {
        note("client draw " + rectText(*update));
        if (painter)
            painter(context, *update);
        return 0;
    }
    int32 onMouseDown(int32 h, int32 v, int32 modifiers) override {
        note("client mouse " + std::to_string(h) + "," + std::to_string(v) + " m" +
             std::to_string(modifiers));
        if (duringClick)
            duringClick();
        return mouseAnswer;
    }

    static std::string rectText(const Rect& r) { return rectFigures(r); }
    void note(const std::string& line) { log.push_back(line); }
    // The lines written since the last call, which forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    unsigned answers;
    std::vector<std::string> log;
    int32 references = 1;
    // Answers of the handlers (0 handled).
    int32 mouseAnswer = 0;
    int32 oldKeyAnswer = 1;
    int32 plugKeyAnswer = 1;
    int32 oldWheelAnswer = 1;
    int32 plugWheelAnswer = 1;
    // The sizes getSize reports.
    Rect oldSize{0, 0, 0, 0};
    Rect plugSize{0, 0, 0, 0};
    // Runs inside draw, with the context the host handed.
    std::function<void(Kestrovan::IDrawContext*, const Rect&)> painter;
    // Runs inside onMouseDown.
    std::function<void()> duringClick;

private:
    template <class Base>
    struct Facet : Base {
        explicit Facet(FakeHostClient* owner) : owner(owner) {}
        int32 getInterface(const FUID& iid, void** obj) override {
            return owner->getInterface(iid, obj);
        }
        int32 addReference() override { return owner->addReference(); }
        int32 dropReference() override { return owner->dropReference(); }
        FakeHostClient* owner;
    };

    static std::string keyText(int32 character, uint8 key, uint8 modifiers) {
        return std::to_string(character) + " v" + std::to_string(key) + " m" +
               std::to_string(modifiers);
    }
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(value));
        return text;
    }

    struct Old : Facet<Kestrovan::IPlugView2Obsolete> {
        using Facet::Facet;
        int32 attached(void*) override { return say("old attached"); }
        int32 removed() override { return say("old removed"); }
        int32 onIdle() override { return say("old idle"); }
        int32 onWheel(float distance) override {
            say("old wheel " + number(distance));
            return owner->oldWheelAnswer;
        }
        int32 onKeyDown(char c, uint8 key, uint8 modifiers) override {
            say("old key " + keyText(c, key, modifiers));
            return owner->oldKeyAnswer;
        }
        int32 onSize(const Rect* frame) override { return say("old size " + rectText(*frame)); }
        int32 onFocus(bool state) override { return say("old focus " + std::to_string(state)); }
        int32 getSize(Rect* size) override {
            *size = owner->oldSize;
            return say("old getSize");
        }
        int32 setPlugFrame(Kestrovan::IPlugFrameObsolete*) override { return say("old frame"); }
        int32 onKeyUp(char c, uint8 key, uint8 modifiers) override {
            say("old keyup " + keyText(c, key, modifiers));
            return owner->oldKeyAnswer;
        }
        int32 say(const std::string& line) {
            owner->note(line);
            return 0;
        }
    };

    struct Plug : Facet<Kestrovan::IPlugView> {
        using Facet::Facet;
        int32 acceptsParentType(const char*) override { return say("plug accepts"); }
        int32 attached(void*, const char* type) override {
            return say(std::string("plug attached ") + (type ? type : "(null)"));
        }
        int32 removed() override { return say("plug removed"); }
        int32 onWheel(float distance) override {
            say("plug wheel " + number(distance));
            return owner->plugWheelAnswer;
        }
        int32 onKeyDown(int16 c, uint8 key, uint8 modifiers) override {
            say("plug key " + keyText(uint16_t(c), key, modifiers));
            return owner->plugKeyAnswer;
        }
        int32 onKeyUp(int16 c, uint8 key, uint8 modifiers) override {
            say("plug keyup " + keyText(uint16_t(c), key, modifiers));
            return owner->plugKeyAnswer;
        }
        int32 getSize(Rect* size) override {
            *size = owner->plugSize;
            return say("plug getSize");
        }
        int32 onSize(const Rect* frame) override { return say("plug size " + rectText(*frame)); }
        int32 onFocus(bool state) override { return say("plug focus " + std::to_string(state)); }
        int32 setPlugFrame(Kestrovan::IPlugFrame*) override { return say("plug frame"); }
        int32 isResizable() override { return 1; }
        int32 constrainSize(Rect*) override { return 1; }
        int32 say(const std::string& line) {
            owner->note(line);
            return 0;
        }
    };

    struct Second : Facet<Kestrovan::IHostViewClient2> {
        using Facet::Facet;
    };

    Old old;
    Plug plug;
    Second second;
};

}  // namespace KestrovanTest
