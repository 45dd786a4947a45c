/*
 * Tests a byte buffer object and a pool that keeps spare buffers for reuse. Whole buffers go in
 * through returnBuffer and come out through take, while giveBack and provide move just the memory
 * of a plain Buffer. A request gets the first spare large enough, in the order of return, or else
 * new memory of the size asked for. A thread's spares stay visible to other threads, and join the
 * shared ones when it ends. The pool fixture trims its pool to nothing after each test and checks
 * that no counted buffer is left alive.
 */
#include "containers/cmbuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// A CmBuffer that counts the instances alive.
class CountedBuffer : public CmBuffer {
public:
    explicit CountedBuffer(int32 size) : CmBuffer(size) { live++; }
    ~CountedBuffer() override { live--; }
    // Atomic because pool tests create and release buffers on several threads.
    inline static std::atomic<int32> live{0};
};

}  // namespace

// --- CmBuffer -------------------------------------------------------------------------

TEST(CmBuffer, IsAnObjectOfItsOwnClass) {
    CmBuffer buffer;
    EXPECT_STREQ("CmBuffer", buffer.getClassName());
    EXPECT_TRUE(buffer.isOfClass("CmObject", true));
    EXPECT_FALSE(buffer.isOfClass("Buffer", true));
    FObject* made = ClassFactory::instance()->createByName("CmBuffer");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0u, static_cast<CmBuffer*>(made)->getCapacity());
    made->dropReference();
}

TEST(CmBuffer, ConstructsAsTheMatchingBuffer) {
    EXPECT_EQ(16u, CmBuffer(16).getCapacity());
    // A negative size gives an empty buffer instead of wrapping round to a huge unsigned capacity.
    EXPECT_EQ(0u, CmBuffer(-5).getCapacity());
    CmBuffer filled(4, 0x7E);
    EXPECT_EQ(0x7E, *filled.byteAt(3));
    CmBuffer copied("abc", 3);
    EXPECT_EQ(3u, copied.getUsedSize());
    // The cast picks the constructor that takes a plain Buffer; without it the copy constructor
    // would be called.
    CmBuffer fromBuffer(static_cast<const Buffer&>(copied));
    EXPECT_TRUE(fromBuffer.isEqual(&copied));
}

TEST(CmBuffer, EqualsAnotherCmBufferOfTheSameCapacityAndBytes) {
    CmBuffer small(4, 0);
    CmBuffer large(8, 0);
    small.setUsedSize(2);
    large.setUsedSize(2);
    // Both have a fill size of 2 and zero bytes, so the capacities 4 and 8 alone make them
    // unequal.
    EXPECT_FALSE(small.isEqual(&large));
    CmBuffer same(4, 0);
    EXPECT_TRUE(small.isEqual(&same));  // fill sizes differ, bytes do not
    CmObject other;
    EXPECT_FALSE(small.isEqual(&other));
    EXPECT_FALSE(small.isEqual(nullptr));

    CmBuffer* copy = small.clone();
    EXPECT_TRUE(copy->isEqual(&small));
    EXPECT_EQ(2u, copy->getUsedSize());
    copy->dropReference();
}

TEST(CmBuffer, SavesAndLoadsCapacityFillSizeAndEveryByte) {
    CmBuffer buffer(8, 0x11);
    buffer.setUsedSize(3);
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    EXPECT_TRUE(buffer.save(writer));
    // Capacity 8 and fill size 3 come first, four bytes each with the high byte first. All 8 bytes
    // of the capacity follow, not just the 3 in use, which makes 16 in total.
    EXPECT_EQ((Bytes{0, 0, 0, 8, 0, 0, 0, 3, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}),
              stream.bytes());

    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    CmBuffer loaded;
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_EQ(3u, loaded.getUsedSize());
    EXPECT_TRUE(loaded.isEqual(&buffer));
    EXPECT_FALSE(loaded.load(reader));  // the stream is used up
    // A load that fails leaves the earlier contents as they were.
    EXPECT_TRUE(loaded.isEqual(&buffer));
}

