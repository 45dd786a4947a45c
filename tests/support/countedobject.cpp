/*
 * Keeps two process-wide counters, of instances alive and of instances ever made, which the value
 * constructor raises and the destructor lowers for the live one. Container helpers fill a list
 * with fresh instances and read it back through its own iterator in both directions. A test thus
 * compares contents by value, while its fixture compares the live counter before and after to find
 * leaked or doubly released elements.
 */
#include "support/countedobject.h"

#include <memory>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace KestrovanTest {

using Kestrovan::CmContainer;
using Kestrovan::CmIterator;
using Kestrovan::CmObject;
using Kestrovan::FObject;

namespace {

int32 gLive = 0;
int32 gMade = 0;

}  // namespace

Kestrovan::MetaClass CountedObject::metaClass("CountedObject", &CountedObject::create, nullptr,
                                              &CmObject::metaClass);

CountedObject::CountedObject(int32 value) : value(value) {
    gLive++;
    gMade++;
}

CountedObject::~CountedObject() {
    gLive--;
}

bool CountedObject::isEqual(const CmObject* other) const {
    auto* counted = dynamic_cast<const CountedObject*>(other);
    return counted && counted->value == value;
}

int32 CountedObject::compare(const CmObject* other) const {
    auto* counted = dynamic_cast<const CountedObject*>(other);
    if (!counted)
        return CmObject::compare(other);
    // Three-way comparison instead of a subtraction, which could overflow for values far apart.
    return value < counted->value ? -1 : value > counted->value ? 1 : 0;
}

uint32 CountedObject::hash(uint32 size) const {
    // Size 0 answers 0 to avoid dividing by zero. The cast keeps negative values in range: -1
    // becomes 4294967295, which for size 10 gives 5.
    return size == 0 ? 0 : static_cast<uint32>(value) % size;
}

CountedObject* CountedObject::clone() const {
    // Goes through the value constructor, so the clone is counted in both counters.
    return new CountedObject(value);
}

bool CountedObject::load(Kestrovan::FArchive& archive) {
    return archive.getStream()->readInt32(value);
}

bool CountedObject::save(Kestrovan::FArchive& archive) {
    return archive.getStream()->writeInt32(value);
}

bool CountedObject::saveAttributes(Kestrovan::FAttributes& attributes) {
    return attributes.setInt64("value", value);
}

bool CountedObject::loadAttributes(Kestrovan::FAttributes& attributes) {
    // Read into a local first, so a failed read leaves the value untouched.
    uint16 stored = 0;
    if (!attributes.getUInt16("value", stored))
        return false;
    value = stored;
    return true;
}

FObject* CountedObject::create() {
    return new CountedObject;
}

int32 CountedObject::madeCount() {
    return gMade;
}

int32 CountedObject::liveCount() {
    return gLive;
}

void fillOwning(CmContainer& container, std::initializer_list<int32> values) {
    // Set before the first add, since nothing here keeps a pointer to release the new objects
    // later.
    container.setOwnership(CmContainer::kOwns);
    for (int32 value : values) EXPECT_TRUE(container.add(new CountedObject(value)));
}

int32 valueOf(const CmObject* object) {
    auto* counted = dynamic_cast<const CountedObject*>(object);
    // A CountedObject holding -1 looks the same as null or a foreign element, so tests should
    // avoid that value.
    return counted ? counted->value : -1;
}

std::vector<int32> valuesOf(const CmContainer& container) {
    std::vector<int32> values;
    std::unique_ptr<CmIterator> iterator(container.newIterator());
    while (!iterator->done()) values.push_back(valueOf(iterator->next()));
    return values;
}

std::vector<int32> valuesBackwardOf(const CmContainer& container) {
    std::vector<int32> values;
    std::unique_ptr<CmIterator> iterator(container.newIterator());
    iterator->last();
    while (!iterator->done()) values.push_back(valueOf(iterator->previous()));
    return values;
}

void expectValues(const CmContainer& container, const std::vector<int32>& values) {
    EXPECT_EQ(values, valuesOf(container));
    // For 1, 2, 3 the backward walk must give 3, 2, 1, which catches broken backward links that a
    // forward walk misses.
    EXPECT_EQ(std::vector<int32>(values.rbegin(), values.rend()), valuesBackwardOf(container));
    EXPECT_EQ(static_cast<int32>(values.size()), container.getCount());
    EXPECT_EQ(values.empty(), container.isEmpty());
}

}  // namespace KestrovanTest
