#include "containers/cmbuffer.h"

#include <mutex>

#include "storage/farchive.h"
#include "storage/fstream.h"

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

CmBufferPool::CmBufferPool() : spares(0, 10) {}

CmBufferPool::~CmBufferPool() {
    spares.setOwnership(CmContainer::kOwns);
    spares.removeAll();
    while (shellCount > 0) shells[--shellCount]->dropReference();
}

CmBufferPool& CmBufferPool::instance() {
    static CmBufferPool pool;
    return pool;
}

CmBuffer* CmBufferPool::takeSpareLocked(uint32 size) {
    for (int32 i = 0; i < spares.getCount(); i++) {
        auto* spare = static_cast<CmBuffer*>(spares.at(i));
        if (spare->getCapacity() >= size) {
            spares.removeAt(i);
            return spare;
        }
    }
    return nullptr;
}

void CmBufferPool::addSpare(CmBuffer* buffer) {
    std::lock_guard<FSpinLock> hold(lock);
    if (!spares.add(buffer))
        buffer->dropReference();
}

CmBuffer* CmBufferPool::take(uint32 size) {
    if (size == 0)
        return new CmBuffer;
    CmBuffer* spare;
    {
        std::lock_guard<FSpinLock> hold(lock);
        spare = takeSpareLocked(size);
    }
    if (spare)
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
        addSpare(buffer);
}

void CmBufferPool::provide(Buffer& buffer, uint32 size) {
    if (size == 0)
        return;
    if (buffer.getData()) {
        buffer.setCapacity(size);
        return;
    }
    CmBuffer* emptied = nullptr;
    {
        std::lock_guard<FSpinLock> hold(lock);
        CmBuffer* spare = takeSpareLocked(size);
        if (spare) {
            buffer.moveFrom(*spare);
            // The emptied spare carries the next memory given back, as a new
            // one would.
            spare->setDelta(Buffer::kDefaultDelta);
            if (shellCount < kShells)
                shells[shellCount++] = spare;
            else
                emptied = spare;
        }
        if (spare && !emptied)
            return;
    }
    if (emptied) {
        emptied->dropReference();
        return;
    }
    buffer.setCapacity(size);
}

void CmBufferPool::giveBack(Buffer& buffer) {
    if (!buffer.getData())
        return;
    {
        std::lock_guard<FSpinLock> hold(lock);
        if (shellCount > 0) {
            CmBuffer* spare = shells[--shellCount];
            spare->moveFrom(buffer);
            if (!spares.add(spare))
                spare->dropReference();
            return;
        }
    }
    auto* spare = new CmBuffer;
    spare->moveFrom(buffer);
    addSpare(spare);
}

void CmBufferPool::trim(int32 count) {
    if (count < 0)
        return;
    std::lock_guard<FSpinLock> hold(lock);
    spares.setOwnership(CmContainer::kOwns);
    while (spares.getCount() > count) spares.removeAt(spares.getCount() - 1);
    spares.setOwnership(CmContainer::kPointsOnly);
}

int32 CmBufferPool::countSpares() {
    std::lock_guard<FSpinLock> hold(lock);
    return spares.getCount();
}

}  // namespace Kestrovan
