// The node lists: a queue and a stack cycling elements through at constant
// cost, and taking the last element off a singly linked list (a walk from the
// head) against a doubly linked one (no walk).
#include <benchmark/benchmark.h>

#include "containers/cmdlinkedlist.h"
#include "containers/cmqueue.h"
#include "containers/cmstack.h"

using namespace Kestrovan;

namespace {

void CmQueueEnqueueDequeue(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    CmObject object;
    CmQueue queue;
    for (int32 i = 0; i < n; i++) queue.enqueue(&object);
    for (auto _ : state) {
        queue.enqueue(queue.dequeue());
        benchmark::DoNotOptimize(queue.peek());
    }
}
BENCHMARK(CmQueueEnqueueDequeue)->ArgName("held")->Arg(10)->Arg(100000);

void CmStackPushPop(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    CmObject object;
    CmStack stack;
    for (int32 i = 0; i < n; i++) stack.push(&object);
    for (auto _ : state) {
        stack.push(stack.pop());
        benchmark::DoNotOptimize(stack.top());
    }
}
BENCHMARK(CmStackPushPop)->ArgName("held")->Arg(10)->Arg(100000);

template <class List>
void RemoveLastAndAppend(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    CmObject object;
    List list;
    for (int32 i = 0; i < n; i++) list.add(&object);
    for (auto _ : state) list.append(list.removeLast());
}
BENCHMARK(RemoveLastAndAppend<CmLinkedList>)->ArgName("held")->Arg(10)->Arg(10000);
BENCHMARK(RemoveLastAndAppend<CmDLinkedList>)->ArgName("held")->Arg(10)->Arg(10000);

}  // namespace
