// The font table over a font configuration of the test's own: fontconfig
// is pointed at a configuration without font folders, so the table sees only
// the faces of its "fonts" folder (copies of installed faces the test puts
// there) and the results do not depend on the machine's fonts. Fontconfig
// reads its configuration once per process, so each case runs in a child
// started afresh.
#include "gui/graphics/ufonttable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/archiveroundtrip.h"
#include "support/freshprocess.h"
#include "support/fuzzseedfile.h"
#include "support/temporaryfolder.h"

namespace Kestrovan {
namespace {

using KestrovanTest::TemporaryFolder;

constexpr const char* kInstalled = "/usr/share/fonts/truetype/dejavu/";

// A configuration with no font folder and a cache in the temporary folder,
// and a "fonts" folder holding the named faces.
class FixtureFonts {
public:
    explicit FixtureFonts(std::vector<std::string> files) {
        mkdir((folder / "fonts").c_str(), 0755);
        for (const std::string& file : files) {
            std::ifstream in(kInstalled + file, std::ios::binary);
            std::ofstream out(folder / ("fonts/" + file), std::ios::binary);
            out << in.rdbuf();
        }
        folder.write("fonts.conf",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                     "<fontconfig><cachedir>" +
                         folder.path() + "/cache</cachedir></fontconfig>\n");
        setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    }
    std::string fontFolder() const { return folder / "fonts"; }

private:
    TemporaryFolder folder;
};

std::string nameOf(const UFont* font) {
    std::string out;
    for (const char16* c = font ? font->getName() : u""; *c; c++) out += static_cast<char>(*c);
    return out;
}

std::vector<std::string> namesIn(const UFontTable& table) {
    std::vector<std::string> names;
    for (int32 i = 0; i < table.getCount(); i++) names.push_back(nameOf(table.getFont(i)));
    return names;
}

// A string list as fillFontList fills one: the names in order.
struct NameList {
    void addString(const char16* text) {
        std::string name;
        for (const char16* c = text; *c; c++) name += static_cast<char>(*c);
        names.push_back(name);
    }
    int32 getCount() const { return static_cast<int32>(names.size()); }
    std::vector<std::string> names;
};

class CountingTable : public UFontTable {
public:
    using UFontTable::UFontTable;
    void signalChange(int32 message) override { changes.push_back(message); }
    std::vector<int32> changes;
};

const std::vector<std::string> kThreeFaces = {"DejaVuSerif.ttf", "DejaVuSansMono.ttf",
                                              "DejaVuSans.ttf"};

// Runs the checks in a child started afresh, where fontconfig is not set up
// yet.
void inFreshProcess(void (*checks)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST(UFontTable, ListsTheBundledFamiliesSortedWithTheSystemFontsStandInAsDefault) {
    inFreshProcess([] {
        FixtureFonts fixture(kThreeFaces);
        UFontTable table(fixture.fontFolder().c_str());
        EXPECT_EQ(namesIn(table),
                  (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
        EXPECT_EQ(nameOf(table.getDefaultFont()), "DejaVu Sans");
        EXPECT_EQ(table.indexOfFont(u"DejaVu Serif"), 2);
        EXPECT_EQ(table.indexOfFont(u"dejavu serif"), -1);
        EXPECT_EQ(table.indexOfFont(u""), -1);
        EXPECT_EQ(table.findFontForCommand(u"Text Font", u"DejaVu Sans Mono"), table.getFont(1));
        EXPECT_EQ(table.findFontForCommand(u"Text Size", u"DejaVu Sans Mono"), nullptr);
        // Each entry's metrics were made with it.
        ASSERT_NE(table.getFont(0)->getMetrics(), nullptr);
        EXPECT_GT(table.getFont(0)->getMetrics()->ascent, 0.5f);
    });
}

TEST(UFontTable, FindsFacesExactlyThenByTheOtherPlatformsNamesThenLoosely) {
    inFreshProcess([] {
        FixtureFonts fixture(kThreeFaces);
        UFontTable table(fixture.fontFolder().c_str());
        struct Case {
            const char16* asked;
            const char* found;
        } cases[] = {
            {u"dejavu SERIF", "DejaVu Serif"},
            {u"Lucida Grande", "DejaVu Sans"},
            {u"Monaco", "DejaVu Sans Mono"},
            {u"Osaka", "DejaVu Sans"},
            // The loose pass takes the first name contained, in table order:
            // "DejaVu Sans" comes before "DejaVu Sans Mono".
            {u"DejaVu Sans Mono Bold", "DejaVu Sans"},
            {u"DejaVu Sans Mono", "DejaVu Sans Mono"},
            {u"Bold DejaVu Serif Italic", "DejaVu Serif"},
            {u"DejaVu Sans Condensed", "DejaVu Sans"},
            // Names no family carries find nothing, not a fallback face.
            {u"label", ""},
            {u"DejaVu", ""},
            {u"Helvetica Neue", ""},
            {u"", ""},
        };
        for (const Case& c : cases) {
            UFontDesc asked(0, c.asked);
            EXPECT_EQ(nameOf(table.findFont(c.asked)), c.found) << nameOf(&asked);
        }
        EXPECT_EQ(table.findFont(nullptr), nullptr);
    });
}

TEST(UFontTable, KeepsUsedFacesOnceAndListsTheInstalledOnesFirst) {
    inFreshProcess([] {
        FixtureFonts fixture(kThreeFaces);
        CountingTable table(fixture.fontFolder().c_str());
        EXPECT_EQ(table.addUsedFont(u"DejaVu Serif"), 0);
        EXPECT_EQ(table.addUsedFont(u"Nowhere Sans"), 1);
        EXPECT_EQ(table.addUsedFont(UFont(0, u"DejaVu Serif", 30)), 0);
        EXPECT_EQ(table.changes, (std::vector<int32>{1, 1}));
        EXPECT_EQ(table.getUsedCount(), 2);
        EXPECT_EQ(table.getUsedFont(0), table.getFont(2));
        EXPECT_TRUE(table.isUsedFont(1, u"Nowhere Sans"));
        EXPECT_FALSE(table.isUsedFont(1, u"nowhere sans"));
        EXPECT_FALSE(table.isUsedFont(2, u"Nowhere Sans"));
        EXPECT_EQ(table.getUsedFont(2), nullptr);
        EXPECT_EQ(table.addUsedFont(UFont()), 0);
        EXPECT_EQ(table.addUsedFont(static_cast<const char16*>(nullptr)), 0);
        // A null entry stands for the default font.
        std::vector<UFont*> other;
        EXPECT_EQ(table.addToUsed(nullptr, other), 0);
        ASSERT_EQ(other.size(), 1u);
        EXPECT_EQ(nameOf(other[0]), "DejaVu Sans");
        other[0]->dropReference();

        NameList list;
        table.fillFontList(list, nullptr);
        EXPECT_EQ(list.names, (std::vector<std::string>{"DejaVu Serif", "~-~", "DejaVu Sans",
                                                        "DejaVu Sans Mono", "DejaVu Serif"}));

        struct MonoOnly : UFontFilter {
            int32 acceptFont(UFontDesc* entry) override {
                return nameOf(entry).find("Mono") != std::string::npos;
            }
        } mono;
        NameList filtered;
        table.fillFontList(filtered, &mono);
        EXPECT_EQ(filtered.names, (std::vector<std::string>{"DejaVu Sans Mono"}));

        EXPECT_TRUE(table.clearUsedFonts());
        EXPECT_EQ(table.getUsedCount(), 0);
        EXPECT_EQ(table.changes.size(), 3u);  // two used faces, one other list
    });
}

// An empty name is a name: it gets an entry of its own at the end of the
// used list, once. Only a null name is refused.
TEST(UFontTable, AnEmptyNameIsAddedToTheUsedFacesButANullOneIsNot) {
    inFreshProcess([] {
        FixtureFonts fixture(kThreeFaces);
        CountingTable table(fixture.fontFolder().c_str());
        EXPECT_EQ(table.addUsedFont(u"DejaVu Serif"), 0);
        EXPECT_EQ(table.addUsedFont(u""), 1);
        EXPECT_EQ(table.addUsedFont(u""), 1) << "kept once";
        EXPECT_EQ(table.addUsedFont(static_cast<const char16*>(nullptr)), 0);
        EXPECT_EQ(table.getUsedCount(), 2);
        EXPECT_EQ(table.changes, (std::vector<int32>{1, 1}));
        EXPECT_TRUE(table.isUsedFont(1, u""));
    });
}

// Without any face: no default, every lookup empty, and a null entry has
// nothing to stand for.
TEST(UFontTable, AnEmptyTableAnswersNothing) {
    inFreshProcess([] {
        FixtureFonts fixture({});
        UFontTable table(nullptr);
        EXPECT_EQ(table.getCount(), 0);
        EXPECT_EQ(table.getDefaultFont(), nullptr);
        EXPECT_EQ(table.findFont(u"Lucida Grande"), nullptr);
        EXPECT_EQ(table.indexOfFont(u"Lucida Grande"), -1);
        std::vector<UFont*> list;
        EXPECT_EQ(table.addToUsed(nullptr, list), -1);
        EXPECT_TRUE(list.empty());
        NameList names;
        table.fillFontList(names, nullptr);
        EXPECT_EQ(names.getCount(), 0);
    });
}

TEST(UFontDesc, StoredFormReadsBackAndRenamesTheOldNotationFace) {
    KestrovanTest::ArchiveRoundTrip archive;
    for (const char16* name : {u"DejaVu Sans", u"Kestrovan Notat", u"Kestrovan Notation X",
                               u"\u6e38\u30b4\u30b7\u30c3\u30af"}) {
        UFontDesc written(7, name);
        ASSERT_TRUE(archive.save(written));
        UFontDesc read;
        ASSERT_TRUE(archive.load(read));
        EXPECT_EQ(read.getFontNumber(), 7);
        EXPECT_EQ(std::u16string(read.getName()), std::u16string(name));
        EXPECT_TRUE(read.isEqual(&written));
        EXPECT_EQ(read.compare(&written), 0);
    }
    UFontDesc notation(3, u"Kestrovan Notation");
    ASSERT_TRUE(archive.save(notation));
    std::string seed("UFontDesc");
    seed += '\0';
    seed.append(archive.stream.memory.bytes.begin(), archive.stream.memory.bytes.end());
    KestrovanTest::keepFuzzSeed("archive", "UFontDesc", seed.data(), seed.size());
    UFontDesc read;
    ASSERT_TRUE(archive.load(read));
    EXPECT_EQ(std::u16string(read.getName()), u"Kestrovan Notat Legacy");
    EXPECT_EQ(std::u16string(read.getStoredName().chars16()), u"Kestrovan Notat Legacy");
}

// Loading checks the stream: a cut form fails and leaves the entry alone.
TEST(UFontDesc, ACutStoredFormFailsAndChangesNothing) {
    KestrovanTest::ArchiveRoundTrip archive;
    UFontDesc written(7, u"DejaVu Serif");
    ASSERT_TRUE(archive.save(written));
    std::vector<uint8> whole = archive.stream.memory.bytes;
    for (size_t length : {size_t(0), size_t(3), whole.size() - 1}) {
        archive.stream.memory.bytes.assign(whole.begin(), whole.begin() + long(length));
        UFontDesc read(1, u"Kept");
        EXPECT_FALSE(archive.load(read)) << length;
        EXPECT_EQ(std::u16string(read.getName()), u"Kept");
        EXPECT_EQ(read.getFontNumber(), 1);
    }
}

TEST(UFontDesc, ComparesAsFontsByFamilyName) {
    UFontDesc a(0, u"Alpha"), b(5, u"Beta");
    UFont alpha(9, u"Alpha", 30, UFont::kBold);
    UColor notAFont;
    EXPECT_TRUE(a.isEqual(&alpha));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&notAFont));
    EXPECT_LT(a.compare(&b), 0);
    EXPECT_GT(b.compare(&a), 0);
    EXPECT_EQ(a.compare(&notAFont), -1);
    EXPECT_EQ(a.compare(nullptr), -1);
}

}  // namespace
}  // namespace Kestrovan
