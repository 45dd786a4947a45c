// The text parsing of the value kinds, as a user's typing or a stored text
// reaches it: the first byte picks the kind, the rest is the text as 16-bit
// units (most significant byte first). The value takes the text, gives its
// own text, and takes that again; an integer value reads its own text back
// as the same number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fstring.h"
#include "gui/values/uformatedvalue.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"

using namespace Kestrovan;

namespace {

constexpr int kKinds = 19;

UValue* makeValue(int kind) {
    static const char16* const items[] = {u"Off", u"Low", u"High", nullptr};
    switch (kind) {
        case 0: {
            auto* value = new UIntValue(-1000, 1000);
            value->setValue(7);
            return value;
        }
        case 1:
            return new UIntValue(INT32_MIN, INT32_MAX);
        case 2:
            return new UFloatValue(-100.0f, 100.0f);
        case 3:
            return new UFloatValue(-3.0e38f, 3.0e38f);
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            // The plain number and each display format.
            return new UFormatedValue(kind - 5, 0, INT32_MAX);
        case 12:
            return new URationalValue;
        case 13:
            return new USecondsValue;
        case 14:
            return new UDateValue(0);
        case 15:
            return new UDateValue(1);
        case 16:
            return new UColorValue;
        case 17:
            return new UStringListValue(items);
        default:
            return new UStringValue(u"text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        auto unit = static_cast<char16_t>((data[i] << 8) | data[i + 1]);
        if (unit == 0)
            break;
        text += unit;
    }
    int kind = data[0] % kKinds;
    UValue* value = makeValue(kind);
    value->fromString(text.c_str());
    String own;
    value->toString(own);
    own.widen(65001);
    int32 before = value->getValue();
    std::u16string ownText(own.chars16() ? own.chars16() : u"");
    value->fromString(ownText.c_str());
    if ((kind == 0 || kind == 1) && value->getValue() != before)
        std::abort();
    String display;
    value->getDisplayText(display);
    value->dropReference();
    return 0;
}