TEST(CmBuffer, AnswersAStreamThatFails) {
    CmBuffer buffer(8, 0x11);
    MemoryStream stream;
    // The stored form takes 16 bytes, so a limit of 12 lets both sizes through and fails partway
    // into the data.
    stream.setWriteLimit(12);
    TestArchive writer(stream, FArchive::kWriting);
    EXPECT_FALSE(buffer.save(writer));
}

// --- CmBufferPool ---------------------------------------------------------------------

class CmBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart = CountedBuffer::live; }
    void TearDown() override {
        // The pool is a member and still holds its spares at this point, so they must be released
        // before the count is compared.
        pool.trim(0);
        EXPECT_EQ(liveAtStart, CountedBuffer::live.load());
    }

    // Returns spares of the sizes, in order, into the pool.
    void addSpares(std::initializer_list<int32> sizes) {
        for (int32 size : sizes) pool.returnBuffer(new CountedBuffer(size));
    }
    // Uses up the caller's reference, so the buffer must not be touched afterwards and does not
    // return to the pool.
    static uint32 capacityOf(CmBuffer* buffer) {
        uint32 capacity = buffer->getCapacity();
        buffer->dropReference();
        return capacity;
    }

    CmBufferPool pool;

private:
    int32 liveAtStart = 0;
};

TEST_F(CmBufferPoolTest, TakesTheFirstSpareThatFitsNotTheBestOne) {
    addSpares({100, 5000, 200});
    // For 150 the spare of 100 is too small and 5000 comes next, ahead of the closer 200. The
    // second request then gets 200. Nothing fits 6000, so that buffer is new, and only 100 is
    // left.
    EXPECT_EQ(5000u, capacityOf(pool.take(150)));
    EXPECT_EQ(200u, capacityOf(pool.take(150)));
    EXPECT_EQ(6000u, capacityOf(pool.take(6000)));
    EXPECT_EQ(1, pool.countSpares());
    EXPECT_EQ(100u, capacityOf(pool.take(100)));
}

TEST_F(CmBufferPoolTest, TakingNothingNeverTouchesThePool) {
    addSpares({10});
    // The spare of 10 would be large enough, yet a request for nothing gets an empty buffer and
    // leaves the spare alone.
    CmBuffer* empty = pool.take(0);
    EXPECT_EQ(0u, empty->getCapacity());
    EXPECT_EQ(1, pool.countSpares());
    pool.returnBuffer(empty);  // no memory: released, not kept
    EXPECT_EQ(1, pool.countSpares());
    pool.returnBuffer(nullptr);
    EXPECT_EQ(1, pool.countSpares());
}

TEST_F(CmBufferPoolTest, HandsSparesBackAsTheyWereReturned) {
    CmBuffer* buffer = pool.take(64);
    buffer->appendBytes("xyz", 3);
    uint8* memory = buffer->getData();
    pool.returnBuffer(buffer);
    CmBuffer* again = pool.take(10);
    EXPECT_EQ(buffer, again);
    EXPECT_EQ(memory, again->getData());
    // The pool does not clear a spare, so a taker must expect the old fill size and set its own.
    EXPECT_EQ(3u, again->getUsedSize());
    again->dropReference();
}

TEST_F(CmBufferPoolTest, ProvideSizesABufferWithMemoryExactly) {
    addSpares({50000});
    Buffer buffer(8192);
    // A buffer that already has memory is resized, here from 8192 down to 100, and the spare of
    // 50000 is not used for it.
    pool.provide(buffer, 100);
    EXPECT_EQ(100u, buffer.getCapacity());
    EXPECT_EQ(1, pool.countSpares());
    pool.provide(buffer, 0);
    EXPECT_EQ(100u, buffer.getCapacity());
}

