#include "devices/pportvalue.h"

void PPortValue::portChanged(PPort*, int32) {
    // No port value lives until the port menus arrive.
}
