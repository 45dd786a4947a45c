/*
 * Turns the list of counted entries into attribute texts and back. Saving joins group, name and
 * count into one text per entry and adds their total; loading splits each text again through parse
 * and appends the results to the caller's list. The profiler borrows that list, so the list must
 * outlive it, and any locking is left to the caller.
 */
#include "edit/application/gusageprofile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "containers/fattributes.h"
#include "gui/core/uapplication.h"

namespace Kestrovan {

namespace {

// These separators are part of the stored form: changing one makes existing files unreadable, and
// a group or name must not contain them.
constexpr const char* kGroupSeparator = "-//A//-";
constexpr const char* kNameSeparator = "-//B//-";
constexpr const char* kOlderSeparator = "///";

// Takes the part of text before the separator (the older one when the
// current one is missing) into part and removes it with the separator;
// false when neither is there or the part would be empty.
bool takePart(std::string& text, const char* separator, std::string& part) {
    size_t at = text.find(separator);
    size_t length = std::char_traits<char>::length(separator);
    if (at == std::string::npos) {
        at = text.find(kOlderSeparator);
        length = 3;
    }
    if (at == std::string::npos || at == 0)
        return false;
    part = text.substr(0, at);
    text.erase(0, at + length);
    return true;
}

}  // namespace

UsageProfile::UsageProfile(const char* group, const char* name, int32 count)
    : group(group ? group : ""), name(name ? name : ""), count(count) {}

void UsageProfile::add(int32 more) {
    if (more <= 0)
        return;
    // Compares by subtraction because the sum itself could overflow. With 2147483640 and 10 more,
    // the limit 2147483637 is exceeded and the count becomes 2147483647.
    count = count > INT32_MAX - more ? INT32_MAX : count + more;
}

bool UsageProfiler::saveAttributes(FAttributes& attributes) {
    UApplication* application = getApplication();
    if (!application || !entries)
        return false;
    attributes.setString("Application Name", application->getApplicationName().chars16(), true);
    attributes.setString("Application Version", application->getApplicationVersion().chars16(),
                         true);
    int64 total = 0;
    for (UsageProfile* entry : *entries) {
        String text;
        text.assignUtf8((entry->group + kGroupSeparator + entry->name + kNameSeparator +
                         std::to_string(entry->count))
                            .c_str());
        attributes.appendString("Profiles", text.chars16(), true);
        total += entry->count;
    }
    attributes.setInt64("Total Actions", total);
    return true;
}

bool UsageProfiler::parse(const String& stored, std::string& group, std::string& name,
                          int32& count) {
    // Narrowing converts the string in place, so it is done on a copy; 65001 is the code page of
    // UTF-8.
    String copy(stored);
    if (!copy.narrow(65001))
        return false;
    std::string text = copy.chars8() ? copy.chars8() : "";
    // "Edit-//A//-Undo-//B//-12" gives the group "Edit", then the name "Undo", and leaves "12" as
    // the count.
    if (!takePart(text, kGroupSeparator, group) || !takePart(text, kNameSeparator, name))
        return false;
    count = 0;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for a bad number.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    // Without digits, or beyond 64 bits, the count stays 0 and the entry is still accepted. A
    // negative number such as -5 becomes 0.
    if (end != text.c_str() && errno == 0)
        count = std::max(0, int32(uint32(uint64(number))));
    return true;
}

bool UsageProfiler::loadAttributes(FAttributes& attributes) {
    if (!entries)
        return false;
    String text;
    while (attributes.getNextString("Profiles", text)) {
        std::string group, name;
        int32 count = 0;
        // A text that cannot be split is passed over, and the rest are still read.
        if (parse(text, group, name, count))
            entries->push_back(new UsageProfile(group.c_str(), name.c_str(), count));
    }
    return true;
}

}  // namespace Kestrovan
