// UTranslationChecker: reads a translation document only to check it: it is
// well formed, and every translation takes the printf conversions of its key
// in the same order ("%d of %s" may become "%d von %s", never "%s von %d").
#pragma once

#include "base/fstring.h"
#include "containers/itranslator.h"

namespace Kestrovan {

class UTranslationChecker : public ITranslationReceiver {
public:
    UTranslationChecker() = default;
    virtual ~UTranslationChecker() = default;

    // The shared checker, made on the first request.
    static UTranslationChecker& instance();

    // Reads the document into a new checker, without an alert. True when it
    // is well formed and its conversions agree; otherwise the error text
    // ("printf mismatch at line %d" for conversions) and its line.
    static bool check(const void* data, int32 size, String& errorText, int32& errorLine);

    // ITranslationReceiver
    int32 addLanguage(const char* /*code*/, const char16* /*name*/) override { return 0; }
    // 0 when the text's conversions follow the key's, else 4 (the read stops).
    int32 addTranslation(const char16* key, const char* language, const char16* text) override;

    bool hasMismatch() const { return mismatch; }

private:
    bool mismatch = false;
};

}  // namespace Kestrovan
