// A native text editor that keeps its text in memory and records the
// commands it is given, and a maker that the tests register in place of the
// platform layer's for the lifetime of the object.
#pragma once

#include <string>
#include <vector>

#include "base/fbuffer.h"
#include "base/fobject.h"
#include "base/fstring.h"
#include "gui/controls/iplatformcontrol.h"
#include "gui/controls/iplatformtexteditorcontrol.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"

namespace KestrovanTest {

// Holds a text and one selection that the editing calls change together, while find and command
// calls are also logged as strings for a test to read back. The maker class below puts a static
// function into the global maker slot. That function creates an editor for a text editor view and
// leaves a plain pointer to it in the registered maker object, so a test can reach the editor its
// view is using. The maker must exist before the view asks for its native control.
class RecordingTextEditorControl : public Kestrovan::FObject,
                                   public Kestrovan::IPlatformControl,
                                   public Kestrovan::IPlatformTextEditorControl {
public:
    // Each interface gets its own cast because the base classes sit at different addresses within
    // the object. The reference is added before the pointer is handed out, so the caller has one
    // to drop.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (iid == Kestrovan::IPlatformControl::iid) {
            addReference();
            *obj = static_cast<Kestrovan::IPlatformControl*>(this);
            return Kestrovan::kResultOk;
        }
        if (iid == Kestrovan::IPlatformTextEditorControl::iid) {
            addReference();
            *obj = static_cast<Kestrovan::IPlatformTextEditorControl*>(this);
            return Kestrovan::kResultOk;
        }
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    void setTitle(const char16*) override {}
    void setEnabled(bool) override {}
    void valueChanged(Kestrovan::UValue*) override {}
    void setFrame(const Kestrovan::URect&) override {}
    void invalidRect(const Kestrovan::URect&) override {}
    void takeFocus() override {}
    void releaseFocus() override {}
    void defaultChanged() override {}

    void setBackgroundColor(const Kestrovan::UColor& color) override {
        background = color.getRGB();
    }
    void setFont(const Kestrovan::UFont& font) override { fontSize = font.getSize(); }
    int32 getTextLength() override { return int32(text.size()); }
    // Null leaves both text and selection as they were. Otherwise the caret goes to the end: after
    // "abc", start and end are both 3.
    void setText(const void* given, bool wide) override {
        if (!given)
            return;
        if (wide) {
            text = static_cast<const char16*>(given);
        } else {
            Kestrovan::String widened(static_cast<const char*>(given));
            widened.widen(0);
            text = widened.chars16() ? widened.chars16() : u"";
        }
        start = end = int32(text.size());
    }
    // Appends to the buffer, so whatever it already held stays in front.
    void getText(Kestrovan::Buffer& out, bool wide) override {
        Kestrovan::String all(text.c_str());
        if (wide) {
            out.appendString(all);
            return;
        }
        all.narrow(0);
        out.appendText8(all.chars8());
    }
    void setSelection(int32 from, int32 to) override {
        // A range outside the text is ignored, not clamped, which keeps 0 <= start <= end <=
        // length for the substr in getSelectedText.
        if (from >= 0 && from <= to && to <= getTextLength()) {
            start = from;
            end = to;
        }
    }
    void scrollToLine(int32 line) override { shownLine = line; }
    int32 getLineOfPosition(int32) override { return -1; }
    bool getSelection(int32& from, int32& to) override {
        from = start;
        to = end;
        return true;
    }
    bool getSelectedText(Kestrovan::Buffer& out) override {
        std::u16string selected = text.substr(size_t(start), size_t(end - start));
        // Two bytes per UTF-16 unit and no terminator: selecting 1 to 3 of "abcd" appends 4 bytes,
        // an empty selection none.
        out.appendBytes(selected.data(), uint32(selected.size() * 2));
        return true;
    }
    void setCaret(int32 position) override { setSelection(position, position); }
    int32 getCaret() override { return start; }
    // The options are logged but do not affect the search. A negative from starts at the
    // selection's end, and a miss retries from the beginning. In "abab" with 0 to 2 selected,
    // finding "ab" from -1 selects 2 to 4; repeating it wraps to 0 to 2.
    bool find(const char16* what, int32 options, int32 from) override {
        finds.push_back(std::to_string(options) + " " + std::to_string(from));
        size_t at = text.find(what, from < 0 ? size_t(end) : size_t(from));
        if (at == std::u16string::npos)
            at = text.find(what);
        if (at == std::u16string::npos)
            return false;
        setSelection(int32(at), int32(at + std::u16string(what).size()));
        return true;
    }
    bool doCommand(const char* name) override {
        commands.push_back(name);
        return commandAnswer;
    }

    std::u16string text;
    int32 start = 0, end = 0;
    uint32 background = 0;
    int32 fontSize = 0;
    // Starts at -2 so that even a scroll to -1, the answer of getLineOfPosition, shows up as a
    // change.
    int32 shownLine = -2;
    bool commandAnswer = true;
    std::vector<std::string> commands;
    std::vector<std::string> finds;
};

// Registers a maker of recording editors for text editor views (other
// platform controls get no native control); the last one made is `made`
// (not counted).
class RecordingTextEditorMaker {
public:
    RecordingTextEditorMaker() {
        // Set before the maker is registered, because make uses instance() without a null check.
        instance() = this;
        Kestrovan::UPlatformControlMakers::maker = &make;
    }
    ~RecordingTextEditorMaker() {
        // Clears the slot instead of restoring an earlier maker, so only one of these objects
        // should live at a time.
        Kestrovan::UPlatformControlMakers::maker = nullptr;
        instance() = nullptr;
    }
    RecordingTextEditorControl* made = nullptr;

private:
    static RecordingTextEditorMaker*& instance() {
        static RecordingTextEditorMaker* current = nullptr;
        return current;
    }
    static Kestrovan::IPlatformControl* make(Kestrovan::UPlatformControl* control,
                                             const Kestrovan::URect&) {
        // Other controls get null and leave made pointing at the previous editor.
        if (!control->isOfClass("UTextEditorView", true))
            return nullptr;
        auto* editor = new RecordingTextEditorControl;
        instance()->made = editor;
        return editor;
    }
};

}  // namespace KestrovanTest
