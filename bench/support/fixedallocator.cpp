// Linked into every benchmark program: the allocator's thresholds are fixed
// before any benchmark runs. By default they move with what the program
// freed before (a large block freed raises the size from which blocks are
// mapped fresh, and with it whether the next large block page-faults), so
// a benchmark's time would depend on the ones that ran before it. With
// these, large blocks come from the heap and freed memory stays there.
#include <malloc.h>

namespace {

const bool fixed = [] {
    // The largest threshold the allocator accepts on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    return true;
}();

}  // namespace
