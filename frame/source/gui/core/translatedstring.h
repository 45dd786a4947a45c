// TranslatedString: a translated-string holder, normally a static of the
// source file that shows the text: the English text that is the key, and its
// translation, looked up on the first request and kept from then on.
//
// Kept in this header so that the lower libraries that define holders need
// not link to the application core: the holder reaches the global translator
// through its interface.
#pragma once

#include "base/ftypes.h"
#include "gui/core/itranslator.h"

namespace Kestrovan {

struct TranslatedString {
    // The English text.
    const char16* key;
    // The translation, null until the first request.
    const char16* cached;

    // The holder's text, never null: its cached text, filled on the first
    // request with the global translator's answer when that is neither null
    // nor empty, else with the empty text. The cache is never renewed, so a
    // holder asked before the translator is set up keeps its key. Two threads
    // asking first at once may both fill it, with the same text.
    static const char16* get(TranslatedString& holder) {
        if (holder.cached)
            return holder.cached;
        const char16* text = holder.key;
        if (text && TranslatorGlobals::translator)
            text = TranslatorGlobals::translator->translate(text);
        holder.cached = text && *text ? text : u"";
        return holder.cached;
    }
};

}  // namespace Kestrovan
