#include "containers/cmbuffer.h"

#include <mutex>

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

// --- CmBuffer -------------------------------------------------------------------

MetaClass CmBuffer::metaClass("CmBuffer", &CmBuffer::create, nullptr, &CmObject::metaClass);

FObject* CmBuffer::create() {
    return new CmBuffer;
}

CmBuffer* CmBuffer::clone() const {
    return new CmBuffer(static_cast<const Buffer&>(*this));
}

bool CmBuffer::isEqual(const CmObject* other) const {
    return other && other->isOfClass(kClassName, true) &&
           Buffer::isEqual(*static_cast<const CmBuffer*>(other));
}

bool CmBuffer::save(FArchive& archive) {
    return writeToStream(archive.getStream());
}

bool CmBuffer::load(FArchive& archive) {
    return readFromStream(archive.getStream());
}

// --- CmBufferPool ---------------------------------------------------------------

namespace {

// Guards which threads' spares belong to which pool: taken when a thread
// starts keeping spares of a pool, when it ends, when a pool is destroyed,
// and to reach other threads' spares (a take that found none of its own, a
// trim, a count). The order is this lock, then a place's guard, then the
// pool's own lock; never this one while either of those is held.
constinit std::mutex placesLock;
constinit std::atomic<uint64> nextSerial{1};

}  // namespace

void CmBufferPool::ThreadSpares::leave() {
    pool->shareSpares(*this, true);
    ThreadSpares** link = &pool->threadSpares;
    while (*link != this) link = &(*link)->next;
    *link = next;
    pool->placeCount.fetch_sub(1, std::memory_order_relaxed);
    pool = nullptr;
    next = nullptr;
    key = nullptr;
}

// Set to null when the thread ends (placesGone): what it does with a pool
// after that (in the destructor of another of its objects) goes to the shared
// spares.
constinit thread_local CmBufferPool::ThreadPlaces* CmBufferPool::threadPlaces
    __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {
constinit thread_local bool placesGone __attribute__((tls_model("initial-exec"))) = false;
}  // namespace

// Made with a thread's places: when the thread ends, its spares go to their
// pools.
struct CmBufferPool::ThreadEnd {
    ~ThreadEnd() {
        std::lock_guard<std::mutex> hold(placesLock);
        for (ThreadSpares& place : threadPlaces->places) {
            if (place.pool)
                place.leave();
        }
        delete threadPlaces;
        threadPlaces = nullptr;
        placesGone = true;
    }
};

