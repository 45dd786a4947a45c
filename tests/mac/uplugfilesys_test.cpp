// A description's resources read from the plug-in that supplies them.
#include "frame/mac/plugin/uplugfilesys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "containers/fmemorystream.h"
#include "storage/fpath.h"

using namespace Kestrovan;

namespace {

// Serves resources from a map. The reference calls do nothing and return 1, so the object can live
// on the stack whatever the file system does with its references.
class TestResources : public IPlugResourceProvider {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 reserved1() override { return 1; }
    int32 reserved2() override { return 1; }
    // Works in two calls: with a null buffer it reports the size, and with a buffer it copies at
    // most that many bytes and returns the number copied. 0 means found and 1 means missing.
    int32 readResource(const char* path, void* buffer, int32* size) override {
        reads++;
        auto found = files.find(path);
        if (found == files.end())
            return 1;
        if (!buffer) {
            *size = int32(found->second.size());
            return 0;
        }
        int32 n = std::min(*size, int32(found->second.size()));
        std::memcpy(buffer, found->second.data(), size_t(n));
        *size = n;
        return 0;
    }
    std::map<std::string, std::string> files{{"/skin/knob.png", "PNGDATA"}, {"/skin/empty", ""}};
    // Counts size questions as well as reads, so an unchanged count proves that the plug-in was
    // not asked at all.
    int32 reads = 0;
};

TEST(PlugFileSysTest, ReadsResourcesFromThePlugIn) {
    TestResources resources;
    auto* fileSystem = new UPlugFileSys(&resources);
    auto* knob = new FPath(String("/skin/knob.png"), FPath::kFile);
    EXPECT_EQ(fileSystem->getFileSize(knob), 7);
    FStream* stream = fileSystem->openRead(knob, 0x1, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(fileSystem->getStreamFileSize(stream), 7);
    // The cast relies on openRead handing out a memory stream that already holds the whole
    // resource.
    EXPECT_EQ(std::memcmp(static_cast<FMemoryStream*>(stream)->getData(), "PNGDATA", 7), 0);
    EXPECT_TRUE(fileSystem->closeStream(stream));

    // Write modes are refused without asking the plug-in.
    const int32 reads = resources.reads;
    EXPECT_EQ(fileSystem->openRead(knob, 0x2, nullptr), nullptr);
    // 0x11 contains the read bit 0x1 and is still refused, so the extra bit decides.
    EXPECT_EQ(fileSystem->openRead(knob, 0x11, nullptr), nullptr);
    EXPECT_EQ(resources.reads, reads);

    auto* empty = new FPath(String("/skin/empty"), FPath::kFile);
    auto* missing = new FPath(String("/skin/missing"), FPath::kFile);
    // An empty resource exists but opens no stream, just like a missing one.
    EXPECT_EQ(fileSystem->openRead(empty, 0x1, nullptr), nullptr);
    EXPECT_EQ(fileSystem->openRead(missing, 0x1, nullptr), nullptr);
    EXPECT_EQ(fileSystem->getFileSize(missing), 0);
    empty->dropReference();
    missing->dropReference();
    knob->dropReference();
    fileSystem->dropReference();
}

TEST(PlugFileSysTest, ClosesOnlyItsOwnStreams) {
    TestResources resources;
    auto* fileSystem = new UPlugFileSys(&resources);
    char bytes[4] = {1, 2, 3, 4};
    auto* foreign = new FMemoryStream(bytes, 4);
    EXPECT_FALSE(fileSystem->closeStream(foreign));
    // The count still being 1 shows that a refused stream was not released.
    EXPECT_EQ(foreign->getReferenceCount(), 1);
    foreign->dropReference();

    // A stream left open is freed with the file system.
    auto* knob = new FPath(String("/skin/knob.png"), FPath::kFile);
    EXPECT_NE(fileSystem->openRead(knob, 0x1 | 0x4, nullptr), nullptr);
    knob->dropReference();
    fileSystem->dropReference();
}

}  // namespace
