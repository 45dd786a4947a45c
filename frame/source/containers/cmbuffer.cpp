#include "containers/cmbuffer.h"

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

CmBufferPool::CmBufferPool() : spares(0, 10), lock("FLock") {}

CmBufferPool::~CmBufferPool() {
    spares.setOwnership(CmContainer::kOwns);
    spares.removeAll();
}

CmBufferPool& CmBufferPool::instance() {
    static CmBufferPool pool;
    return pool;
}

CmBuffer* CmBufferPool::takeSpare(uint32 size) {
    FGuard guard(lock);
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
    FGuard guard(lock);
    if (!spares.add(buffer))
        buffer->dropReference();
}

CmBuffer* CmBufferPool::take(uint32 size) {
    if (size == 0)
        return new CmBuffer;
    if (CmBuffer* spare = takeSpare(size))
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
    if (CmBuffer* spare = takeSpare(size)) {
        buffer.moveFrom(*spare);
        spare->dropReference();
        return;
    }
    buffer.setCapacity(size);
}

void CmBufferPool::giveBack(Buffer& buffer) {
    if (!buffer.getData())
        return;
    auto* spare = new CmBuffer;
    spare->moveFrom(buffer);
    addSpare(spare);
}

void CmBufferPool::trim(int32 count) {
    if (count < 0)
        return;
    FGuard guard(lock);
    spares.setOwnership(CmContainer::kOwns);
    while (spares.getCount() > count) spares.removeAt(spares.getCount() - 1);
    spares.setOwnership(CmContainer::kPointsOnly);
}

int32 CmBufferPool::countSpares() {
    FGuard guard(lock);
    return spares.getCount();
}

}  // namespace Kestrovan
