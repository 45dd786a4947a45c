#include "coretext/ctfontcollection.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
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
        // The font maps (the stand-in's own and the default one, which the
        // window system draws its text with) read the configuration's faces
        // again, so that faces activated after the first text was set are
        // found from here on; fonts made by name are made afresh.
        for (PangoFontMap* map :
             {pango_context_get_font_map(CTStandIn::context()), pango_cairo_font_map_get_default()})
            if (PANGO_IS_FC_FONT_MAP(map))
                pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
            else
                pango_font_map_changed(map);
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
