/*
 * Builds a small bundle on disk for each test and checks which names a UResource finds in it, what
 * it reads and what size it reports. The fixture writes the files first and then opens the folder
 * as a CFBundle, which the tests hand on either as an integer module or directly to a translator.
 * Stream contents are turned into strings, so that a resource that doesn't open can be compared
 * like one that does.
 */
#include "gui/graphics/uresource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "containers/fstream.h"
#include "corefoundation/cfbundle.h"
#include "gui/core/utranslator.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::TemporaryFolder;

namespace {

// A bundle in a temporary folder with files in its "Resources" folder.
class BundleResources : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Parents come before children, since mkdir creates a single level and fails when the
        // parent is missing.
        for (const char* sub : {"My.bundle", "My.bundle/Contents", "My.bundle/Contents/Resources",
                                "My.bundle/Contents/Resources/pics"})
            mkdir((folder / sub).c_str(), 0700);
        folder.write("My.bundle/Contents/Resources/notes.txt", "twelve bytes");
        folder.write("My.bundle/Contents/Resources/pics/dot.txt", "dot");
        folder.write("My.bundle/secret.txt", "outside");
        std::string path = folder / "My.bundle";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), true);
        bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        ASSERT_NE(bundle, nullptr);
    }
    // Runs even when an assertion in SetUp failed, so the bundle may still be null here.
    void TearDown() override {
        if (bundle)
            CFRelease(bundle);
    }

    // Reads at most 64 bytes, enough for the short files used here. The stream is owned by the
    // caller and its reference is dropped after reading. An empty or failed read gives "", which
    // stays distinct from "(none)" for a stream that didn't open.
    std::string contentsOf(UResource& resource) {
        FStream* stream = resource.openStream();
        if (!stream)
            return "(none)";
        std::string text(64, '\0');
        int64 read = stream->readRaw(text.data(), int64(text.size()));
        text.resize(read > 0 ? size_t(read) : 0);
        stream->dropReference();
        return text;
    }
    // Passes the pointer without retaining it; the resources are locals of the test body, gone
    // before TearDown releases the bundle.
    intptr_t module() const { return reinterpret_cast<intptr_t>(bundle); }

    TemporaryFolder folder;
    CFBundleRef bundle = nullptr;
};

}  // namespace

TEST_F(BundleResources, NamedResourcesOpenInsideTheResourcesFolderOnly) {
    struct Case {
        const char* name;
        const char* contents;
        int32 size;
    } cases[] = {
        {"notes.txt", "twelve bytes", 12}, {"pics/dot.txt", "dot", 3},
        {"missing.txt", "(none)", 0},      {"pics", "(none)", 0},
        {"../secret.txt", "(none)", 0},    {"pics/../../secret.txt", "(none)", 0},
        {"/etc/hostname", "(none)", 0},    {"", "(none)", 0},
    };
    for (const Case& c : cases) {
        UResource resource(UResource::kData, c.name, module());
        EXPECT_EQ(-1, resource.getId());
        EXPECT_EQ(c.contents, contentsOf(resource)) << c.name;
        EXPECT_EQ(c.size, resource.getSize()) << c.name;
    }

    // The size, once measured, is kept: the file may go.
    UResource notes(UResource::kText, "notes.txt", module());
    EXPECT_EQ(12, notes.getSize());
    std::remove((folder / "My.bundle/Contents/Resources/notes.txt").c_str());
    EXPECT_EQ(12, notes.getSize());
    // Opening goes back to the disk, unlike the size, so the removed file gives no stream.
    EXPECT_EQ("(none)", contentsOf(notes));
}

TEST_F(BundleResources, WithoutAModuleOrAResourceFileNothingOpens) {
    ASSERT_EQ(0, UResource::getDefaultResourceFile());
    // The file exists in the fixture's bundle, but without a module the name has nowhere to be
    // looked up.
    UResource named(UResource::kText, "notes.txt");
    EXPECT_EQ(nullptr, named.openStream());
    EXPECT_EQ(0, named.getSize());
    for (int16 kind : {int16(0), int16(1), int16(2), int16(3), int16(4), int16(-1)}) {
        // There are no resource files here: nothing is found by number,
        // with module 0 or with a file reference given.
        UResource numbered(kind, 128);
        EXPECT_EQ(nullptr, numbered.getHandle());
        EXPECT_EQ(nullptr, numbered.openStream());
        EXPECT_EQ(0, numbered.getSize());
        UResource inFile(kind, 128, 7);
        EXPECT_EQ(nullptr, inFile.getHandle());
        EXPECT_EQ(nullptr, inFile.getBundleFile());
        EXPECT_EQ(0, inFile.getSize());
    }
    // The code holds four ASCII characters, the first in the highest byte: 54 45 58 54 reads TEXT.
    // Kind 4 has no code and gives 0.
    EXPECT_EQ(0x54455854u, UResource::getTypeCode(UResource::kText));
    EXPECT_EQ(0u, UResource::getTypeCode(4));
}

TEST_F(BundleResources, TheTranslatorReadsItsDocumentFromTheBundle) {
    // Written after the bundle was created, so the lookup must find files added later.
    folder.write("My.bundle/Contents/Resources/translation.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Translation><LanguageTable>"
                 "<language key=\"de\">Deutsch</language></LanguageTable></Translation>");
    UTranslator translator;
    EXPECT_TRUE(translator.loadResource(bundle, "translation.xml", true));
    ASSERT_EQ(1, translator.getLanguageCount());
    EXPECT_STREQ("de", translator.getLanguageCodeAt(0));
    EXPECT_FALSE(translator.loadResource(bundle, "missing.xml", true));
    EXPECT_FALSE(translator.loadResource(bundle, "../secret.txt", true));
}
