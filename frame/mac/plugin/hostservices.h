// The host services components create through the class registry by an
// interface's ID: the list (IList, also by the name "UHostList"), the
// dynamic-library loader, the comparer, the memory allocator and the value
// update queue (IUpdateHandler). This file's source registers them when the
// library loads.
#pragma once

namespace Kestrovan {

class FObject;

namespace HostServices {

// The create function of the update queue's registration: the process's
// update handler (made on first use unless the process is terminating) with
// one reference added, or null.
FObject* createUpdateQueue();

}  // namespace HostServices

}  // namespace Kestrovan
