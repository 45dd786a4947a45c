// Loading a skin whose main file includes n files that each include the
// same n further files: n x n includes over 2n + 1 files. Each file is read
// once per load, so 40 x 40 includes cost about what their 81 files cost,
// not the 1,641 reads of reading a file once for every include.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "containers/iptr.h"
#include "gui/descriptions/uiwizard.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

// The folder of the generated skins, removed when the program ends.
class SkinFolder {
public:
    SkinFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/skinincludes.XXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
    }
    ~SkinFolder() {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    std::string root;
};

std::string fileOf(const std::string& includes, const std::string& templateName) {
    return "<skin><header>" + includes + "</header><templates><template name=\"" + templateName +
           "\"/></templates></skin>\n";
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The main file of the skin of fan-out n, written on first use.
std::string skinOf(int32 n) {
    static SkinFolder folder;
    const std::string skin = folder.root + "/fanout" + std::to_string(n);
    const std::string main = skin + "/skin.xml";
    if (folder.root.empty() || std::filesystem::exists(main))
        return main;
    std::filesystem::create_directories(skin);
    std::string leaves, middles;
    for (int32 i = 0; i < n; i++) {
        const std::string number = std::to_string(i);
        write(skin + "/leaf" + number + ".xml", fileOf("", "Leaf" + number));
        leaves += "<include file=\"leaf" + number + ".xml\"/>";
        middles += "<include file=\"middle" + number + ".xml\"/>";
    }
    for (int32 i = 0; i < n; i++)
        write(skin + "/middle" + std::to_string(i) + ".xml",
              fileOf(leaves, "Middle" + std::to_string(i)));
    write(main, fileOf(middles, "Main"));
    return main;
}

void SkinIncludes(benchmark::State& state) {
    Held<FNPath> path(new FNPath);
    path->setFromPosixPath(skinOf(int32(state.range(0))).c_str());
    path->setKind(FPath::kFile);
    UIWizard wizard;
    for (auto _ : state)
        if (!wizard.loadSkin(*path.get()))
            state.SkipWithError("the skin did not load");
}
BENCHMARK(SkinIncludes)->ArgName("fanout")->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
