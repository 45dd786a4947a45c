// Delivers the changes that the update handler deferred, as the event loop
// would between two events.
#pragma once

#include "base/updatehandler.h"

namespace KestrovanTest {

inline void deliverChanges() {
    Kestrovan::UpdateHandler::instance()->deliverDeferredChanges(nullptr);
}

}  // namespace KestrovanTest
