// A slot declared in a header that both the registration library and the
// base tests include: the process lists it once, filled by the library.
#pragma once

#include "base/fslotregistry.h"

namespace RegistrationTest {

inline int (*registeredSlot)() = nullptr;
inline const Kestrovan::FSlot registeredSlotSlot{
    &registeredSlot, "RegistrationTest::registeredSlot", "kestrovan_test_registration",
    Kestrovan::FSlot::filledBy("kestrovan_test_registration")};

}  // namespace RegistrationTest
