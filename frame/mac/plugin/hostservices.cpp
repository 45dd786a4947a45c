/*
 * Connects interface IDs to create functions through static MetaClass objects, whose constructors
 * run when the library loads. The comparer and allocator functions hand out one shared object,
 * whereas the list function makes a new one for each call.
 */
#include "frame/mac/plugin/hostservices.h"

#include "base/classfactory.h"
#include "base/iupdatehandler.h"
#include "base/updatehandler.h"
#include "frame/mac/plugin/fdynlibhostclass.h"
#include "frame/mac/plugin/fmemoryallocatorimp.h"
#include "frame/mac/plugin/ucomparer.h"
#include "frame/mac/plugin/uhostlist.h"

namespace Kestrovan {

namespace HostServices {

FObject* createUpdateQueue() {
    UpdateHandler* queue = UpdateHandler::instance(!FObject::isTerminating());
    if (!queue)
        return nullptr;
    // The caller receives a reference of its own, so dropping it later leaves the handler's other
    // references untouched.
    queue->addReference();
    return queue;
}

}  // namespace HostServices

namespace {

MetaClass comparerClass(nullptr, &UComparer::create, IComparer::iid.bytes());
MetaClass listClass(nullptr, &UHostList::create, IList::iid.bytes());
MetaClass allocatorClass(nullptr, &FMemoryAllocatorImp::create, IMemoryAllocator::iid.bytes());
MetaClass libraryClass(nullptr, &FDynLibHostClass::create, IDynamicLibrary::iid.bytes());
MetaClass updateQueueClass(nullptr, &HostServices::createUpdateQueue, IUpdateHandler::iid.bytes());

}  // namespace

}  // namespace Kestrovan
