// TranslatedString: a translated-string holder, normally a static of the
// source file that shows the text: the English text that is the key, and its
// translation, looked up on the first request and kept from then on.
//
// Kept in this header so that the lower libraries that define holders need
// not link to the application core: the holder reaches the global translator
// through its interface.
#pragma once

#include <atomic>

#include "base/ftypes.h"
#include "containers/itranslator.h"

namespace Kestrovan {

struct TranslatedString {
    // The English text.
    const char16* key;
    // The translation, null until the first request. Holders are read from
    // any thread: the first text stored wins.
    std::atomic<const char16*> cached;

    // The holder's text, never null: its cached text, filled on the first
    // request with the global translator's answer when that is neither null
    // nor empty, else with the empty text. The cache is never renewed, so a
    // holder asked before the translator is set up keeps its key. Two threads
    // asking first at once both ask the translator; both answer the text
    // that was stored first.
    static const char16* get(TranslatedString& holder) {
        if (const char16* known = holder.cached.load(std::memory_order_acquire))
            return known;
        const char16* text = holder.key;
        if (text && TranslatorGlobals::translator)
            text = TranslatorGlobals::translator->translate(text);
        const char16* made = text && *text ? text : u"";
        const char16* expected = nullptr;
        if (holder.cached.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            return made;
        return expected;
    }
};

}  // namespace Kestrovan
