// What the arrays of the user interface add to their template: the redraw
// rectangles are objects built and destroyed with their block and copied by
// their edges only; the idle-timer stack holds plain pointers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/ftimer.h"
#include "base/tarray.h"
#include "gui/graphics/ugeometry.h"

using namespace Kestrovan;

namespace {

// A redraw rectangle that counts how often it is built and destroyed.
struct CountedRect : URect {
    // Both counters belong to the type, so a check resets them before it measures. Copy
    // construction counts as a build, while assignment counts as nothing.
    static inline int32 built = 0;
    static inline int32 destroyed = 0;
    CountedRect() { built++; }
    CountedRect(const CountedRect& other) : URect(other) { built++; }
    CountedRect& operator=(const CountedRect& other) {
        URect::operator=(other);
        return *this;
    }
    ~CountedRect() override { destroyed++; }
    static void reset() { built = destroyed = 0; }
};

// The slots of the block, beyond the count as well.
template <class T>
struct OpenArray : TArray<T> {
    // slot reads the block directly and checks no bounds, so the index must lie within the
    // allocated size. at() would hide a stale slot past the count, because it answers with the
    // empty element there.
    OpenArray(int32 size, int32 delta) : TArray<T>(size, delta) {}
    const T& slot(int32 index) const { return this->elements[index]; }
};

bool hasEdges(const Rect& rect, int32 l, int32 t, int32 r, int32 b) {
    return rect.isEqual(Rect(l, t, r, b));
}

struct Instance {
    const char* name;
    std::function<void()> check;
};

}  // namespace

// The specialization has to be declared before TArray<CountedRect> is first used, and in a
// namespace that encloses the template's own, hence outside the unnamed one.
template <>
inline constexpr bool Kestrovan::kArrayExactBlocks<CountedRect> = true;

TEST(UITemplateInstances, ElementsCopyCompareAndLiveAsTheirInstanceSays) {
    const Instance instances[] = {
        {"TArray<URect>: a stored rectangle is a fresh object with the edges of the value",
         [] {
             URect shared(1, 2, 3, 4);
             // The count goes from 1 to 5, so a slot that had copied it would show 5 instead of 1.
             for (int i = 0; i < 4; ++i) shared.addReference();
             TArray<URect> rects(30, 20);
             ASSERT_TRUE(rects.add(shared));
             EXPECT_EQ(1, rects.at(0)->getReferenceCount());
             EXPECT_TRUE(hasEdges(*rects.at(0), 1, 2, 3, 4));
             EXPECT_EQ(5, shared.getReferenceCount());
             for (int i = 0; i < 4; ++i) shared.dropReference();
         }},
        {"TArray<URect>: equal when all four edges are; outside the elements a rectangle "
         "of all edges 0",
         [] {
             TArray<URect> rects(30, 20);
             rects.add(URect(0, 0, 10, 10));
             rects.add(URect(5, 5, 10, 10));
             EXPECT_EQ(1, rects.indexOf(URect(5, 5, 10, 10)));
             // Only the last edge differs, 11 against 10, so a comparison that skipped the bottom
             // would find index 1.
             EXPECT_EQ(-1, rects.indexOf(URect(5, 5, 10, 11)));
             EXPECT_EQ(1, rects.countEqual(URect(0, 0, 10, 10)));
             // The valid indexes are 0 and 1. On either side at() still returns a pointer that can
             // be dereferenced.
             EXPECT_TRUE(hasEdges(*rects.at(-1), 0, 0, 0, 0));
             EXPECT_TRUE(hasEdges(*rects.at(2), 0, 0, 0, 0));
             EXPECT_EQ(1, rects.at(2)->getReferenceCount());
         }},
        {"TArray<URect>: removeAt moves the edges down and clears the vacated slot",
         [] {
             // After the removal slot 1 is past the count, so only direct access to the block can
             // tell whether it was cleared.
             OpenArray<URect> rects(30, 20);
             rects.add(URect(1, 1, 2, 2));
             rects.add(URect(3, 3, 4, 4));
             ASSERT_TRUE(rects.removeAt(0));
             EXPECT_EQ(1, rects.getCount());
             EXPECT_TRUE(hasEdges(rects.slot(0), 3, 3, 4, 4));
             EXPECT_TRUE(hasEdges(rects.slot(1), 0, 0, 0, 0));
             EXPECT_EQ(1, rects.slot(0).getReferenceCount());
         }},
        {"the redraw array: 30 slots built at once; the 31st add builds a block of 50, "
         "copies 30 and destroys the 30 old slots; the array destroys its whole block",
         [] {
             CountedRect::reset();
             {
                 TArray<CountedRect> rects(30, 20);
                 // Read before value is built, which would otherwise make it 32.
                 const int32 builtWithBlock = CountedRect::built;
                 EXPECT_EQ(30 + 1, builtWithBlock);  // the block and the empty element
                 CountedRect value;
                 for (int32 i = 0; i < 30; ++i) rects.add(value);
                 // The array is full now, so only the next add is measured: 30 slots plus the step
                 // of 20 make the new block of 50.
                 CountedRect::reset();
                 // The cast is needed because the assignment declared in CountedRect hides the one
                 // of URect that takes plain edges.
                 static_cast<URect&>(value) = Rect(1, 2, 3, 4);
                 ASSERT_TRUE(rects.add(value));
                 EXPECT_EQ(50, rects.getSize());
                 EXPECT_EQ(50, CountedRect::built);
                 EXPECT_EQ(30, CountedRect::destroyed);
                 EXPECT_TRUE(hasEdges(*rects.at(30), 1, 2, 3, 4));
                 // From here only the destructors at the closing brace count: 50 + 1 + 1 = 52.
                 CountedRect::reset();
             }
             // the 50 slots, the empty element and the value, nothing more
             EXPECT_EQ(52, CountedRect::destroyed);
             EXPECT_EQ(0, CountedRect::built);
         }},
        {"TArray<Timer*> of the idle timers: a stack of pointers, the same pointer is the "
         "same timer, null outside; addAll copies the pointers in order",
         [] {
             // Made-up addresses are enough, since the test only stores and compares them and
             // never dereferences one.
             Timer* first = reinterpret_cast<Timer*>(uintptr_t(0x10));
             Timer* second = reinterpret_cast<Timer*>(uintptr_t(0x20));
             TArray<Timer*> timers(0, 10);
             timers.add(first);
             timers.add(second);
             // An array begun at size 0 grows by its step of 10 on the first add, so the second
             // add still fits.
             EXPECT_EQ(10, timers.getSize());
             EXPECT_EQ(second, *timers.at(timers.getCount() - 1));
             EXPECT_EQ(nullptr, *timers.at(2));
             TArray<Timer*> copy(0, 10);
             copy.addAll(timers);
             EXPECT_EQ(1, copy.indexOf(second));
             // Removing the last element pops the stack; index 1 is then outside and reads as null
             // again.
             EXPECT_TRUE(timers.removeAt(timers.getCount() - 1));
             EXPECT_EQ(-1, timers.indexOf(second));
             EXPECT_EQ(nullptr, *timers.at(1));
         }},
    };
    // A failed ASSERT leaves only its own lambda, so the remaining instances still run, and the
    // trace names the one that failed.
    for (const Instance& instance : instances) {
        SCOPED_TRACE(instance.name);
        instance.check();
    }
}
