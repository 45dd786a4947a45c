// What the skin tests share: a stand-in application whose folders lie in a
// temporary folder (the bundle "App.app" with its "Contents"), a translator
// of a settable language, and skin files.
#pragma once

#include <cstdio>
#include <string>

#include "containers/itranslator.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "storage/fnpath.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

class FakeTranslator : public Kestrovan::ITranslator2 {
public:
    int32 getInterface(const Kestrovan::FUID&, void** obj) override {
        *obj = nullptr;
        return -1;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 loadTranslationData(const void*, int32, int32*) override { return 1; }
    int32 getVersion() override { return 3; }
    int32 getLanguageCode(char* buffer) override {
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
        savedApplication = Kestrovan::UController::getApplicationFolder();
        savedPreferences = Kestrovan::UController::getPreferencesFolder();
        setFolder(Kestrovan::UController::getApplicationFolder(), folder / "App.app/Contents");
        folder.makeFolder("prefs");
        setFolder(Kestrovan::UController::getPreferencesFolder(), folder / "prefs");
        Kestrovan::setApplication(&standIn);
        Kestrovan::TranslatorGlobals::translator = &translator;
    }
    ~SkinWorld() {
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

}  // namespace KestrovanTest
