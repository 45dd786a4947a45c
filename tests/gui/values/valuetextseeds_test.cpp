// The seeds of fuzz/corpus/valuetext: the texts the value kinds give for
// themselves, each after the number by which the target picks the kind
// (fuzz/valuetext.cpp), as 16-bit units, most significant byte first. The
// kinds whose text names their value exactly read it back as the same value.
#include <gtest/gtest.h>

#include <string>

#include "gui/values/uformatedvalue.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "support/fuzzseedfile.h"
#include "valuetesting.h"

using namespace Kestrovan;

namespace {

std::u16string valueText16(UValue& value) {
    String text;
    value.toString(text);
    text.widen(65001);
    return text.chars16() ? text.chars16() : u"";
}

TEST(ValueTextSeeds, EachKindGivesItsTextAndTheExactOnesReadItBack) {
    static const char16* const items[] = {u"Off", u"Low", u"High", nullptr};
    struct Seed {
        const char* name;
        uint8 kind;
        UValue* value;
        int32 set;
        // The text names the value exactly: it reads back.
        bool exact;
    } seeds[] = {
        {"int", 0, new UIntValue(-1000, 1000), -250, true},
        {"float", 2, new UFloatValue(-100.0f, 100.0f), 0, false},
        {"number", 4, new UFormatedValue(UFormatedValue::kPlainNumber, 0, INT32_MAX), 1234, true},
        {"samplerate", 5, new UFormatedValue(UFormatedValue::kSampleRate, 0, INT32_MAX), 44100,
         false},
        {"bytesize", 9, new UFormatedValue(UFormatedValue::kByteSize, 0, INT32_MAX), 1536, false},
        {"datetime", 10, new UFormatedValue(UFormatedValue::kDateTime, 0, INT32_MAX), 86400 * 400,
         false},
        {"duration", 11, new UFormatedValue(UFormatedValue::kDuration, 0, INT32_MAX), 3725, false},
        {"rational", 12, new URationalValue, (3 << 16) | 4, false},
        {"seconds", 13, new USecondsValue, 3725, false},
        {"date", 14, new UDateValue(0), 86400 * 400, false},
        {"color", 16, new UColorValue, 0x336699, false},
        {"list", 17, new UStringListValue(items), 2, true},
        {"text", 18, new UStringValue(u"hello"), 0, false},
    };
    for (Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        if (seed.kind == 2)
            static_cast<UFloatValue*>(seed.value)->setFloatValue(12.5f, false);
        else if (seed.kind != 18)
            seed.value->setValue(seed.set);
        std::u16string text = valueText16(*seed.value);
        EXPECT_FALSE(text.empty());
        if (seed.exact) {
            int32 before = seed.value->getValue();
            UValue* fresh = seed.value->clone();
            fresh->setValue(seed.kind == 17 ? 0 : 1);
            fresh->fromString(text.c_str());
            EXPECT_EQ(fresh->getValue(), before);
            fresh->dropReference();
        }
        std::string bytes(1, static_cast<char>(seed.kind));
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit >> 8);
            bytes += static_cast<char>(unit & 0xFF);
        }
        KestrovanTest::keepFuzzSeed("valuetext", seed.name, bytes.data(), bytes.size());
        seed.value->dropReference();
    }
}

}  // namespace