TEST_F(CmBufferPoolTest, GivenBackMemoryKeepsItsFillSizeForTheNextProvide) {
    Buffer buffer;
    buffer.appendBytes("abcd", 4);
    // Pointer and capacity are noted to show later that the memory itself moves through the pool,
    // not a copy of it.
    uint8* memory = buffer.getData();
    uint32 capacity = buffer.getCapacity();
    pool.giveBack(buffer);
    EXPECT_EQ(nullptr, buffer.getData());
    EXPECT_EQ(0u, buffer.getCapacity());
    EXPECT_EQ(1, pool.countSpares());
    pool.giveBack(buffer);  // nothing to give
    EXPECT_EQ(1, pool.countSpares());

    Buffer other;
    pool.provide(other, 2);
    EXPECT_EQ(memory, other.getData());
    EXPECT_EQ(capacity, other.getCapacity());
    // The fill size travels with the memory: 4 bytes count as used although only 2 were asked for.
    EXPECT_EQ(4u, other.getUsedSize());
    EXPECT_EQ(0, pool.countSpares());

    // The pool has no spare left here, so the memory is new and exactly as large as requested.
    Buffer fresh;
    pool.provide(fresh, 300);
    EXPECT_EQ(300u, fresh.getCapacity());
}

TEST_F(CmBufferPoolTest, TrimReleasesTheNewestSpares) {
    addSpares({1, 2, 3, 4, 5});
    // A negative limit changes nothing. The limit of 2 then releases 3, 4 and 5, the last
    // returned, so the next two requests get 1 and 2 in order.
    pool.trim(-1);
    EXPECT_EQ(5, pool.countSpares());
    pool.trim(2);
    EXPECT_EQ(2, pool.countSpares());
    EXPECT_EQ(1u, capacityOf(pool.take(1)));
    EXPECT_EQ(2u, capacityOf(pool.take(1)));
    addSpares({7, 8});
    pool.trim(0);
    EXPECT_EQ(0, pool.countSpares());
}

TEST_F(CmBufferPoolTest, ReleasesItsSparesWhenDestroyed) {
    {
        CmBufferPool local;
        local.returnBuffer(new CountedBuffer(10));
        local.returnBuffer(new CountedBuffer(20));
    }
    SUCCEED();  // the fixture checks that both were released
}

TEST_F(CmBufferPoolTest, FindsItsSparesWhenAThreadServesMorePoolsThanItKeepsApart) {
    // Each pool's spare stays findable however many pools the thread has
    // served since.
    std::vector<std::unique_ptr<CmBufferPool>> pools;
    std::vector<CmBuffer*> returned;
    for (int i = 0; i < 7; i++) {
        pools.push_back(std::make_unique<CmBufferPool>());
        // Sizes run from 32 to 38, so a request for 32 is met by whichever spare a pool holds.
        returned.push_back(new CountedBuffer(32 + i));
        pools.back()->returnBuffer(returned.back());
    }
    // Starts with the pool served longest ago, the one whose spare the thread is most likely to
    // have lost track of.
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(1, pools[i]->countSpares()) << i;
        CmBuffer* again = pools[i]->take(32);
        EXPECT_EQ(returned[i], again) << i;
        again->dropReference();
    }
    pools[0]->returnBuffer(new CountedBuffer(8));
    pools.clear();  // releases the spare the thread kept for the first pool
}

// Starts threads: CI runs the suite under ThreadSanitizer.
using CmBufferPoolThreaded = CmBufferPoolTest;

TEST_F(CmBufferPoolThreaded, ServesManyThreadsAtOnce) {
    std::atomic<int32> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([this, t, &mismatches] {
            for (int i = 0; i < 500; i++) {
                // Sizes range from 16 to 79, and the shift by t makes the threads ask for
                // different sizes at the same step.
                uint32 size = static_cast<uint32>(16 + (i + t) % 64);
                CmBuffer* buffer = pool.take(size);
                if (buffer->getCapacity() < size)
                    mismatches++;
                pool.returnBuffer(buffer);
                Buffer plain;
                pool.provide(plain, size);
                if (plain.getCapacity() < size)
                    mismatches++;
                pool.giveBack(plain);
            }
        });
    }
    // All threads must have ended before the mismatches and the spares are read.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, mismatches.load());
    // Each round puts back what it took, so some spares must remain.
    EXPECT_GT(pool.countSpares(), 0);
}

