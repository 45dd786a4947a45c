// CountedObject: a CmObject with an int32 value that counts the instances
// alive, so that container tests can check that every element a container
// owned or shared was released exactly once (a second release is a
// use-after-free that the sanitizer build reports; a missing one leaves the
// count above its start). Equal, ordered and hashed by value; clones copy the value;
// saves the value in both persistent forms. Registered as "CountedObject".
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "containers/cmcontainer.h"

namespace KestrovanTest {

class CountedObject : public Kestrovan::CmObject {
    CMCLASS(CountedObject, Kestrovan::CmObject)

public:
    explicit CountedObject(int32 value = 0);
    ~CountedObject() override;

    // Another CountedObject of the same value.
    bool isEqual(const Kestrovan::CmObject* other) const override;
    // By value against another CountedObject; by address otherwise.
    int32 compare(const Kestrovan::CmObject* other) const override;
    // By value, as equality is: the value modulo the size.
    uint32 hash(uint32 size) const override;
    CountedObject* clone() const override;

    // The value as int32.
    bool load(Kestrovan::FArchive& archive) override;
    bool save(Kestrovan::FArchive& archive) override;
    // The value under "value" (the attribute form keeps 0 to 65535).
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

    static Kestrovan::FObject* create();
    // Instances constructed and not yet destroyed.
    static int32 liveCount();
    // Instances constructed since the program started.
    static int32 madeCount();

    int32 value;
};

// Puts the container in mode 1 and adds new objects of the values.
void fillOwning(Kestrovan::CmContainer& container, std::initializer_list<int32> values);

// The value of a CountedObject element, -1 for null or another class.
int32 valueOf(const Kestrovan::CmObject* object);
// The values of a container's elements in iteration order (forward walk).
std::vector<int32> valuesOf(const Kestrovan::CmContainer& container);
// The same walked backward: last, then previous until done.
std::vector<int32> valuesBackwardOf(const Kestrovan::CmContainer& container);
// Expects both walks to give the values (the backward one reversed), and the
// count to match.
void expectValues(const Kestrovan::CmContainer& container, const std::vector<int32>& values);

// A fixture that fails a test which leaves more or fewer CountedObjects alive
// than there were when it started.
class CountedObjectTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart = CountedObject::liveCount(); }
    void TearDown() override { EXPECT_EQ(liveAtStart, CountedObject::liveCount()); }

private:
    int32 liveAtStart = 0;
};

}  // namespace KestrovanTest
