// A plain object to stand for the elements a viewer shows and selects.
#pragma once

#include "containers/cmobject.h"

namespace KestrovanTest {

struct Element : Kestrovan::CmObject {};

}  // namespace KestrovanTest
