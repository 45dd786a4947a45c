// The locale object behind CFLocaleRef, shared by the sources of the locale
// and date services; not for use outside this library.
#pragma once

#include <string>

#include "corefoundation/cflocale.h"

struct CFLocaleObject : CFTypeObject {
    explicit CFLocaleObject(std::string name);
    ~CFLocaleObject() override;

    std::string identifier;  // ICU form, ASCII
    CFStringRef identifierString;
};
