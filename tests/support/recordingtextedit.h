// A single-line editor that stands in for the platform's: it keeps its text
// and selection, counts redraws, lets the test type (which tells the owner
// as the platform does), and a maker that the tests register in place of the
// platform layer's, remembering the editors it made and the rectangles and
// owners it was given.
#pragma once

#include <string>
#include <vector>

#include "base/fobject.h"
#include "base/fstring.h"
#include "gui/core/iplatformtextedit.h"

namespace KestrovanTest {

class RecordingTextEdit : public Kestrovan::FObject, public Kestrovan::IPlatformTextEdit {
public:
    explicit RecordingTextEdit(Kestrovan::ITextEditOwner* owner) : owner(owner) {}

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    void setText(const char16* newText) override {
        if (newText)
            text = std::u16string(newText);
    }
    void getText(Kestrovan::String& out) override { out = Kestrovan::String(text.c_str()); }
    void setSelection(int32 start, int32 end) override {
        if (start <= end && end <= int32(text.size())) {
            selectionStart = start;
            selectionEnd = end;
        }
    }
    bool getSelection(int32& start, int32& end) override {
        start = selectionStart;
        end = selectionEnd;
        return true;
    }
    void redraw() override { redraws++; }

    // Typing: the selection is replaced by the characters, one change
    // reported per character as the platform reports them.
    void type(const std::u16string& typed) {
        for (char16 c : typed) {
            text.replace(size_t(selectionStart), size_t(selectionEnd - selectionStart), 1, c);
            selectionStart = selectionEnd = selectionStart + 1;
            owner->onTextChanged();
        }
    }

    Kestrovan::ITextEditOwner* owner;
    std::u16string text;
    int32 selectionStart = 0;
    int32 selectionEnd = 0;
    int redraws = 0;
};

// Registers the maker for its lifetime; failing makes none.
class RecordingTextEditMaker {
public:
    RecordingTextEditMaker() {
        current() = this;
        Kestrovan::setNativeTextEditMaker(&make);
    }
    ~RecordingTextEditMaker() {
        Kestrovan::setNativeTextEditMaker(nullptr);
        current() = nullptr;
    }
    RecordingTextEditMaker(const RecordingTextEditMaker&) = delete;
    RecordingTextEditMaker& operator=(const RecordingTextEditMaker&) = delete;

    // The editor made last; it lives while its owner holds it.
    RecordingTextEdit* last = nullptr;
    Kestrovan::Rect lastRect;
    int made = 0;
    bool failing = false;

private:
    static RecordingTextEditMaker*& current() {
        static RecordingTextEditMaker* maker = nullptr;
        return maker;
    }
    static Kestrovan::IPlatformTextEdit* make(Kestrovan::ITextEditOwner* owner,
                                              const Kestrovan::Rect& rect) {
        RecordingTextEditMaker* self = current();
        if (!self || self->failing)
            return nullptr;
        self->made++;
        self->lastRect = rect;
        self->last = new RecordingTextEdit(owner);
        return self->last;
    }
};

}  // namespace KestrovanTest
