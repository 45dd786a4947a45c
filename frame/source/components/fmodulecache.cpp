/*
 * Translates between typed values and the entries of a defaults group, and takes a null group as
 * one without keys, so callers need not test for a missing store. The readers are layered: an
 * integer stored as text goes through the UTF-8 reader, which in turn goes through the UTF-16
 * reader.
 */
#include "components/fmodulecache.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "components/ftextconvert.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace FModuleCache {

FDefaults* getGroup(const std::string& name, int32 version, bool create) {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getGroup(name.c_str(), version, create) : nullptr;
}

void forgetGroup(FDefaults* group, const std::vector<std::string>& keys) {
    if (!group)
        return;
    for (const std::string& key : keys) group->removeKey(key.c_str());
}

bool readText16(FDefaults* group, const std::string& key, std::u16string& value) {
    const char16* text = group ? group->getString16(key.c_str()) : nullptr;
    if (!text || !*text)
        return false;
    value = text;
    return true;
}

bool readText8(FDefaults* group, const std::string& key, std::string& value) {
    std::u16string text;
    if (!readText16(group, key, text))
        return false;
    value = toUtf8(text);
    return true;
}

bool readInt(FDefaults* group, const std::string& key, int32& value) {
    if (!group)
        return false;
    // Earlier runs kept numbers as decimal text, and forgot keys by emptying
    // them: such a value is still read.
    if (!group->getString16(key.c_str()))
        return group->getInt(key.c_str(), &value);
    std::string text;
    if (!readText8(group, key, text))
        return false;
    // strtoll reports overflow through errno and does not clear it on success, so an error left by
    // earlier code would reject a good number.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be one number in the range of int32: "12" is read as 12, while "12x" and
    // "3000000000" answer false and leave value unchanged.
    if (errno || end == text.c_str() || *end || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32>(number);
    return true;
}

void writeText16(FDefaults* group, const std::string& key, const std::u16string& value) {
    if (group)
        group->setText(key.c_str(), value.c_str());
}

void writeText8(FDefaults* group, const std::string& key, const std::string& value) {
    writeText16(group, key, fromUtf8(value));
}

void writeInt(FDefaults* group, const std::string& key, int32 value) {
    if (group)
        group->setInt(key.c_str(), value);
}

}  // namespace FModuleCache

}  // namespace Kestrovan
