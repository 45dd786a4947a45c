// The node lists: a queue and a stack cycling elements through at constant
// cost, and taking the last element off a singly linked list (a walk from the
// head) against a doubly linked one (no walk). The baselines are the same
// moves on std::deque and std::list of pointers.
#include <benchmark/benchmark.h>

#include <deque>
#include <list>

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
    ->Name("CmQueueTakeAndPut")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
BENCHMARK(TakeAndPut<CmStack, &CmStack::pop, &CmStack::push>)
    ->Name("CmStackTakeAndPut")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
// The last element comes off a singly linked list by a walk from the head, off
// a doubly linked one directly.
BENCHMARK(TakeAndPut<CmLinkedList, &CmLinkedList::removeLast, &CmLinkedList::append>)
    ->Name("CmLinkedListTakeLast")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(10000);
BENCHMARK(TakeAndPut<CmDLinkedList, &CmDLinkedList::removeLast, &CmDLinkedList::append>)
    ->Name("CmDLinkedListTakeLast")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(10000);

// The std peers: a deque as queue and as stack, a list taking its last.
template <class List, bool fromFront>
void StdTakeAndPut(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    CmObject object;
    List list;
    for (int32 i = 0; i < n; i++) list.push_back(&object);
    for (auto _ : state) {
        CmObject* taken;
        if (fromFront) {
            taken = list.front();
            list.pop_front();
        } else {
            taken = list.back();
            list.pop_back();
        }
        list.push_back(taken);
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(StdTakeAndPut<std::deque<CmObject*>, true>)
    ->Name("DequeQueueTakeAndPut")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
BENCHMARK(StdTakeAndPut<std::deque<CmObject*>, false>)
    ->Name("DequeStackTakeAndPut")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(100000);
BENCHMARK(StdTakeAndPut<std::list<CmObject*>, false>)
    ->Name("ListTakeLast")
    ->ArgName("held")
    ->Arg(10)
    ->Arg(10000);

}  // namespace
