// TestAttributes: an attribute tree for the tests, keeping integers and
// object lists under 8-bit keys in maps. Lists made with the referenced flag
// hold a reference on each object and drop it with the tree. Through
// IAttributes it exchanges integers only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "storage/fattributes.h"

namespace KestrovanTest {

class TestAttributes : public Kestrovan::FAttributes {
public:
    ~TestAttributes() override;

    int32 set(const char* key, const Kestrovan::VariantValue& value) override;
    int32 get(const char* key, Kestrovan::VariantValue& value) override;

    bool setInt64(const char* key, int64 value) override;
    bool getUInt16(const char* key, uint16& value) override;
    bool appendObject(const char* key, Kestrovan::CmObject* object, bool referenced) override;
    Kestrovan::CmObject* getNextObject(const char* key, const char* className) override;

    bool hasKey(const char* key) const;
    int64 intAt(const char* key) const;
    // The objects of the list under the key, in order.
    std::vector<Kestrovan::CmObject*> objectsAt(const char* key) const;
    // Appends fail once this many objects were appended; none when negative.
    void setAppendLimit(int32 limit) { appendLimit = limit; }

private:
    struct ObjectList {
        std::vector<Kestrovan::CmObject*> objects;
        bool referenced = false;
        size_t readPosition = 0;
    };

    std::map<std::string, int64> integers;
    std::map<std::string, ObjectList> lists;
    int32 appended = 0;
    int32 appendLimit = -1;
};

}  // namespace KestrovanTest
