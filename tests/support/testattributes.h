// TestAttributes: an attribute tree for the tests, keeping integers, single
// objects and object lists under 8-bit keys in maps. Owned objects, and lists
// made with the referenced flag, hold a reference on each object and drop it
// with the tree. Through IAttributes it exchanges integers only.
#pragma once

#include <map>
#include <string>
#include <utility>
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
    bool setObject(const char* key, Kestrovan::CmObject* object, bool owned) override;
    Kestrovan::CmObject* getObject(const char* key, const char* className) override;

    bool hasKey(const char* key) const;
    int64 intAt(const char* key) const;
    // The objects of the list under the key, in order.
    std::vector<Kestrovan::CmObject*> objectsAt(const char* key) const;
    // The single object under the key, or null.
    Kestrovan::CmObject* objectAt(const char* key) const;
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
    // Single objects; the flag says whether the tree holds a reference.
    std::map<std::string, std::pair<Kestrovan::CmObject*, bool>> objects;
    int32 appended = 0;
    int32 appendLimit = -1;
};

}  // namespace KestrovanTest
