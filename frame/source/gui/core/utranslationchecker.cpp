/*
 * Compares the letters behind the percent signs of a key and its translation while
 * UTranslator::parse reads the document and reports to addTranslation. The first disagreement sets
 * a flag and returns 4, which stops the read; check then turns the flag into the error text.
 */
#include "gui/core/utranslationchecker.h"

#include <cstdio>

#include "gui/core/utranslator.h"

namespace Kestrovan {

namespace {

const int32 kStopReading = 4;

bool isLetter(char16 c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

const char16* findPercent(const char16* text) {
    for (; *text; ++text)
        if (*text == u'%')
            return text;
    return nullptr;
}

}  // namespace

UTranslationChecker& UTranslationChecker::instance() {
    static UTranslationChecker checker;
    return checker;
}

int32 UTranslationChecker::addTranslation(const char16* key, const char* /*language*/,
                                          const char16* text) {
    if (!key || !text || (text[0] == u'=' && text[1] == 0))
        return 0;
    const char16* previous = nullptr;
    for (const char16* k = findPercent(key); k; k = findPercent(k + 1)) {
        const char16* found = findPercent(previous ? previous + 1 : text);
        previous = found;
        char16 expected = k[1];
        char16 given = found ? found[1] : 0;
        // With key "%d of %s" and text "%s von %d" the first comparison is 'd' against 's', a
        // mismatch. A text without a percent gives 0, which differs from every letter.
        if (given != expected && isLetter(expected)) {
            mismatch = true;
            return kStopReading;
        }
        if (!expected)
            break;
    }
    return 0;
}

bool UTranslationChecker::check(const void* data, int32 size, String& errorText, int32& errorLine) {
    UTranslationChecker checker;
    UTranslator::ParseContext context;
    context.receiver = &checker;
    context.data = data;
    context.size = size;
    context.collectLanguages = true;
    if (UTranslator::parse(context, false))
        return true;
    // The flag tells a stop asked for by the receiver from an error of the parser, whose own text
    // is passed on.
    if (checker.mismatch) {
        char text[64];
        std::snprintf(text, sizeof text, "printf mismatch at line %d", context.errorLine);
        errorText.assignText8(text);
    } else {
        errorText = context.errorText;
    }
    errorLine = context.errorLine;
    return false;
}

}  // namespace Kestrovan
