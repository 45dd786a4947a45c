// What the skin tests share: a stand-in application whose folders lie in a
// temporary folder (the bundle "App.app" with its "Contents"), a translator
// of a settable language, a real translator of the process's own, and skin
// files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "containers/itranslator.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utranslator.h"
#include "storage/fnpath.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

// Replaces the process's translator and its application and preferences folders for the span of a
// scope, with the folders moved under a temporary one. Both scope classes save the two paths
// before overwriting them in place, and copy them back on destruction. One installs a translator
// that gives fixed answers and returns each key as its own text; the other runs a real translator
// on the redirected folders. Since the state is process-wide, overlapping instances must be nested
// and end in reverse order.
class FakeTranslator : public Kestrovan::ITranslator2 {
public:
    int32 getInterface(const Kestrovan::FUID&, void** obj) override {
        *obj = nullptr;
        return -1;
    }
    // References are not counted: the owner holds this object as a member, so dropping one never
    // deletes it.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 loadTranslationData(const void*, int32, int32*) override { return 1; }
    int32 getVersion() override { return 3; }
    int32 getLanguageCode(char* buffer) override {
        // The size 3 allows two characters and the terminator, so the buffer needs at least three
        // bytes and "deu" would come out as "de". A null buffer still answers 0.
        if (buffer)
            std::snprintf(buffer, 3, "%s", code.c_str());
        return 0;
    }
    int32 translateToBuffer(const char16*, char16*, int32) override { return 2; }
    const char16* translate(const char16* key) override { return key; }
    int32 loadTranslationResource(void*, const char*, const char*) override { return 1; }

    std::string code = "de";
};

class SkinWorld {
public:
    SkinWorld() {
        folder.makeFolder("App.app");
        folder.makeFolder("App.app/Contents");
        // Saved before setFolder writes through the same references; any later, the destructor
        // would restore the temporary paths.
        savedApplication = Kestrovan::UController::getApplicationFolder();
        savedPreferences = Kestrovan::UController::getPreferencesFolder();
        setFolder(Kestrovan::UController::getApplicationFolder(), folder / "App.app/Contents");
        folder.makeFolder("prefs");
        setFolder(Kestrovan::UController::getPreferencesFolder(), folder / "prefs");
        Kestrovan::setApplication(&standIn);
        Kestrovan::TranslatorGlobals::translator = &translator;
    }
    ~SkinWorld() {
        // Both globals point at members, so they are cleared before those are destroyed. They
        // become null, not whatever was set before this object.
        Kestrovan::TranslatorGlobals::translator = nullptr;
        Kestrovan::setApplication(nullptr);
        Kestrovan::UController::getApplicationFolder() = savedApplication;
        Kestrovan::UController::getPreferencesFolder() = savedPreferences;
    }

    // A skin description with a header of info entries ("name=value;...").
    static std::string skinXml(const std::string& skinName, const std::string& application,
                               const std::string& more = "") {
        std::string text =
            "<skin>\n<header>\n<info name=\"Skin-Name\" value=\"" + skinName + "\"/>\n";
        if (!application.empty())
            text += "<info name=\"Application\" value=\"" + application + "\"/>\n";
        // The extra text goes inside the header verbatim, so it must consist of whole XML
        // elements; the names above are not escaped either.
        return text + more +
               "</header>\n<templates><template name=\"main\"/></templates>\n</skin>\n";
    }

    TemporaryFolder folder;
    FakeTranslator translator;

private:
    static void setFolder(Kestrovan::FNPath& path, const std::string& posix) {
        path.setFromPosixPath(posix.c_str());
        path.setKind(Kestrovan::FPath::kFolder);
    }

    // The application object (menus tell it when they go).
    struct ApplicationStandIn : Kestrovan::UApplication {
    } standIn;
    Kestrovan::FNPath savedApplication;
    Kestrovan::FNPath savedPreferences;
};

// A translator set up from folders of its own (no translations of the
// application), the process's while it lives.
class SkinTranslator {
public:
    SkinTranslator() : previous(Kestrovan::TranslatorGlobals::translator) {
        Kestrovan::TranslatorGlobals::translator = nullptr;
        savedApplication = Kestrovan::UController::getApplicationFolder();
        savedPreferences = Kestrovan::UController::getPreferencesFolder();
        folder.makeFolder("app");
        folder.makeFolder("prefs");
        setFolder(Kestrovan::UController::getApplicationFolder(), folder / "app");
        setFolder(Kestrovan::UController::getPreferencesFolder(), folder / "prefs");
        // Created only once the folders are redirected, so that setup works on the new, empty
        // folders instead of the ones configured before.
        translator = std::make_unique<Kestrovan::UTranslator>();
        translator->setup(false);
    }
    ~SkinTranslator() {
        // The translator goes while its folders are still current. The earlier pointer is put back
        // afterwards, so it stands whatever this destruction leaves in the global.
        translator.reset();
        Kestrovan::TranslatorGlobals::translator = previous;
        Kestrovan::UController::getApplicationFolder() = savedApplication;
        Kestrovan::UController::getPreferencesFolder() = savedPreferences;
    }
    SkinTranslator(const SkinTranslator&) = delete;
    SkinTranslator& operator=(const SkinTranslator&) = delete;

    std::string translate(const char16* key) {
        // Each UTF-16 unit is cut to one char, so only ASCII survives intact: 0x20AC would become
        // the single byte 0xAC.
        std::u16string text(translator->translate(key));
        return std::string(text.begin(), text.end());
    }
    // The codes of the declared languages, in their order.
    std::vector<std::string> languages() const {
        std::vector<std::string> codes;
        for (int32 i = 0; i < translator->getLanguageCount(); i++)
            codes.emplace_back(translator->getLanguageCodeAt(i));
        return codes;
    }

private:
    static void setFolder(Kestrovan::FNPath& path, const std::string& posix) {
        path.setFromPosixPath(posix.c_str());
        path.setKind(Kestrovan::FPath::kFolder);
    }

    TemporaryFolder folder;
    Kestrovan::ITranslator2* previous;
    Kestrovan::FNPath savedApplication{Kestrovan::FPath::kFolder};
    Kestrovan::FNPath savedPreferences{Kestrovan::FPath::kFolder};
    std::unique_ptr<Kestrovan::UTranslator> translator;
};

}  // namespace KestrovanTest
