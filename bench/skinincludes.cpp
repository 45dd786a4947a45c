// Loading a skin whose main file includes n files that each include the
// same n further files (n x n includes over 2n + 1 files), against a skin of
// the same files that the main file includes each once directly. A file is
// read once per load however often it is included, so the two take about
// the same time; reading a file once for every include would read the 40
// shared files 40 times each.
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

std::string fileOf(const std::string& includes, const std::string& name, int32 templates) {
    std::string text = "<skin><header>" + includes + "</header><templates>";
    for (int32 i = 0; i < templates; i++)
        text += "<template name=\"" + name + "_" + std::to_string(i) +
                "\"><col><label title=\"Value\" size=\"0,0,110,20\"/><text name=\"value\" "
                "size=\"0,0,250,20\" style=\"transparent\"/></col></template>";
    return text + "</templates></skin>\n";
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr int32 kTemplatesPerFile = 10;

// The main file of a skin of n middle and n shared files, written on first
// use: shared, the middle files include the shared ones; else the main file
// includes them.
std::string skinOf(int32 n, bool shared) {
    static SkinFolder folder;
    const std::string skin = folder.root + (shared ? "/shared" : "/flat") + std::to_string(n);
    const std::string main = skin + "/skin.xml";
    if (folder.root.empty() || std::filesystem::exists(main))
        return main;
    std::filesystem::create_directories(skin);
    std::string leaves, middles;
    for (int32 i = 0; i < n; i++) {
        const std::string number = std::to_string(i);
        write(skin + "/leaf" + number + ".xml", fileOf("", "Leaf" + number, kTemplatesPerFile));
        leaves += "<include file=\"leaf" + number + ".xml\"/>";
        middles += "<include file=\"middle" + number + ".xml\"/>";
    }
    for (int32 i = 0; i < n; i++)
        write(skin + "/middle" + std::to_string(i) + ".xml",
              fileOf(shared ? leaves : "", "Middle" + std::to_string(i), kTemplatesPerFile));
    write(main, fileOf(shared ? middles : middles + leaves, "Main", 1));
    return main;
}

void load(benchmark::State& state, bool shared) {
    Held<FNPath> path(new FNPath);
    path->setFromPosixPath(skinOf(int32(state.range(0)), shared).c_str());
    path->setKind(FPath::kFile);
    UIWizard wizard;
    for (auto _ : state)
        if (!wizard.loadSkin(*path.get()))
            state.SkipWithError("the skin did not load");
}

void SkinIncludes(benchmark::State& state) {
    load(state, true);
}
BENCHMARK(SkinIncludes)->ArgName("fanout")->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

void SkinIncludesEachOnce(benchmark::State& state) {
    load(state, false);
}
BENCHMARK(SkinIncludesEachOnce)->ArgName("fanout")->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
