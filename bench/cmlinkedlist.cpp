// The node lists: a queue and a stack cycling elements through at constant
// cost, and taking the last element off a singly linked list (a walk from the
// head) against a doubly linked one (no walk).
#include <benchmark/benchmark.h>

#include "containers/cmdlinkedlist.h"
#include "containers/cmqueue.h"
#include "containers/cmstack.h"

using namespace Kestrovan;

namespace {

// Takes an element out at one end and puts it back, with held elements in
// the list.
template <class List, auto take, auto put>
void TakeAndPut(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    CmObject object;
    List list;
    for (int32 i = 0; i < n; i++) list.add(&object);
    for (auto _ : state) benchmark::DoNotOptimize((list.*put)((list.*take)()));
}
BENCHMARK(TakeAndPut<CmQueue, &CmQueue::dequeue, &CmQueue::enqueue>)
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
BENCHMARK(TakeAndPut<CmStack, &CmStack::pop, &CmStack::push>)
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
// The last element comes off a singly linked list by a walk from the head, off
// a doubly linked one directly.
BENCHMARK(TakeAndPut<CmLinkedList, &CmLinkedList::removeLast, &CmLinkedList::append>)
    ->ArgName("held")
    ->Arg(10)
    ->Arg(10000);
BENCHMARK(TakeAndPut<CmDLinkedList, &CmDLinkedList::removeLast, &CmDLinkedList::append>)
    ->ArgName("held")
    ->Arg(10)
    ->Arg(10000);

}  // namespace
