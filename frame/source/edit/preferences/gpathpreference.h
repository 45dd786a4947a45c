// GPathPreference: a preference for a file-system path of the program. The
// program's path object is shared (one reference held); the editor's page
// is a path selector over a copy of it, taken into the program's path by
// Apply.
#pragma once

#include "edit/commands/gpreference.h"

namespace Kestrovan {

class FNPath;
class UPathSelectorView;

class GPathPreference : public GPreference {
    FCLASS(GPathPreference, GPreference)

public:
    // The path object of the program (a reference held) and a copy of it as
    // the default; without a path both stay null.
    GPathPreference(const char16* title, FNPath* path);
    ~GPathPreference() override;
    GPathPreference& operator=(const GPathPreference&) = delete;

    FNPath* getPath() const { return path; }
    FNPath* getDefaultPath() const { return defaultPath; }
    UPathSelectorView* getPathView() const { return pathView; }

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    GPathPreference* clone() const override;
    void resetToDefault() override;
    void apply() override;
    // A path selector two button heights high.
    UView* createView(const URect& rect) override;
    void endEdit() override;
    bool hasValue() const override { return true; }
    int32 bindDefaults(const char* section, const char* key) override;
    void storeToDefaults() override;
    void loadFromDefaults() override;

private:
    GPathPreference(const GPathPreference& other);

    FNPath* path = nullptr;
    FNPath* defaultPath = nullptr;
    UPathSelectorView* pathView = nullptr;  // one reference while edited
};

}  // namespace Kestrovan
