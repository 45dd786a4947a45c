// Fixtures of the component tests: a defaults store of separate groups, and
// an application folder in a fresh temporary folder whose "Components"
// folder receives copies of the test plug-in bundles.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "components/fcomponentregistry.h"
#include "storage/fdefaults.h"
#include "support/standardfolders.h"

namespace KestrovanTest {

class GroupedDefaultPool : public Kestrovan::FDefaultPool {
public:
    GroupedDefaultPool() : previous(instance()) { setInstance(this); }
    ~GroupedDefaultPool() override { setInstance(previous); }

    Kestrovan::FDefaults* getGroup(const char* name, int32_t, bool create) override {
        auto found = groups.find(name);
        if (found == groups.end() && !create)
            return nullptr;
        return &groups[name];
    }
    // The value of the key in the group as text (an integer in decimal), ""
    // when either is missing.
    std::u16string text(const std::string& group, const std::string& key) {
        auto found = groups.find(group);
        if (found == groups.end())
            return u"";
        if (const char16_t* stored = found->second.getString16(key.c_str()))
            return stored;
        int32_t number = 0;
        if (!found->second.getInt(key.c_str(), &number))
            return u"";
        std::string digits = std::to_string(number);
        return std::u16string(digits.begin(), digits.end());
    }
    // Whether the key holds an integer (not its text).
    bool holdsInteger(const std::string& group, const std::string& key) {
        auto found = groups.find(group);
        return found != groups.end() && !found->second.getString16(key.c_str()) &&
               found->second.getInt(key.c_str(), nullptr);
    }

    std::map<std::string, Kestrovan::FDefaults> groups;

private:
    Kestrovan::FDefaultPool* previous;
};

// The class ID of the test plugin's first class (the one with a wide name).
constexpr Kestrovan::FUID kWideFirst{0x7E570001, 1, 0, 1};

class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrovan-components-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        contents = root + "/Contents";
        components = contents + "/Components";
        std::filesystem::create_directories(components);
        ASSERT_TRUE(KestrovanTest::applicationFolder().setFromPosixPath(contents.c_str()));
        for (const char* knob : {"TESTPLUGIN_FLAGS", "TESTPLUGIN_REFUSE", "TESTPLUGIN_CATEGORY",
                                 "TESTPLUGIN_NOISY", "TESTPLUGIN_CLASSES"})
            unsetenv(knob);
    }
    void TearDown() override {
        for (const char* knob : {"TESTPLUGIN_FLAGS", "TESTPLUGIN_REFUSE", "TESTPLUGIN_CATEGORY",
                                 "TESTPLUGIN_NOISY", "TESTPLUGIN_CLASSES"})
            unsetenv(knob);
        KestrovanTest::applicationFolder().setFullPath(Kestrovan::String(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Copies the built bundle into the folder (the components folder by
    // default); answers the copy's path.
    std::string install(const std::string& name, const std::string& folder = "") {
        std::string target = (folder.empty() ? components : folder) + "/" + name + ".bundle";
        std::filesystem::create_directories(target);
        std::filesystem::copy(std::string(TEST_COMPONENT_PLUGINS) + "/" + name + ".bundle", target,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        return target;
    }
    std::string executableOf(const std::string& bundle, const std::string& name) {
        return bundle + "/Contents/Linux/" + name + ".so";
    }

    GroupedDefaultPool pool;
    std::string root;
    std::string contents;
    std::string components;
};

}  // namespace KestrovanTest
