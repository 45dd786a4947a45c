// GPreferenceManager: the one process-wide keeper of the preferences, which
// the editor shows by their category paths. This is the part its first
// callers need: preferences handed to it are kept (one reference each) in
// the order given, with their paths, until the manager goes. The
// preference manager's issue completes it (the tree of pages, the commands
// of the category "Preferences", the editor). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "edit/commands/gpreference.h"

namespace Kestrovan {

class GPreferenceManager : public CmObject {
    FCLASS(GPreferenceManager, CmObject)

public:
    GPreferenceManager() = default;
    ~GPreferenceManager() override {
        if (global == this)
            global = nullptr;
        for (Entry& entry : entries) entry.preference->dropReference();
    }
    GPreferenceManager(const GPreferenceManager&) = delete;
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;

    // The process's manager, or null.
    static GPreferenceManager* instance() { return global; }
    static void setInstance(GPreferenceManager* manager) { global = manager; }

    // Keeps the preference (a reference of its own) under the category path
    // (names, ended by null). Answers true.
    virtual bool addPreference(GPreference* preference, const char* const* categoryPath,
                               int32 flags) {
        if (!preference)
            return false;
        Entry entry{preference, {}, flags};
        for (const char* const* name = categoryPath; name && *name; name++)
            entry.path.emplace_back(*name);
        preference->addReference();
        entries.push_back(entry);
        return true;
    }
    int32 getPreferenceCount() const { return int32(entries.size()); }
    GPreference* getPreference(int32 index) const {
        return index >= 0 && index < getPreferenceCount() ? entries[size_t(index)].preference
                                                          : nullptr;
    }
    const std::vector<std::string>& getCategoryPath(int32 index) const {
        return entries[size_t(index)].path;
    }

private:
    struct Entry {
        GPreference* preference;
        std::vector<std::string> path;
        int32 flags;
    };
    std::vector<Entry> entries;
    static inline GPreferenceManager* global = nullptr;
};

}  // namespace Kestrovan
