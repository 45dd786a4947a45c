#include "coretext/ctfontcollection.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <set>

#include "coretext/ctobjects.h"

OSStatus ATSFontActivateFromFileReference(const char* folderPath, ATSFontContext context,
                                          ATSFontFormat, void*, ATSOptionFlags,
                                          ATSFontContainerRef* container) {
    if (container)
        *container = 0;
    struct stat info;
    if (!folderPath || context != kATSFontContextLocal || stat(folderPath, &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return kATSFileNotFoundErr;
    if (!FcInit() || !FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folderPath)))
        return kATSInvalidFontAccess;
    if (container)
        *container = 1;
    return kATSNoErr;
}

OSStatus ATSFontNotify(ATSFontNotifyAction action, void*) {
    if (action == kATSFontNotifyActionFontsChanged) {
        // The shared font map looks faces up again from here on, and fonts
        // made by name are made afresh.
        pango_font_map_changed(pango_context_get_font_map(CTStandIn::context()));
        CTStandIn::forgetFonts();
    }
    return kATSNoErr;
}

std::vector<std::string> CTFontCopyAvailableFamilyNames() {
    std::vector<std::string> names;
    if (!FcInit())
        return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::set<std::string> seen;
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             n++) {
            std::string name(reinterpret_cast<const char*>(family));
            if (!name.empty() && seen.insert(name).second)
                names.push_back(name);
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}
