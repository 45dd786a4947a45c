// UIWizard's skin loading: skins from folders, description files and skin
// packages, with their includes; descriptions from application resources;
// reloading; the load-error alert.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/uresource.h"
#include "gui/graphics/uskinbitmap.h"
#include "gui/views/uscheme.h"
#include "storage/ffilesystem.h"
#include "storage/fpath.h"
#include "storage/fresourcearchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString invalidSkinText{u"Invalid Skin File!", nullptr};
TranslatedString cycleText{u"The skin file includes itself: ", nullptr};
TranslatedString tooDeepText{u"The skin file is included too deeply: ", nullptr};
TranslatedString unreadableText{u"The skin file cannot be read: ", nullptr};

// A load error: the text followed by the file's path (as UTF-8).
String textNaming(TranslatedString& text, String path) {
    path.widen(65001);
    String error;
    error.assignText16(TranslatedString::get(text));
    error.appendString(path);
    error.narrow(65001);
    return error;
}

String textNaming(TranslatedString& text, const FPath& file) {
    String path;
    file.getFullPath(path);
    return textNaming(text, path);
}

// What tells a file of a skin from the others: its full path cleaned as
// the description cleans the paths it names ("." parts dropped, ".." parts
// taken back).
std::u16string fileKey(const FPath& file) {
    String path, cleaned;
    file.getFullPath(path);
    path.widen(65001);
    const String& key = UIDescription::normalizeFilePath(path, cleaned) ? cleaned : path;
    return key.isEmpty() ? std::u16string() : std::u16string(key.chars16());
}

// The description of the current skin: the current wizard's, else the
// default wizard's.
UIDescription* skinDescription() {
    UIWizard* wizard = UIWizard::currentWizard();
    if (!wizard || !wizard->peekDescription())
        wizard = UIWizard::peekDefault();
    return wizard ? wizard->peekDescription() : nullptr;
}

UBitmap* findSkinBitmap(const char* name) {
    UIDescription* description = skinDescription();
    UBitmap* bitmap = description ? description->getBitmapResource(name) : nullptr;
    if (bitmap)
        bitmap->addReference();
    return bitmap;
}

UBitmapCollection* findSkinCollection(const char* name) {
    UIDescription* description = skinDescription();
    return description ? description->getCollection(name) : nullptr;
}

// A skin's bitmap font is the default builder's, whichever builder is
// current.
UBitmapFont* findSkinFont(const char* name) {
    UIWizard* wizard = UIWizard::peekDefault();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description ? description->loadBitmapFont(name) : nullptr;
}

// The skin-dependent bitmaps, collections and bitmap fonts look their names
// up in the current skin through these.
const bool skinLookupsSet = [] {
    USkinBitmap::findSkinBitmap = &findSkinBitmap;
    USkinBitmapCollection::findSkinCollection = &findSkinCollection;
    USkinBitmapFont::findSkinFont = &findSkinFont;
    return true;
}();

// What reading a skin changes as it goes: the main scheme (reset, then the
// scheme sections) and the translations (the header's files). Kept as they
// were, and put back unless the load succeeds.
class SkinSectionsGuard {
public:
    SkinSectionsGuard()
        : scheme(UScheme::mainScheme ? static_cast<UScheme*>(UScheme::mainScheme->clone())
                                     : nullptr),
          translator(dynamic_cast<UTranslator*>(TranslatorGlobals::translator)) {
        if (translator)
            translations = translator->checkpoint();
    }
    ~SkinSectionsGuard() {
        if (kept)
            return;
        if (scheme && UScheme::mainScheme)
            UScheme::mainScheme->takeValuesOf(*scheme);
        if (translator && TranslatorGlobals::translator == translator)
            translator->rollBack(translations);
    }
    SkinSectionsGuard(const SkinSectionsGuard&) = delete;
    SkinSectionsGuard& operator=(const SkinSectionsGuard&) = delete;

    void keep() { kept = true; }

private:
    Held<UScheme> scheme;
    UTranslator* translator;
    UTranslator::Checkpoint translations;
    bool kept = false;
};

void resetSchemeForLoad() {
    if ((guiFlags & kResetSchemeOnLoad) && UScheme::mainScheme)
        UScheme::resetToDefaults();
}

}  // namespace

void UIWizard::takeSkin(UIDescription* loaded) {
    setDescription(loaded);
    loaded->dropReference();
}

bool UIWizard::loadSkin(const FPath& skinPath) {
    FPath* descriptionPath = nullptr;
    FFileSystem* fileSystem = UGuiDescription::openSkin(skinPath, descriptionPath);
    if (!fileSystem) {
        String text;
        text.assignText16(TranslatedString::get(invalidSkinText));
        setLoadError(text, String());
        return false;
    }
    UIDescription* loaded = readDescriptionFile(fileSystem, *descriptionPath, 0);
    descriptionPath->dropReference();
    fileSystem->dropReference();
    if (!loaded)
        return false;
    takeSkin(loaded);
    return true;
}

struct UIWizard::SkinRead {
    explicit SkinRead(const FPath& mainFile) : mainFile(mainFile) {}

    const FPath& mainFile;
    std::vector<std::u16string> open;
    std::set<std::u16string> done;
};

UIDescription* UIWizard::readDescriptionFile(FFileSystem* fileSystem, const FPath& path,
                                             int32 depth) {
    SkinRead read(path);
    return readSkinFile(fileSystem, path, depth, read);
}

