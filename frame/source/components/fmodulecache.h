// FModuleCache: the one place where module registration and component
// availability meet the defaults store. Texts are kept as texts and numbers
// as integers of a group. Earlier runs kept numbers as decimal text and
// forgot a key by emptying its text: such values are still read, and an
// empty text counts as missing.
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class FDefaults;

namespace FModuleCache {

// The group of the name and version, made when missing with create; null
// without a defaults store.
FDefaults* getGroup(const std::string& name, int32 version, bool create);
// Removes the keys from the group, so that it reads as missing.
void forgetGroup(FDefaults* group, const std::vector<std::string>& keys);

// Readers answer false (value unchanged) for a missing or empty key.
bool readInt(FDefaults* group, const std::string& key, int32& value);
bool readText8(FDefaults* group, const std::string& key, std::string& value);
bool readText16(FDefaults* group, const std::string& key, std::u16string& value);
void writeInt(FDefaults* group, const std::string& key, int32 value);
void writeText8(FDefaults* group, const std::string& key, const std::string& value);
void writeText16(FDefaults* group, const std::string& key, const std::u16string& value);

}  // namespace FModuleCache

}  // namespace Kestrovan
