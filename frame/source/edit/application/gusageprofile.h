// The usage profile's entries and its file form. UsageProfile is one counted
// pair of texts (a group such as "GCommandFire-Edit" and a name such as
// "Undo"); UsageProfiler carries the list of entries into and out of the
// attribute file "Usage Profile" (root "UsageProfile"): the application's
// name and version, the list "Profiles" of texts group + "-//A//-" + name +
// "-//B//-" + count, and "Total Actions". Reading accepts "///" for either
// separator (an older form).
#pragma once

#include <string>
#include <vector>

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UsageProfile : public CmObject {
    FCLASS(UsageProfile, CmObject)

public:
    UsageProfile(const char* group, const char* name, int32 count);
    CmObject* clone() const override {
        return new UsageProfile(group.c_str(), name.c_str(), count);
    }

    // Adds to the count; a sum past the largest count keeps the largest.
    void add(int32 more);

    std::string group;
    std::string name;
    int32 count;
};

class UsageProfiler : public CmObject {
    FCLASS(UsageProfiler, CmObject)

public:
    // The entries are the caller's; loading appends new ones (owned by the
    // list's owner).
    explicit UsageProfiler(std::vector<UsageProfile*>* entries) : entries(entries) {}
    CmObject* clone() const override { return new UsageProfiler(entries); }

    // False without an application object.
    bool saveAttributes(FAttributes& attributes) override;
    // Appends one entry per readable text of "Profiles"; true.
    bool loadAttributes(FAttributes& attributes) override;

    // Splits one stored text; false when it has no group or no name.
    static bool parse(const String& text, std::string& group, std::string& name, int32& count);

private:
    std::vector<UsageProfile*>* entries;
};

}  // namespace Kestrovan
