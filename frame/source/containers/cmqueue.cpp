/*
 * Registers the queue's class record under CmLinkedList's and creates queues, empty or copied from
 * another.
 */
#include "containers/cmqueue.h"

namespace Kestrovan {

MetaClass CmQueue::metaClass("CmQueue", &CmQueue::create, nullptr, &CmLinkedList::metaClass);

CmQueue::~CmQueue() = default;

CmQueue* CmQueue::clone() const {
    return new CmQueue(*this);
}

FObject* CmQueue::create() {
    return new CmQueue;
}

}  // namespace Kestrovan
