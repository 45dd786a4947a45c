// Skins loaded from a package: the skin loader opens the package, reads
// "skin.xml" with its includes and makes every resource of it (bitmaps of
// each kind from the package's pictures, collections, cursors, bitmap fonts,
// window shapes). The input is either a package file itself, or, when its
// first byte is 0, the files of a skin that are packed into a package first. Nothing is read
// outside the package, and nothing but the sandbox is written. A file in
// the second form is its name, a 0 byte, a 16-bit length (most significant
// byte first) and that many bytes.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzzinput.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "storage/fnpath.h"
#include "storage/fresourcearchive.h"

using namespace Kestrovan;

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

bool writeFile(const std::string& path, const std::string& contents) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return std::fclose(file) == 0 && written;
}

FNPath* nativePath(const std::string& posix, int16 kind) {
    auto* path = new FNPath(kind);
    path->setFromPosixPath(posix.c_str());
    path->setKind(kind);
    return path;
}

// The skin's files, each one name (a plain name or "parts/name") and its
// contents, packed from a folder of the sandbox into the package.
bool packFiles(KestrovanFuzz::Input& input, const std::string& sandbox,
               const std::string& package) {
    const std::string folder = sandbox + "/skin";
    if (mkdir(folder.c_str(), 0700) != 0 || mkdir((folder + "/parts").c_str(), 0700) != 0)
        return false;
    for (int files = 0; files < 8 && !input.atEnd(); files++) {
        std::string name = input.text();
        size_t length = size_t(input.byte()) << 8;
        length |= input.byte();
        std::string contents;
        for (size_t i = 0; i < length && !input.atEnd(); i++)
            contents += static_cast<char>(input.byte());
        if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
            continue;
        writeFile(folder + "/" + name, contents);
    }
    FNPath* source = nativePath(folder, FPath::kFolder);
    FNPath* target = nativePath(package, FPath::kFile);
    auto* archive = new FResourceArchive(*target);
    bool built = archive->buildFromFolder(source, FResourceArchive::kSubFolders, nullptr, nullptr);
    archive->close();
    archive->dropReference();
    source->dropReference();
    target->dropReference();
    return built;
}

void loadSkin(const std::string& package) {
    FNPath* path = nativePath(package, FPath::kFile);
    UIWizard wizard;
    if (wizard.loadSkin(*path)) {
        UIDescription* description = wizard.peekDescription();
        description->resolveResources();
        for (const char* name : {"knob", "strip", "frame", "part"})
            description->getBitmapResource(name);
        description->getShape("outline");
        description->getCollection("set");
        description->loadBitmapFont("digits");
    }
    path->dropReference();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    char sandbox[] = "/tmp/kestrovan-fuzz-skin-XXXXXX";
    if (!mkdtemp(sandbox))
        return 0;
    const std::string package = std::string(sandbox) + "/skin.krf";
    KestrovanFuzz::Input input(data, size);
    bool ready = false;
    if (size > 0 && data[0] == 0) {
        input.byte();
        ready = packFiles(input, sandbox, package);
    } else {
        ready = writeFile(package, std::string(reinterpret_cast<const char*>(data), size));
    }
    if (ready)
        loadSkin(package);
    nftw(sandbox, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
