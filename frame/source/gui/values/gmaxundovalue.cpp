/*
 * Text conversion that treats the maximum as a special case and leaves ordinary numbers to
 * UIntValue.
 */
#include "gui/values/gmaxundovalue.h"

namespace Kestrovan {

void GMaxUndoValue::toString(String& text) {
    if (value == max) {
        text.assignText16(u"\u221E");
        return;
    }
    UIntValue::toString(text);
}

void GMaxUndoValue::fromString(const char16* text) {
    // Null, empty text, "-5" and " 5" all fail this test and set the maximum.
    if (text && *text >= u'0' && *text <= u'9') {
        UIntValue::fromString(text);
        return;
    }
    setValueAndPerform(max);
}

}  // namespace Kestrovan