UIDescription* UIWizard::readSkinFile(FFileSystem* fileSystem, const FPath& path, int32 depth,
                                      SkinRead& read) {
    if (!fileSystem)
        return nullptr;
    if (depth > kMaxIncludeDepth) {
        setLoadError(textNaming(tooDeepText, path), String());
        return nullptr;
    }
    Held<FPath> file(static_cast<FPath*>(path.clone()));
    FStream* stream = UIDescription::isReadableFile(fileSystem, file.get(), kMaxDescriptionSize)
                          ? fileSystem->openRead(file.get(), FFileSystem::kCopyReadMode, nullptr)
                          : nullptr;
    if (!stream) {
        setLoadError(textNaming(unreadableText, path), String());
        return nullptr;
    }
    // The scheme and translations change while the main file and its
    // includes are read; a failed read puts them back.
    std::optional<SkinSectionsGuard> sections;
    if (depth == 0) {
        sections.emplace();
        resetSchemeForLoad();
    }
    read.open.push_back(fileKey(path));
    UIParser parser(stream, fileSystem, &path);
    UIDescription* loaded = nullptr;
    if (parser.parse(static_cast<IConditionEvaluator*>(this)))
        loaded = parser.takeDescription(false);
    String error, line;
    parser.getErrorText(error);
    parser.getLineText(line);
    setLoadError(error, line);
    fileSystem->closeStream(stream);
    if (loaded && (guiFlags & kMergeIncludes)) {
        CmArray includes(0, 10);
        includes.setOwnership(CmContainer::kOwns);
        loaded->collectIncludeFiles(&includes);
        for (int32 i = 0; i < includes.getCount() && loaded; i++) {
            // A name alone, or a path from the separator on, is taken from
            // the skin's folder (the main file's); any other path from the
            // including file's folder. Whatever it names is read once; one
            // that cannot be read, or that is being read (it includes
            // itself), fails the whole read, its error naming the file.
            String name;
            static_cast<FPath*>(includes.at(i))->getFullPath(name);
            name.widen(65001);
            const int32 slash = name.searchForwardChar16(0, u'/');
            const FPath& from = slash <= 0 ? read.mainFile : path;
            Held<FPath> include(UIDescription::makeFilePathIn(fileSystem, &from, name));
            UIDescription* included = nullptr;
            if (!include.get()) {
                setLoadError(textNaming(unreadableText, name), String());
            } else {
                const std::u16string key = fileKey(*include.get());
                if (read.done.count(key))
                    continue;
                if (std::find(read.open.begin(), read.open.end(), key) != read.open.end())
                    setLoadError(textNaming(cycleText, *include.get()), String());
                else
                    included = readSkinFile(fileSystem, *include.get(), depth + 1, read);
            }
            if (!included) {
                loaded->dropReference();
                loaded = nullptr;
                break;
            }
            loaded->merge(included);
            included->dropReference();
        }
    }
    read.open.pop_back();
    if (!loaded)
        return nullptr;
    read.done.insert(fileKey(path));
    if (depth == 0) {
        FTagNode* templates = loaded->getTemplatesNode();
        for (int32 i = 0; i < templates->getChildCount(); i++) templates->getChild(i)->prepare();
        sections->keep();
    }
    return loaded;
}

bool UIWizard::loadDescriptionResource(UResource& resource, bool merge) {
    FStream* stream = resource.openStream();
    if (!stream)
        return false;
    stream->rewind();
    SkinSectionsGuard sections;
    if (!merge)
        resetSchemeForLoad();
    UIParser parser(stream, nullptr);
    UIDescription* loaded = nullptr;
    if (parser.parse(static_cast<IConditionEvaluator*>(this)))
        loaded = parser.takeDescription(true);
    stream->dropReference();
    String error, line;
    parser.getErrorText(error);
    parser.getLineText(line);
    setLoadError(error, line);
    if (!loaded)
        return false;
    sections.keep();
    if (!merge) {
        takeSkin(loaded);
    } else if (!description) {
        description = loaded;
    } else {
        description->merge(loaded);
        loaded->dropReference();
    }
    return true;
}

bool UIWizard::loadSkinResource(UResource& resource) {
    FStream* stream = resource.openStream();
    if (!stream)
        return false;
    stream->rewind();
    auto* archive = new FResourceArchive(stream);
    UIDescription* loaded = nullptr;
    if (archive->open()) {
        FPath skinFile(ConstString(u"skin.xml"), ConstString(u"/"), FPath::kFile);
        loaded = readDescriptionFile(archive, skinFile, 0);
    }
    archive->dropReference();
    stream->dropReference();
    if (!loaded)
        return false;
    takeSkin(loaded);
    return true;
}

bool UIWizard::reloadDescription() {
    FFileSystem* fileSystem = description ? description->getFileSystem() : nullptr;
    const FPath* base = description ? description->getBasePath() : nullptr;
    if (!fileSystem || !base)
        return false;
    // Held while the old description goes.
    fileSystem->addReference();
    Held<FPath> file(static_cast<FPath*>(base->clone()));
    UIDescription* loaded = readDescriptionFile(fileSystem, *file, 0);
    fileSystem->dropReference();
    if (!loaded)
        return false;
    takeSkin(loaded);
    notifySkinDependents();
    return true;
}

void UIWizard::reportLoadError() {
    String text;
    text.assignText8("Skin validation failed: ");
    String error(loadError), line(loadErrorLine);
    error.widen(65001);
    line.widen(65001);
    text.widen(0);
    text.appendString(error);
    text.appendText16(u"\n");
    text.appendString(line);
    showAlert(text.chars16(), 0);
}

}  // namespace Kestrovan
