// ScopedEnvironment: sets (or, with a null value, unsets) an environment
// variable for the life of the object and puts the old state back afterwards.
// ScopedTimeZone does so for TZ and lets the C library read the zone again,
// so tests never depend on the machine's zone.
#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace KestrovanTest {

class ScopedEnvironment {
public:
    // changed, when given, runs after each change of the variable.
    ScopedEnvironment(const char* name, const char* value, void (*changed)() = nullptr)
        : name(name), changed(changed) {
        if (const char* old = std::getenv(name))
            previous = old;
        set(value);
    }
    ~ScopedEnvironment() { set(previous ? previous->c_str() : nullptr); }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const char* value) {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
        if (changed)
            changed();
    }

    std::string name;
    std::optional<std::string> previous;
    void (*changed)();
};

class ScopedTimeZone : public ScopedEnvironment {
public:
    explicit ScopedTimeZone(const char* zone) : ScopedEnvironment("TZ", zone, &tzset) {}
};

// The locale of texts: LC_ALL set, LC_TIME and LANG out of the way.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale)
        : all("LC_ALL", locale), time("LC_TIME", nullptr), lang("LANG", nullptr) {}

private:
    ScopedEnvironment all;
    ScopedEnvironment time;
    ScopedEnvironment lang;
};

}  // namespace KestrovanTest
