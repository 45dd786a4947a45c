#include "support/testattributes.h"

namespace KestrovanTest {

using Kestrovan::CmObject;

TestAttributes::~TestAttributes() {
    for (auto& entry : lists) {
        if (entry.second.referenced) {
            for (CmObject* object : entry.second.objects) object->dropReference();
        }
    }
    for (auto& entry : objects) {
        if (entry.second.second)
            entry.second.first->dropReference();
    }
}

int32 TestAttributes::set(const char* key, const Kestrovan::VariantValue& value) {
    if (value.kind() != Kestrovan::VariantValue::kInteger)
        return Kestrovan::kResultFalse;
    return setInt64(key, value.intValue) ? Kestrovan::kResultOk : Kestrovan::kInvalidArgument;
}

int32 TestAttributes::get(const char* key, Kestrovan::VariantValue& value) {
    auto found = key ? integers.find(key) : integers.end();
    if (found == integers.end())
        return Kestrovan::kResultFalse;
    value.empty();
    value.setInt(found->second);
    return Kestrovan::kResultOk;
}

bool TestAttributes::setInt64(const char* key, int64 value) {
    if (!key)
        return false;
    integers[key] = value;
    return true;
}

bool TestAttributes::getUInt16(const char* key, uint16& value) {
    auto found = key ? integers.find(key) : integers.end();
    if (found == integers.end())
        return false;
    value = static_cast<uint16>(found->second);
    return true;
}

bool TestAttributes::appendObject(const char* key, CmObject* object, bool referenced) {
    if (!key || !object || (appendLimit >= 0 && appended >= appendLimit))
        return false;
    auto found = lists.find(key);
    if (found == lists.end()) {
        found = lists.emplace(key, ObjectList()).first;
        found->second.referenced = referenced;
    } else if (found->second.referenced != referenced) {
        return false;
    }
    if (referenced)
        object->addReference();
    found->second.objects.push_back(object);
    appended++;
    return true;
}

CmObject* TestAttributes::getNextObject(const char* key, const char* className) {
    auto found = key ? lists.find(key) : lists.end();
    if (found == lists.end())
        return nullptr;
    ObjectList& list = found->second;
    if (list.readPosition >= list.objects.size()) {
        list.readPosition = 0;
        return nullptr;
    }
    CmObject* object = list.objects[list.readPosition++];
    if (className && !object->isOfClass(className, true))
        return nullptr;
    object->addReference();
    return object;
}

bool TestAttributes::setObject(const char* key, CmObject* object, bool owned) {
    if (!key || !object)
        return false;
    auto& entry = objects[key];
    if (entry.second)
        entry.first->dropReference();
    entry = {object, owned};
    return true;
}

CmObject* TestAttributes::getObject(const char* key, const char* className) {
    CmObject* object = objectAt(key);
    if (!object || (className && !object->isOfClass(className, true)))
        return nullptr;
    object->addReference();
    return object;
}

CmObject* TestAttributes::objectAt(const char* key) const {
    auto found = key ? objects.find(key) : objects.end();
    return found == objects.end() ? nullptr : found->second.first;
}

bool TestAttributes::hasKey(const char* key) const {
    return integers.count(key) != 0 || lists.count(key) != 0 || objects.count(key) != 0;
}

int64 TestAttributes::intAt(const char* key) const {
    auto found = integers.find(key);
    return found == integers.end() ? 0 : found->second;
}

std::vector<CmObject*> TestAttributes::objectsAt(const char* key) const {
    auto found = lists.find(key);
    return found == lists.end() ? std::vector<CmObject*>() : found->second.objects;
}

}  // namespace KestrovanTest
