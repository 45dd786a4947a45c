// MemoryDefaultPool: a defaults store in memory, installed for the life of
// the object in place of the pool installed before it (the process's own
// pool, as a rule), which it puts back when it goes. Every group is the one
// group of texts, and the groups asked for are recorded ("name/version", "+"
// when they are to be made).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "storage/fdefaults.h"

namespace KestrovanTest {

class MemoryDefaults : public Kestrovan::FDefaults {
public:
    const char16_t* getString16(const char* key) override {
        auto found = texts.find(key);
        return found == texts.end() ? nullptr : found->second.c_str();
    }
    int32_t setText(const char* key, const char16_t* value) override {
        texts[key] = value;
        return 1;
    }
    std::map<std::string, std::u16string> texts;
};

class MemoryDefaultPool : public Kestrovan::FDefaultPool {
public:
    MemoryDefaultPool() : previous(instance()) { setInstance(this); }
    ~MemoryDefaultPool() override { setInstance(previous); }
    Kestrovan::FDefaults* getGroup(const char* name, int32_t version, bool create) override {
        asked.push_back(std::string(name) + "/" + std::to_string(version) + (create ? "+" : ""));
        return &group;
    }
    MemoryDefaults group;
    std::vector<std::string> asked;

private:
    Kestrovan::FDefaultPool* previous;
};

}  // namespace KestrovanTest
