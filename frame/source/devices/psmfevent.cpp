/*
 * Keeps one meta event with its own heap copy of the data bytes, made on construction and on
 * copying and freed by the destructor, so no two events share a buffer.
 */
#include "devices/psmfevent.h"

#include <cstring>
#include <new>

using namespace Kestrovan;

MetaClass PSmfEvent::metaClass("PSmfEvent", &PSmfEvent::create, nullptr, &PEvent::metaClass);

PSmfEvent::PSmfEvent() = default;

PSmfEvent::PSmfEvent(uint8 metaType, const void* bytes, uint32 size, int32 value)
    : metaType(metaType), dataSize(size), value(value) {
    if (bytes && size > 0)
        copyData(bytes, size);
}

PSmfEvent::PSmfEvent(const PSmfEvent& other)
    : PEvent(other), metaType(other.metaType), dataSize(other.dataSize), value(other.value) {
    if (other.data && other.dataSize > 0)
        copyData(other.data, other.dataSize);
}

PSmfEvent::~PSmfEvent() {
    delete[] data;
}

void PSmfEvent::copyData(const void* bytes, uint32 size) {
    // When memory runs out, data stays null and getDataSize answers 0, although dataSize keeps the
    // requested size.
    data = new (std::nothrow) uint8[size];
    if (data)
        std::memcpy(data, bytes, size);
}

PSmfEvent* PSmfEvent::clone() const {
    return new PSmfEvent(*this);
}

FObject* PSmfEvent::create() {
    return new PSmfEvent;
}

double PSmfEvent::getLength() const {
    return 0.0;
}
