// Normalisation, case mapping and comparison of strings, on ICU.
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <string>

#include "corefoundation/cfstring.h"
#include "corefoundation/cfstringobject.h"

namespace {

// Equal unit sizes let the casts below hand pointers and lengths to ICU unconverted.
static_assert(sizeof(UChar) == sizeof(UniChar), "ICU and our strings share UTF-16 units");

const UChar* icuUnits(const UniChar* units) {
    return reinterpret_cast<const UChar*>(units);
}

// Runs an ICU transformation of the whole text into a buffer that grows until
// the result fits; the string keeps its text when ICU fails.
template <class Transform>
void transform(CFMutableStringRef string, Transform run) {
    // Null and immutable strings are left as they are, and the caller gets no sign of it.
    if (!string || !string->isMutable)
        return;
    // ICU reads from this snapshot, so the string's own storage, owned or external, changes only
    // in setText, once a complete result exists.
    std::u16string source(string->data(), string->data() + string->size());
    // The eight spare units let most short texts grow without a second pass, and give an empty
    // text a buffer that is not empty.
    std::u16string result(source.size() + 8, u'\0');
    // Two passes are enough, because on overflow ICU still returns the full length it needs. Ten
    // units that decompose into 20 do not fit the first buffer of 18, so the second is made
    // exactly 20 long.
    for (int attempt = 0; attempt < 2; attempt++) {
        // ICU calls do nothing when handed a code that already reports failure, so the second pass
        // needs a fresh one.
        UErrorCode error = U_ZERO_ERROR;
        int32_t length =
            run(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                icuUnits(source.data()), static_cast<int32_t>(source.size()), &error);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            result.assign(static_cast<size_t>(length), u'\0');
            continue;
        }
        // A result that fills the buffer exactly only earns a warning about the missing
        // terminator, which U_FAILURE does not count; setText is given the length and needs no
        // terminator.
        if (U_FAILURE(error))
            return;
        string->setText(result.data(), length);
        return;
    }
}

// Both comparisons promise only the sign of their result, so -7 has to become kCFCompareLessThan
// here.
CFComparisonResult clamp(int32_t order) {
    return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFComparisonResult compareUnits(const UniChar* a, CFIndex lengthA, const UniChar* b,
                                CFIndex lengthB, CFStringCompareFlags options) {
    // Full case folding is used, so "STRASSE" equals "straße" although their lengths differ.
    // Should ICU fail, the exact comparison below still gives an order.
    if (options & kCFCompareCaseInsensitive) {
        UErrorCode error = U_ZERO_ERROR;
        int32_t order =
            u_strCaseCompare(icuUnits(a), static_cast<int32_t>(lengthA), icuUnits(b),
                             static_cast<int32_t>(lengthB), U_FOLD_CASE_DEFAULT, &error);
        if (U_SUCCESS(error))
            return clamp(order);
    }
    // Units are compared by value and a prefix sorts first: "ab" comes before "abc".
    std::u16string_view viewA(a, static_cast<size_t>(lengthA));
    std::u16string_view viewB(b, static_cast<size_t>(lengthB));
    return clamp(viewA.compare(viewB));
}

}  // namespace

void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form) {
    UErrorCode error = U_ZERO_ERROR;
    // ICU owns the normaliser instances and shares them, so they must not be closed here.
    const UNormalizer2* normalizer = nullptr;
    switch (form) {
        case kCFStringNormalizationFormC:
            normalizer = unorm2_getNFCInstance(&error);
            break;
        case kCFStringNormalizationFormKD:
            normalizer = unorm2_getNFKDInstance(&error);
            break;
        case kCFStringNormalizationFormKC:
            normalizer = unorm2_getNFKCInstance(&error);
            break;
        // Form D lands here, and so does any value that names no form.
        default:
            normalizer = unorm2_getNFDInstance(&error);
            break;
    }
    if (U_FAILURE(error))
        return;
    // The lambda puts the arguments into the order unorm2_normalize expects, source before
    // destination.
    transform(string, [normalizer](UChar* dest, int32_t capacity, const UChar* source,
                                   int32_t length, UErrorCode* status) {
        return unorm2_normalize(normalizer, source, length, dest, capacity, status);
    });
}

void CFStringUppercase(CFMutableStringRef string, CFLocaleRef) {
    transform(string, [](UChar* dest, int32_t capacity, const UChar* source, int32_t length,
                         UErrorCode* status) {
        return u_strToUpper(dest, capacity, source, length, "", status);
    });
}

void CFStringLowercase(CFMutableStringRef string, CFLocaleRef) {
    // ICU maps the text as a whole, since a letter's neighbours can matter: a capital sigma that
    // ends a word becomes "ς", elsewhere "σ".
    transform(string, [](UChar* dest, int32_t capacity, const UChar* source, int32_t length,
                         UErrorCode* status) {
        return u_strToLower(dest, capacity, source, length, "", status);
    });
}

CFComparisonResult CFStringCompare(CFStringRef string1, CFStringRef string2,
                                   CFStringCompareFlags compareOptions) {
    return CFStringCompareWithOptions(string1, string2, CFRangeMake(0, CFStringGetLength(string1)),
                                      compareOptions);
}

// The range selects from string1 only, while string2 is taken whole: "hello world" with the range
// {6, 5} equals "world".
CFComparisonResult CFStringCompareWithOptions(CFStringRef string1, CFStringRef string2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions) {
    // A range reaching outside string1 is cut to it.
    CFIndex length1 = CFStringGetLength(string1);
    // With a length of 5, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}. A negative location
    // moves to 0 without shortening the count, so {-2, 4} becomes {0, 4}.
    CFIndex start = rangeToCompare.location < 0 ? 0 : rangeToCompare.location;
    if (start > length1)
        start = length1;
    CFIndex count = rangeToCompare.length < 0 ? 0 : rangeToCompare.length;
    // Comparing with the units left, rather than adding start to count, keeps a huge length from
    // overflowing.
    if (count > length1 - start)
        count = length1 - start;
    rangeToCompare = CFRangeMake(start, count);
    const UniChar* units1 = string1 ? string1->data() + rangeToCompare.location : u"";
    const UniChar* units2 = string2 ? string2->data() : u"";
    return compareUnits(units1, rangeToCompare.length, units2, CFStringGetLength(string2),
                        compareOptions);
}
