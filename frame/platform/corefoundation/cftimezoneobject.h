// The time-zone object behind CFTimeZoneRef, shared by the sources of the date
// services; not for use outside this library.
#pragma once

#include <unicode/timezone.h>

#include <memory>

#include "corefoundation/cftimezone.h"

struct CFTimeZoneObject : CFTypeObject {
    explicit CFTimeZoneObject(icu::TimeZone* adopted);
    ~CFTimeZoneObject() override;

    std::unique_ptr<icu::TimeZone> zone;
    CFStringRef name;
};
