// TestAttributes: an attribute tree for the tests, keeping integers, doubles,
// texts, objects and object lists under 8-bit keys in maps. Lists made by an
// owned append take over the caller's reference of each object and drop it
// with the tree; owned objects are dropped with it too. Through set and get it
// exchanges integers only. Its binary form (save, load) holds the integers and the
// texts: int32 count, then per entry the key (length-prefixed) and an int64;
// int32 count, then per entry the key and the text as a stream string.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"

namespace KestrovanTest {

class TestAttributes : public Kestrovan::FAttributes {
public:
    ~TestAttributes() override;

    int32 set(const char* key, Kestrovan::VariantValue& value) override;
    int32 get(const char* key, Kestrovan::VariantValue& value) override;

    bool setInt64(const char* key, int64 value) override;
    bool getUInt16(const char* key, uint16& value) override;
    bool getInt32(const char* key, int32& value) override;
    bool getUInt32(const char* key, uint32& value) override;
    bool appendObject(const char* key, Kestrovan::CmObject* object, bool owned) override;
    Kestrovan::CmObject* getNextObject(const char* key, const char* className) override;
    bool setObject(const char* key, Kestrovan::CmObject* object, int32 mode) override;
    Kestrovan::FAttributes* getAttributes(const char* key) override;
    bool setStringObject(const char* key, const Kestrovan::ConstString& string, bool copy) override;
    bool getStringObject(const char* key, Kestrovan::String& string) override;

    bool save(Kestrovan::FArchive& archive) override;
    bool load(Kestrovan::FArchive& archive) override;

    bool setFloat(const char* key, double value) override;
    bool getInt64(const char* key, int64& value) override;
    bool getFloat64(const char* key, double& value) override;
    bool getInt16(const char* key, int16& value) override;
    bool setString8(const char* key, const char* text, bool copy) override;
    bool setString16(const char* key, const char16* text, bool copy) override;
    const char* getString8(const char* key) override;
    const char16* getString16(const char* key) override;

    bool setBinary(const char* key, const void* bytes, uint32 size, bool copy) override;
    uint32 getBinarySize(const char* key) override;
    bool getBinary(const char* key, void* buffer, uint32 size) override;
    Kestrovan::CmObject* getObject(const char* key, const char* className) override;

    bool hasKey(const char* key) const;
    int64 intAt(const char* key) const;
    // The double under the key; 0 when there is none.
    double floatAt(const char* key) const;
    // The text under the key; null when there is none.
    const Kestrovan::FString* textAt(const char* key) const;
    // The object under the key (no reference added), or null.
    Kestrovan::CmObject* objectAt(const char* key) const;
    // The objects of the list under the key, in order.
    std::vector<Kestrovan::CmObject*> objectsAt(const char* key) const;
    // The binary value under the key as it reads now (a value set without
    // copy reads the caller's bytes); empty when there is none.
    std::vector<uint8> binaryAt(const char* key) const;
    // Whether the binary value under the key refers to the caller's bytes.
    bool binaryIsBorrowed(const char* key) const;
    // Appends fail once this many objects were appended; none when negative.
    void setAppendLimit(int32 limit) { appendLimit = limit; }

private:
    // The low bits of the integer under the key, as the getters read them.
    template <class T>
    bool getLowBits(const char* key, T& value) const {
        auto found = key ? integers.find(key) : integers.end();
        if (found == integers.end())
            return false;
        value = static_cast<T>(found->second);
        return true;
    }

    // The number under the key: an integer or a double converted to T, a
    // text read by parse (0 when it holds none).
    template <class T, class Parse>
    bool readNumber(const char* key, T& value, Parse parse) const {
        if (!key)
            return false;
        if (auto found = integers.find(key); found != integers.end()) {
            value = static_cast<T>(found->second);
        } else if (auto real = floats.find(key); real != floats.end()) {
            value = static_cast<T>(real->second);
        } else if (auto text = texts.find(key); text != texts.end()) {
            T number = 0;
            parse(text->second, number);
            value = number;
        } else {
            return false;
        }
        return true;
    }

    // A copy of the text under the key; null removes the key.
    template <class T>
    bool storeText(const char* key, const T* text);

    struct ObjectList {
        std::vector<Kestrovan::CmObject*> objects;
        bool owned = false;
        size_t readPosition = 0;
    };

    struct Binary {
        std::vector<uint8> copy;
        const uint8* borrowed = nullptr;
        uint32 size = 0;
        const uint8* bytes() const { return borrowed ? borrowed : copy.data(); }
    };

    std::map<std::string, int64> integers;
    std::map<std::string, double> floats;
    std::map<std::string, Binary> binaries;
    std::map<std::string, ObjectList> lists;
    std::map<std::string, Kestrovan::FString> texts;
    struct HeldObject {
        Kestrovan::CmObject* object = nullptr;
        bool owned = false;
    };
    std::map<std::string, HeldObject> objects;
    int32 appended = 0;
    int32 appendLimit = -1;
};

// Makes TestAttributes the class created by the name "FAttributes" for its
// lifetime, in place of the class registered under it (if any), which is
// registered again afterwards.
class TestAttributesClass {
public:
    TestAttributesClass();
    ~TestAttributesClass();
    TestAttributesClass(const TestAttributesClass&) = delete;
    TestAttributesClass& operator=(const TestAttributesClass&) = delete;

private:
    std::unique_ptr<Kestrovan::MetaClass> record;
    const Kestrovan::MetaClass* displaced = nullptr;
};

}  // namespace KestrovanTest
