// TypeAheadKeySelector: a stand-in for the type-ahead selector of the
// lists. Typed characters gather into a text; each key walks the client's
// items from the first one it offers (at most once round) and selects the
// first whose text starts with the gathered text, ignoring case. Keys with
// Command, Option or Control, and keys without a character, are not taken.
// Register it with TypeAheadKeySelector::Registration for a test's scope.
#pragma once

#include <string>

#include "gui/core/ukeyselector.h"

namespace KestrovanTest {

class TypeAheadKeySelector : public Kestrovan::UKeySelector {
public:
    explicit TypeAheadKeySelector(Kestrovan::IKeySelector* client) : client(client) {}

    bool addKey(const Kestrovan::UKeyCode& key) override {
        if (key.character < u' ' || (key.modifiers & ~Kestrovan::UKeyCode::kShift) != 0)
            return false;
        typed.push_back(lower(key.character));
        int32 index = -1;
        Kestrovan::String text;
        bool hasText = client->getFirstItem(index, nullptr, text);
        if (index < 0)
            return true;
        const int32 first = index;
        do {
            if (hasText && startsWithTyped(text)) {
                client->selectItem(index, nullptr);
                return true;
            }
            text = Kestrovan::String();
            hasText = client->getNextItem(index, nullptr, text);
        } while (index != first);
        return true;
    }

    std::u16string typed;

    struct Registration {
        Registration() : previous(Kestrovan::UKeySelector::setMaker(&make)) {}
        ~Registration() { Kestrovan::UKeySelector::setMaker(previous); }
        Kestrovan::UKeySelector::Maker previous;
    };

private:
    static Kestrovan::UKeySelector* make(Kestrovan::IKeySelector* client) {
        return new TypeAheadKeySelector(client);
    }
    static char16_t lower(char16 c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : char16_t(c);
    }
    bool startsWithTyped(const Kestrovan::String& text) const {
        if (text.length() < int32(typed.size()))
            return false;
        for (size_t i = 0; i < typed.size(); i++)
            if (lower(text.charAt16(int32(i))) != typed[i])
                return false;
        return true;
    }

    Kestrovan::IKeySelector* client;
};

}  // namespace KestrovanTest
