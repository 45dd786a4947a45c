// The uploader window's template built by the view builder, from adding the
// template text to the finished view tree (read, prepared, every element
// constructed, bound to a controller's values, laid out and sized), the way
// the uploader builds its window at start-up. The goal in goals.txt holds it
// under 30 ms: the baseline is a fixed 30 ms of busy waiting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "gui/controls/ucheckbox.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

using namespace Kestrovan;

namespace {

// The file of the checkout, found from this source's path (relative to the
// build folder when a compiler cache rewrote it).
std::string checkoutFile(const std::string& relative) {
    std::filesystem::path here(__FILE__);
    if (here.is_relative()) {
        std::error_code error;
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        here = program.parent_path().parent_path() / here;
    }
    std::ifstream in(here.parent_path().parent_path() / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UploaderController : public FController {
    FCLASS(UploaderController, FController)

public:
    UploaderController() {
        for (const char* name : {"qortaCoreVersion", "qortaSoftwareVersion", "qortaHardwareVersion",
                                 "firmwareFileDate", "firmwareSoftwareVersion",
                                 "firmwareHardwareVersion", "firmwareUploadStatus"})
            values[name] = new UStringValue(u"1.00");
        for (const char* name : {"firmwareUploadStatusVisible", "verifyPulsarbrick",
                                 "uploadPulsarbrickFirmware", "quit"})
            values[name] = new UIntValue(0, 1);
    }
    ~UploaderController() override {
        for (auto& [name, value] : values) value->dropReference();
    }
    UValue* getValue(const char* name) override {
        auto found = values.find(name ? name : "");
        return found == values.end() ? nullptr : found->second;
    }
    UView* createView(FTagNode* element) override {
        String name(element->name);
        if (name.isEmpty() || name.isWideText())
            return nullptr;
        std::string text = name.chars8();
        if (text != "midiPortSelector" && text != "pathSelector")
            return nullptr;
        return new UView(URect(0, 0, 350, 20), nullptr);
    }
    std::map<std::string, UValue*> values;
};

void BM_UploaderTemplateBuild(benchmark::State& state) {
    std::string xml = checkoutFile("app/resources/pulsarbrickloadersetup.xml");
    if (xml.empty()) {
        state.SkipWithError("the template file was not found");
        return;
    }
    auto* scheme = new UScheme;
    UScheme* previous = UScheme::mainScheme;
    UScheme::mainScheme = scheme;
    UCheckBoxBase::registerSchemeControls();
    UploaderController controller;
    for (auto _ : state) {
        UIWizard wizard;
        wizard.addDescription(xml.c_str());
        UView* view = wizard.createView("PulsarbrickLoaderSetup", &controller, nullptr);
        if (!view) {
            state.SkipWithError("the template built nothing");
            break;
        }
        benchmark::DoNotOptimize(view->getFrame());
        view->dropReference();
    }
    UScheme::mainScheme = previous;
    scheme->dropReference();
}
BENCHMARK(BM_UploaderTemplateBuild)->Unit(benchmark::kMillisecond);

void BM_ThirtyMilliseconds(benchmark::State& state) {
    for (auto _ : state) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (std::chrono::steady_clock::now() < end) {
        }
    }
}
BENCHMARK(BM_ThirtyMilliseconds)->Unit(benchmark::kMillisecond);

}  // namespace
