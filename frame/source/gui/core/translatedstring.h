// TranslatedString: a translated-string holder, normally a static of the
// source file that shows the text: the English text that is the key, and its
// translation, looked up on the first request and kept from then on.
//
// The translator itself is not built yet. Until it is, every key stands for
// itself, as it does for a holder asked before the translator is set up; the
// translator completes get in place. Kept in this header so that the lower
// libraries that define holders need not link to the application core.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

struct TranslatedString {
    // The English text.
    const char16* key;
    // The translation, null until the first request.
    const char16* cached;

    // The holder's text, never null: its cached translation, filled on the
    // first request (the key itself when there is no translation; the empty
    // text for a null key).
    static const char16* get(TranslatedString& holder) {
        if (!holder.cached)
            holder.cached = holder.key ? holder.key : u"";
        return holder.cached;
    }
};

}  // namespace Kestrovan
