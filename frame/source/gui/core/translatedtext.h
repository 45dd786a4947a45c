// translatedText: a text in the user's language, looked up each time
// through the global translator. For texts shown once in a while (menu
// entries, button titles); a text shown often keeps a TranslatedString.
#pragma once

#include "containers/itranslator.h"

namespace Kestrovan {

// The translator's answer for the text; the text itself without a
// translator or when the translator answers nothing.
inline const char16* translatedText(const char16* text) {
    if (TranslatorGlobals::translator)
        if (const char16* result = TranslatorGlobals::translator->translate(text))
            return result;
    return text;
}

}  // namespace Kestrovan
