// ULanguage: the application language, computed once per process. Its lookup
// is the one writer of the default text encoding of the strings (code page 0).
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class ULanguage {
public:
    enum : int32 { kEnglish = 0, kJapanese = 3 };

    static ULanguage& instance();

    // Computes the application language on the first call (later calls answer
    // it again): Japanese when the system's text encoding for applications is
    // Japanese, else English (the localisations of an application bundle are
    // not consulted yet). Stores the default text encoding: Shift-JIS X0213 for
    // Japanese, else MacRoman.
    int32 determineLanguage();

private:
    ULanguage() = default;

    int32 computedLanguage = kEnglish;
    bool computed = false;
};

}  // namespace Kestrovan
