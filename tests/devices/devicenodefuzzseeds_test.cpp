// The seed files of the fuzz targets of stored device nodes and preset banks
// (fuzz/corpus/devicenode/ and fuzz/corpus/presetbank/), written by the
// node's and the bank's own writers, one form byte in front. Each seed is
// checked to read back as its target reads it; with KESTROVAN_FUZZ_SEEDS
// naming a folder, the seeds are also written there:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/devices_tests
//     --gtest_filter='DeviceNodeFuzzSeeds.*'
#include <gtest/gtest.h>

#include <string>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "devicenodefixture.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"
#include "support/applicationfolders.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// The form byte, then the stream's bytes.
std::string seedOf(uint8 form, FMemoryStream& stream) {
    std::string bytes(1, static_cast<char>(form));
    bytes.append(reinterpret_cast<const char*>(stream.getData()),
                 static_cast<size_t>(stream.getSize()));
    return bytes;
}

void keep(const char* target, const char* name, const std::string& bytes) {
    KestrovanTest::keepFuzzSeed(target, name, bytes.data(), bytes.size());
}

// The seed without its form byte, as a stream at its start.
void streamOf(const std::string& seed, FMemoryStream& stream) {
    stream.writeRaw(seed.data() + 1, static_cast<int64>(seed.size() - 1));
    stream.rewind();
}

std::string xmlSeed(FAttributes& tree, const char* root) {
    FMemoryStream stream;
    FXmlArchive writer(&stream, FArchive::kWriting);
    EXPECT_TRUE(writer.write(root, &tree));
    return seedOf(1, stream);
}

Held<FAttributes> readXml(const std::string& seed, const char* root) {
    FMemoryStream stream;
    streamOf(seed, stream);
    Held<FAttributes> tree(new FAttributes);
    FXmlArchive reader(&stream, FArchive::kReading);
    EXPECT_TRUE(reader.read(root, tree.get()));
    return tree;
}

// The bank binds its list in the test's own preferences folder.
class DeviceNodeFuzzSeeds : public KestrovanTest::ApplicationFolders {};

}  // namespace

TEST_F(DeviceNodeFuzzSeeds, RecordsTreesAndSnapshots) {
    FixedBank bank({u"A", u"B", u"C"});
    Held<ParamNode> node(new ParamNode("Synth", &bank));
    node->setDisplayName(u"Lead");
    node->getPresetChoice()->setValue(1);
    node->first.setValue(64);
    node->addChild(new PDevice("Filter"));

    FMemoryStream record;
    {
        FNewArchive writer(&record, FArchive::kWriting);
        ASSERT_TRUE(node->save(writer));
    }
    std::string recordSeed = seedOf(0, record);
    Held<FAttributes> attributes(new FAttributes);
    ASSERT_TRUE(node->saveAttributes(*attributes));
    std::string treeSeed = xmlSeed(*attributes, "DeviceNode");
    Held<ParamNode> parent(new ParamNode("Top"));
    parent->addChild(node.get());
    node->addReference();
    Held<FAttributes> snapshot(new FAttributes);
    ASSERT_TRUE(parent->saveSnapshot(*snapshot, nullptr));
    std::string snapshotSeed = xmlSeed(*snapshot, "DeviceNode");

    Held<ParamNode> copy(new ParamNode("Copy", &bank));
    FMemoryStream read;
    streamOf(recordSeed, read);
    FNewArchive reader(&read, FArchive::kReading);
    EXPECT_TRUE(copy->load(reader));
    EXPECT_TRUE(copy->loadAttributes(*readXml(treeSeed, "DeviceNode")));
    EXPECT_EQ(copy->countChildren(), 1);
    Held<ParamNode> target(new ParamNode("Top"));
    target->addChild(new ParamNode("Synth"));
    EXPECT_TRUE(target->restoreSnapshot(*readXml(snapshotSeed, "DeviceNode")));

    keep("devicenode", "record", recordSeed);
    keep("devicenode", "tree.xml", treeSeed);
    keep("devicenode", "snapshot.xml", snapshotSeed);
    parent->removeChild(node.get());
    node->dropReference();
}

TEST_F(DeviceNodeFuzzSeeds, PresetBanks) {
    Held<PHostPresets> bank(new PHostPresets("Kit Presets", 1, u"Kits"));
    FMemoryStream record;
    {
        FNewArchive writer(&record, FArchive::kWriting);
        ASSERT_TRUE(bank->save(writer));
    }
    std::string recordSeed = seedOf(0, record);
    Held<FAttributes> attributes(new FAttributes);
    ASSERT_TRUE(bank->saveAttributes(*attributes));
    std::string treeSeed = xmlSeed(*attributes, "PresetBank");

    Held<PHostPresets> copy(new PHostPresets);
    FMemoryStream read;
    streamOf(recordSeed, read);
    FNewArchive reader(&read, FArchive::kReading);
    EXPECT_TRUE(copy->load(reader));
    EXPECT_STREQ(copy->getBankID(), "Kits");
    Held<PHostPresets> fromTree(new PHostPresets);
    EXPECT_TRUE(fromTree->loadAttributes(*readXml(treeSeed, "PresetBank")));
    EXPECT_EQ(fromTree->getStorageType(), 1);

    keep("presetbank", "record", recordSeed);
    keep("presetbank", "tree.xml", treeSeed);
}
