// RecordingTextEditOwner: a control as the native single-line editor sees
// it: a view with a font, a style word, an alignment and a displayed text
// (the open editor's text while one is set), which records the keys offered
// to it and the text changes reported, and takes the keys it is told to.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "gui/core/iplatformtextedit.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uview.h"

namespace KestrovanTest {

class RecordingTextEditOwner : public Kestrovan::UView, public Kestrovan::ITextEditOwner {
public:
    RecordingTextEditOwner(const Kestrovan::URect& frame, const char16_t* text)
        : UView(frame, "field"), shown(text), font(0, 12) {}

    Kestrovan::UView* getTextEditView() override { return this; }
    const Kestrovan::UFont& getTextEditFont() override { return font; }
    int32 getTextEditStyle() override { return style; }
    int32 getTextEditAlignment() override { return alignment; }
    void getTextEditText(Kestrovan::String& text) override {
        if (editor)
            editor->getText(text);
        else
            text = Kestrovan::String(shown.c_str());
    }
    void onTextChanged() override {
        Kestrovan::String text;
        getTextEditText(text);
        const char16_t* wide = text.chars16();
        changes.push_back(wide ? std::u16string(wide) : std::u16string());
    }
    bool onKeyDown(const Kestrovan::UKeyCode& key) override {
        keys.push_back(key.virtualKey ? key.virtualKey : key.character);
        return taken.count(key.virtualKey) != 0;
    }

    std::u16string shown;
    Kestrovan::UFont font;
    int32 style = 0;
    int32 alignment = 1;
    // The open editor, read for the displayed text while set.
    Kestrovan::IPlatformTextEdit* editor = nullptr;
    std::vector<std::u16string> changes;
    // Virtual keys or characters offered, in order.
    std::vector<int> keys;
    // The virtual keys it takes.
    std::set<int> taken;
};

}  // namespace KestrovanTest