TEST_F(CmBufferPoolThreaded, AThreadsSparesJoinTheSharedOnesInOrderWhenItEnds) {
    std::thread([this] {
        pool.returnBuffer(new CountedBuffer(100));
        pool.returnBuffer(new CountedBuffer(5000));
        pool.returnBuffer(new CountedBuffer(200));
        Buffer plain;
        plain.setCapacity(300);
        // Memory given back from a plain Buffer queues up with the returned buffers, as the fourth
        // spare.
        pool.giveBack(plain);
    }).join();
    // join has waited for the thread's end, so its spares are shared by now. Their order 100,
    // 5000, 200, 300 gives 5000, 200 and 300 for the three requests of 150, and leaves 100 for the
    // last.
    EXPECT_EQ(4, pool.countSpares());
    EXPECT_EQ(5000u, capacityOf(pool.take(150)));
    EXPECT_EQ(200u, capacityOf(pool.take(150)));
    EXPECT_EQ(300u, capacityOf(pool.take(150)));
    EXPECT_EQ(100u, capacityOf(pool.take(50)));
}

// A thread that runs its work and then stays, its spares kept, until the
// test lets it end.
class ParkedThread {
public:
    // Returns only when the work is done and the thread is parked, so a test can check the results
    // at once. The work itself runs without the lock.
    explicit ParkedThread(std::function<void()> work)
        : thread([this, work] {
              work();
              std::unique_lock<std::mutex> hold(mutex);
              parked = true;
              changed.notify_all();
              // The condition is tested under the lock, so neither a stray wake-up nor a release
              // that came before the wait can upset it.
              changed.wait(hold, [this] { return released; });
          }) {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [this] { return parked; });
    }
    // The lock is given up before the join: the waiting thread needs it to wake, and the join
    // would otherwise hang.
    ~ParkedThread() {
        {
            std::lock_guard<std::mutex> hold(mutex);
            released = true;
            changed.notify_all();
        }
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool parked = false;
    bool released = false;
    // Declared last, so the mutex, the condition and both flags exist before the thread starts to
    // use them.
    std::thread thread;
};

TEST_F(CmBufferPoolThreaded, ReleasesTheSparesOfAThreadStillRunningWhenDestroyed) {
    auto local = std::make_unique<CmBufferPool>();
    ParkedThread worker([&] {
        local->returnBuffer(new CountedBuffer(10));
        local->returnBuffer(new CountedBuffer(20));
    });
    EXPECT_EQ(2, local->countSpares());  // the thread's own count too
    int32 liveBefore = CountedBuffer::live.load();
    // The worker is still parked here, so the pool must release spares kept for another thread.
    // That thread ends only after the pool has gone.
    local.reset();
    EXPECT_EQ(liveBefore - 2, CountedBuffer::live.load());
}

TEST_F(CmBufferPoolThreaded, AnotherThreadsSparesAreOfferedAndTrimmedWhileItRuns) {
    ParkedThread worker([&] {
        pool.returnBuffer(new CountedBuffer(100));
        pool.returnBuffer(new CountedBuffer(5000));
    });
    EXPECT_EQ(2, pool.countSpares());
    // The request skips the worker's 100 and takes its 5000, though the worker has not ended.
    EXPECT_EQ(5000u, capacityOf(pool.take(4000)));
    int32 liveBefore = CountedBuffer::live.load();
    pool.trim(0);
    EXPECT_EQ(0, pool.countSpares());
    // The 5000 was released before the count was noted, so the fall by one is the spare of 100.
    EXPECT_EQ(liveBefore - 1, CountedBuffer::live.load());
}

TEST(CmBufferPoolInstance, IsOneForTheProcess) {
    EXPECT_EQ(&CmBufferPool::instance(), &CmBufferPool::instance());
}
