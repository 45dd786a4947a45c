#include "corefoundation/cftimezone.h"

#include "corefoundation/cftimezoneobject.h"

CFTimeZoneObject::CFTimeZoneObject(icu::TimeZone* adopted) : zone(adopted), name(nullptr) {
    icu::UnicodeString id;
    zone->getID(id);
    name = CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(id.getBuffer()), id.length());
}

CFTimeZoneObject::~CFTimeZoneObject() {
    if (name)
        CFRelease(name);
}

CFTimeZoneRef CFTimeZoneCopySystem() {
    // ICU's default zone is fixed at its first use; the host zone is read
    // again, so a changed TZ is seen as the C library sees it.
    icu::TimeZone* zone = icu::TimeZone::detectHostTimeZone();
    if (!zone)
        return nullptr;
    return new CFTimeZoneObject(zone);
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone) {
    return zone ? zone->name : nullptr;
}
