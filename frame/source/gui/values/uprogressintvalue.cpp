#include "gui/values/uprogressintvalue.h"

namespace Kestrovan {

MetaClass UProgressIntValue::metaClass("UProgressIntValue", &UProgressIntValue::create, nullptr,
                                       &UIntValue::metaClass);

FObject* UProgressIntValue::create() {
    return static_cast<UValue*>(new UProgressIntValue(0, 1));
}

void UProgressIntValue::setValue(int32 value) {
    UIntValue::setValue(value);
    if (serviceDuringWork)
        serviceDuringWork();
}

}  // namespace Kestrovan