CmBufferPool::CmBufferPool()
    : spares(0, 10), serial(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

CmBufferPool::~CmBufferPool() {
    {
        std::lock_guard<std::mutex> hold(placesLock);
        for (ThreadSpares* own = threadSpares; own;) {
            {
                std::lock_guard<FSpinLock> guard(own->guard);
                while (own->spareCount > 0) own->spares[--own->spareCount]->dropReference();
                while (own->shellCount > 0) own->shells[--own->shellCount]->dropReference();
            }
            ThreadSpares* next = own->next;
            own->pool = nullptr;
            own->next = nullptr;
            own = next;
        }
        threadSpares = nullptr;
        placeCount.store(0, std::memory_order_relaxed);
    }
    spares.setOwnership(CmContainer::kOwns);
    spares.removeAll();
    while (shellCount > 0) shells[--shellCount]->dropReference();
}

CmBufferPool& CmBufferPool::instance() {
    static CmBufferPool pool;
    return pool;
}

CmBufferPool::ThreadSpares* CmBufferPool::attachOwn() {
    if (ThreadSpares* own = findOwn())
        return own;
    if (placesGone)
        return nullptr;
    if (!threadPlaces) {
        threadPlaces = new ThreadPlaces;
        static thread_local ThreadEnd end;
        (void)&end;
    }
    ThreadPlaces& places = *threadPlaces;
    std::lock_guard<std::mutex> hold(placesLock);
    ThreadSpares* free = nullptr;
    for (ThreadSpares& place : places.places) {
        if (!place.pool) {
            free = &place;
            break;
        }
    }
    if (!free) {
        free = &places.places[places.nextEvicted];
        places.nextEvicted = (places.nextEvicted + 1) % kOwnPools;
        free->leave();
    }
    free->key = this;
    free->serial = serial;
    free->pool = this;
    free->next = threadSpares;
    threadSpares = free;
    placeCount.fetch_add(1, std::memory_order_relaxed);
    return free;
}

inline void CmBufferPool::noteSharedLocked() {
    sharedCount.store(spares.getCount(), std::memory_order_relaxed);
}

void CmBufferPool::shareSpares(ThreadSpares& own, bool withShells) {
    CmBuffer* moved[kOwnSpares];
    CmBuffer* emptied[kOwnSpares];
    int32 movedCount = 0, emptiedCount = 0;
    {
        std::lock_guard<FSpinLock> guard(own.guard);
        for (int32 i = 0; i < own.spareCount; i++) moved[movedCount++] = own.spares[i];
        own.spareCount = 0;
        while (withShells && own.shellCount > 0)
            emptied[emptiedCount++] = own.shells[--own.shellCount];
    }
    std::lock_guard<FSpinLock> hold(lock);
    for (int32 i = 0; i < movedCount; i++) {
        if (!spares.add(moved[i]))
            moved[i]->dropReference();
    }
    for (int32 i = 0; i < emptiedCount; i++) {
        if (shellCount < kShells)
            shells[shellCount++] = emptied[i];
        else
            emptied[i]->dropReference();
    }
    noteSharedLocked();
}

CmBuffer* CmBufferPool::takeSpareLocked(uint32 size) {
    for (int32 i = 0; i < spares.getCount(); i++) {
        auto* spare = static_cast<CmBuffer*>(spares.at(i));
        if (spare->getCapacity() >= size) {
            spares.removeAt(i);
            noteSharedLocked();
            return spare;
        }
    }
    return nullptr;
}

inline CmBuffer* CmBufferPool::takeSpare(ThreadSpares* own, uint32 size) {
    // The shared spares are older than the thread's own: they are looked at
    // first, when there are any.
    if (sharedCount.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<FSpinLock> hold(lock);
        if (CmBuffer* spare = takeSpareLocked(size))
            return spare;
    }
    if (own) {
        std::lock_guard<FSpinLock> guard(own->guard);
        if (CmBuffer* spare = takeOwnLocked(*own, size))
            return spare;
    }
    // A spare another thread gave back is offered here too, when another
    // thread keeps spares of the pool at all.
    if (placeCount.load(std::memory_order_relaxed) <= (own ? 1 : 0))
        return nullptr;
    std::lock_guard<std::mutex> places(placesLock);
    for (ThreadSpares* other = threadSpares; other; other = other->next) {
        if (other == own)
            continue;
        std::lock_guard<FSpinLock> guard(other->guard);
        if (CmBuffer* spare = takeOwnLocked(*other, size))
            return spare;
    }
    return nullptr;
}

inline void CmBufferPool::keepSpare(ThreadSpares* own, CmBuffer* spare) {
    if (!own) {
        std::lock_guard<FSpinLock> hold(lock);
        if (!spares.add(spare))
            spare->dropReference();
        noteSharedLocked();
        return;
    }
    std::unique_lock<FSpinLock> guard(own->guard);
    if (own->spareCount == kOwnSpares) {
        guard.unlock();
        shareSpares(*own, false);
        guard.lock();
    }
    // Only the owning thread adds to its spares.
    own->spares[own->spareCount++] = spare;
}

inline void CmBufferPool::keepShell(ThreadSpares* own, CmBuffer* shell) {
    // The emptied spare carries the next memory given back, as a new one
    // would.
    shell->setDelta(Buffer::kDefaultDelta);
    if (own) {
        std::lock_guard<FSpinLock> guard(own->guard);
        if (own->shellCount < kOwnSpares) {
            own->shells[own->shellCount++] = shell;
            return;
        }
    }
    {
        std::lock_guard<FSpinLock> hold(lock);
        if (shellCount < kShells) {
            shells[shellCount++] = shell;
            return;
        }
    }
    shell->dropReference();
}

CmBuffer* CmBufferPool::take(uint32 size) {
    if (size == 0)
        return new CmBuffer;
    if (CmBuffer* spare = takeSpare(findOwn(), size))
        return spare;
    auto* fresh = new CmBuffer;
    fresh->setCapacity(size);
    return fresh;
}

void CmBufferPool::returnBuffer(CmBuffer* buffer) {
    if (!buffer)
        return;
    if (!buffer->getData())
        buffer->dropReference();
    else
        keepSpare(attachOwn(), buffer);
}

void CmBufferPool::provideSlow(Buffer& buffer, uint32 size) {
    if (size == 0)
        return;
    if (buffer.getData()) {
        buffer.setCapacity(size);
        return;
    }
    ThreadSpares* own = findOwn();
    CmBuffer* spare = takeSpare(own, size);
    if (!spare) {
        buffer.setCapacity(size);
        return;
    }
    buffer.moveFrom(*spare);
    keepShell(own, spare);
}

void CmBufferPool::giveBackSlow(Buffer& buffer) {
    if (!buffer.getData())
        return;
    ThreadSpares* own = attachOwn();
    CmBuffer* spare = nullptr;
    if (own) {
        std::lock_guard<FSpinLock> guard(own->guard);
        if (own->shellCount > 0)
            spare = own->shells[--own->shellCount];
    }
    if (!spare) {
        std::lock_guard<FSpinLock> hold(lock);
        if (shellCount > 0)
            spare = shells[--shellCount];
    }
    if (!spare)
        spare = new CmBuffer;
    spare->moveFrom(buffer);
    keepSpare(own, spare);
}

void CmBufferPool::trim(int32 count) {
    if (count < 0)
        return;
    ThreadSpares* own = findOwn();
    {
        // Every thread's spares join the shared ones, the calling thread's
        // last: they are the newest.
        std::lock_guard<std::mutex> places(placesLock);
        for (ThreadSpares* other = threadSpares; other; other = other->next) {
            if (other != own)
                shareSpares(*other, false);
        }
        if (own)
            shareSpares(*own, false);
    }
    std::lock_guard<FSpinLock> hold(lock);
    spares.setOwnership(CmContainer::kOwns);
    while (spares.getCount() > count) spares.removeAt(spares.getCount() - 1);
    spares.setOwnership(CmContainer::kPointsOnly);
    noteSharedLocked();
}

int32 CmBufferPool::countSpares() {
    int32 count = 0;
    {
        std::lock_guard<std::mutex> places(placesLock);
        for (ThreadSpares* place = threadSpares; place; place = place->next) {
            std::lock_guard<FSpinLock> guard(place->guard);
            count += place->spareCount;
        }
    }
    std::lock_guard<FSpinLock> hold(lock);
    return count + spares.getCount();
}

}  // namespace Kestrovan
