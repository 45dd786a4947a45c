// Device settings that a test stores before the code under test reads them.
#pragma once

#include "containers/cmstring.h"
#include "devices/pstudio.h"

namespace KestrovanTest {

inline void storeDeviceSetting(const char* group, const char* key, const char* text) {
    PStudio::setDeviceSetting(group, key, new Kestrovan::CmString(text));
}

}  // namespace KestrovanTest
