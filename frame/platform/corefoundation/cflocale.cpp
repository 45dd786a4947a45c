/*
 * Makes locale objects from the environment or from a given identifier, and hands out that
 * identifier as a string. The object keeps the name both as bytes and as a string built once in
 * the constructor, so returning it creates nothing new.
 */
#include "corefoundation/cflocale.h"

#include <cstdlib>
#include <vector>

#include "corefoundation/cflocaleobject.h"

namespace {

const char* const kPosixLocale = "en_US_POSIX";

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> the POSIX locale.
std::string identifierFromEnvironment(const char* value) {
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return kPosixLocale;
    return name;
}

}  // namespace

// identifier is declared first in the struct, so it is ready when the string is made from it.
CFLocaleObject::CFLocaleObject(std::string name)
    : identifier(std::move(name)),
      identifierString(CFStringCreateWithCString(kCFAllocatorDefault, identifier.c_str(),
                                                 kCFStringEncodingASCII)) {}

CFLocaleObject::~CFLocaleObject() {
    if (identifierString)
        CFRelease(identifierString);
}

CFLocaleRef CFLocaleCopyCurrent() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty value counts as unset, and the next one is tried.
        if (value && *value)
            return new CFLocaleObject(identifierFromEnvironment(value));
    }
    return new CFLocaleObject(kPosixLocale);
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFStringRef localeIdentifier) {
    if (!localeIdentifier)
        return nullptr;
    CFIndex length = CFStringGetLength(localeIdentifier);
    std::vector<char> name(static_cast<size_t>(length) + 1, '\0');
    // ASCII takes one byte a unit, so the buffer is large enough for any text that converts.
    if (!CFStringGetCString(localeIdentifier, name.data(), length + 1, kCFStringEncodingASCII))
        return nullptr;
    return new CFLocaleObject(name.data());
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale) {
    return locale ? locale->identifierString : nullptr;
}
