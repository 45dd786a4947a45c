// The icon dictionary: icons by file type and name, the folder icons, the
// icons of the mounted volumes, URLs and the global dictionary.
#include "gui/graphics/uicondict.h"

#include <gtest/gtest.h>

#include <string>

#include "carbon/iconservices.h"
#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/graphics/uskinbitmap.h"
#include "storage/fnmountinfo.h"
#include "storage/fnpath.h"
#include "storage/furl.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Reads the count without changing it: dropReference returns what is left after the matching
// addReference. The object must be alive and held by someone; null is not allowed.
int32 referencesOf(FObject* object) {
    object->addReference();
    return object->dropReference();
}

// Gives 0 for null and for a bitmap that is not a UIconBitmap, so comparing with a platform type
// also checks the class.
OSType iconType(UBitmap* bitmap) {
    auto* icon = dynamic_cast<UIconBitmap*>(bitmap);
    return icon ? GetIconRefType(icon->getIcon()) : 0;
}

// Points the process-wide mount table at a file in the folder for as long as the object lives. The
// folder must outlive it, and the destructor has to put null back or later tests would go on using
// the temporary file.
class ScopedMountTable {
public:
    ScopedMountTable(const TemporaryFolder& folder, const std::string& text) {
        folder.write("mountinfo", text);
        FNMountInfo::setMountInfoFile((folder / "mountinfo").c_str());
    }
    ~ScopedMountTable() { FNMountInfo::setMountInfoFile(nullptr); }
};

}  // namespace

TEST(UIconDict, AFileOfAnUnknownTypeGetsItsIconBuiltOnceAndKept) {
    TemporaryFolder folder;
    folder.write("notes.qqz", "plain bytes");
    UIconDict dict;
    auto path = nativePath(folder / "notes.qqz");
    UBitmap* first = dict.getIconForPath(*path, false, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(iconType(first), OSType(kGenericDocumentIcon));
    // The same pointer shows that the second lookup came from the dictionary and built nothing
    // new.
    EXPECT_EQ(dict.getIconForPath(*path, false, 0), first);
    EXPECT_EQ(dict.getEntries().getCount(), 1);
    // The other variant is kept apart: it gets an icon of its own.
    UBitmap* other = dict.getIconForPath(*path, false, 1);
    EXPECT_NE(other, first);
    // Still one entry: the variants are separate places within the entry of the type, chosen by
    // the last argument.
    EXPECT_EQ(dict.getEntries().getCount(), 1);
}

TEST(UIconDict, FoldersGetTheFolderIconsWhateverTheirName) {
    UIconDict dict;
    // Two of the names end like files of a known kind, to show that the folder flag of the path
    // decides and not the extension.
    for (const char* name : {"/tmp/photos.png", "/tmp/readme.txt", "/"}) {
        SCOPED_TRACE(name);
        auto folder = nativePath(name, FPath::kFolder);
        EXPECT_EQ(dict.getIconForPath(*folder, false, 0), dict.getFolderIcon());
        EXPECT_EQ(dict.getIconForPath(*folder, true, 0), dict.getOpenFolderIcon());
    }
    EXPECT_EQ(iconType(dict.getFolderIcon()), OSType(kGenericFolderIcon));
    EXPECT_EQ(iconType(dict.getOpenFolderIcon()), OSType(kOpenFolderIcon));
    // The folder icons are held outside the entries, so looking them up adds none.
    EXPECT_EQ(dict.getEntries().getCount(), 0);
}

TEST(UIconDict, ATypeWithoutAnyPlatformIconGivesNullAndStoresNothing) {
    FFileType none;
    EXPECT_EQ(UIconDict::createIconForType(none), nullptr);
    FFileType byExtension("Thing", nullptr, "thg");
    // The icon is new and belongs to the caller, who has to drop it.
    UBitmap* made = UIconDict::createIconForType(byExtension);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getWidth(), 128);
    made->dropReference();
    // A plain path (not a native one) never asks the platform.
    UIconDict dict;
    FPath portable(u"/x/y.thg", FPath::kFile);
    // The path carries the very type that just produced an icon, so null here can only come from
    // the kind of path.
    portable.setFileType(byExtension);
    EXPECT_EQ(dict.getIconForPath(portable, false, 0), nullptr);
    EXPECT_EQ(dict.getEntries().getCount(), 0);
}

TEST(UIconDict, ReplacingAnIconReleasesTheOldOneButNotItself) {
    UIconDict dict;
    FFileType type("Song", "SONG", "sng");
    auto* a = new UBitmap(Point(2, 2));
    auto* b = new UBitmap(Point(3, 3));
    dict.setIcon(type, a, false, 0);  // the dictionary adds its own reference
    // One reference from new and one from the dictionary.
    EXPECT_EQ(referencesOf(a), 2);
    dict.setIcon(type, a, false, 0);  // itself again: kept, not released
    EXPECT_EQ(referencesOf(a), 2);
    EXPECT_EQ(dict.getIcon(type, 0), a);
    // Replacing a releases the dictionary's reference to it, 2 to 1. The reference to b now
    // belongs to the dictionary, so the test drops a at the end but not b.
    dict.setIcon(type, b, true, 0);  // adopted: takes over our reference
    EXPECT_EQ(referencesOf(a), 1);
    EXPECT_EQ(referencesOf(b), 1);
    // The extension alone finds the entry that was stored with a name and a type code as well.
    EXPECT_EQ(dict.getIcon(FFileType(nullptr, nullptr, "sng"), 0), b);
    EXPECT_EQ(dict.getEntries().getCount(), 1);
    a->dropReference();

    UIconEntry entry(new CmString("k"));
    // The entry keeps a reference of its own to the key, so the one from new can go at once.
    entry.getKey()->dropReference();
    auto* c = new UBitmap(Point(1, 1));
    entry.setIcon(1, c);
    c->addReference();
    // The entry takes over the reference it is handed. Here c has 2, one stored and one passed in,
    // and setting the same icon must end with 1.
    entry.setIcon(1, c);  // the same icon: stays, the extra reference is not kept
    EXPECT_EQ(referencesOf(c), 1);
    // The clone shares the icon rather than copying it: it adds one reference and gives it back
    // when it is destroyed.
    auto* copy = entry.clone();
    EXPECT_EQ(copy->getIcon(1), c);
    EXPECT_EQ(referencesOf(c), 2);
    copy->dropReference();
    EXPECT_EQ(referencesOf(c), 1);
}

TEST(UIconDict, NamedIconsAreKeptApartFromTypesAndCaseSensitive) {
    UIconDict dict;
    auto* icon = new UBitmap(Point(4, 4));
    dict.setNamedIcon("http", icon, true, 0);
    EXPECT_EQ(dict.getNamedIcon("http", 0), icon);
    EXPECT_EQ(dict.getNamedIcon("HTTP", 0), nullptr);
    EXPECT_EQ(dict.getNamedIcon("http", 1), nullptr);
    // The same text used as an extension finds nothing, so names and types cannot collide.
    EXPECT_EQ(dict.getIcon(FFileType(nullptr, nullptr, "http"), 0), nullptr);

    dict.setSkinIcon(FFileType(nullptr, nullptr, "skn"), "fileicon", 1);
    auto* skin = dynamic_cast<USkinBitmap*>(dict.getIcon(FFileType(nullptr, nullptr, "skn"), 1));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->getName().chars8(), "fileicon");
}

TEST(UIconDict, AnInvalidStoredIconIsReplacedForNativePaths) {
    TemporaryFolder folder;
    folder.write("a.skn", "x");
    UIconDict dict;
    FFileType type(nullptr, nullptr, "skn");
    // Registered once, so that the path finds its type by the extension.
    static FFileType registered(nullptr, nullptr, "skn");
    static const bool once = (FFileType::registerType(&registered), true);
    ASSERT_TRUE(once);
    dict.setSkinIcon(type, "missing", 0);  // no skin: not valid
    auto path = nativePath(folder / "a.skn");
    UBitmap* icon = dict.getIconForPath(*path, false, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isValid());
    // The replacement was also stored, so the next lookup gets it directly.
    EXPECT_EQ(dict.getIcon(type, 0), icon);
}

TEST(UIconDict, VolumeIconsComeFromTheLastVolumeOfEachKind) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.makeFolder("disk"));
    ASSERT_TRUE(folder.makeFolder("net"));
    std::string disk = folder / "disk";
    std::string net = folder / "net";
    // In these mountinfo lines the fifth field is the mount point, and the field after the dash is
    // the file system type: ext4 counts as a disk and nfs4 as a network volume.
    std::string root = "1 0 250:1 / / rw - ext4 /dev/vda1 rw\n";
    std::string other = "2 1 250:2 / " + disk + " rw - ext4 /dev/vda2 rw\n";
    std::string share = "3 1 0:40 / " + net + " rw - nfs4 server:/export rw\n";
    struct Case {
        std::string table;
        OSType harddisk;
    } cases[] = {
        // The root is drawn as a disk, a folder mounted below it as a folder.
        {root + other + share, kGenericFolderIcon},
        {other + root + share, kGenericHardDiskIcon},
    };
    for (const Case& c : cases) {
        // The table has to be in place before loadVolumeIcons reads it. Each case gets a new
        // dictionary, so no icon is left over from the case before.
        ScopedMountTable table(folder, c.table);
        UIconDict dict;
        dict.loadVolumeIcons();
        EXPECT_EQ(iconType(dict.getVolumeIcon(UIconDict::kHarddisk, 0)), c.harddisk);
        // Kinds without an icon of their own count as the hard disk.
        EXPECT_EQ(dict.getVolumeIcon(0x10, 0), dict.getVolumeIcon(UIconDict::kHarddisk, 0));
        EXPECT_NE(dict.getNamedIcon("Network Drive", 0), nullptr);
        EXPECT_EQ(dict.getVolumeIcon(UIconDict::kCDROM, 0), nullptr);
        // Three volumes make two entries, since both disks share the one of the hard disk and the
        // later line wins.
        EXPECT_EQ(dict.getEntries().getCount(), 2);
    }
}

TEST(UIconDict, AUrlTakesItsProtocolsIconBeforeItsFilesAndElseTheFallback) {
    UIconDict dict;
    auto* web = new UBitmap(Point(5, 5));
    // The name has to equal the scheme of the URL for the icon to be found.
    dict.setNamedIcon("file", web, true, 0);
    FUrl page(u"file:///tmp/index.html");
    page.setFileType(FFileType("Page", nullptr, "html"));
    EXPECT_EQ(dict.getIconForPath(page, false, 0), web);

    // Without a protocol icon: the file path's icon when the type is known.
    UIconDict plain;
    UBitmap* byType = plain.getIconForPath(page, false, 0);
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(iconType(byType), OSType(kGenericDocumentIcon));
    // There is neither a named icon for http nor a known file type here, so both earlier steps
    // fail and the fallback is left.
    FUrl remote(u"http://example.invalid/a");
    EXPECT_EQ(plain.getIconForPath(remote, false, 0), plain.getFallbackIcon());
}

TEST(UIconDict, TheFirstDictionaryIsGlobalUntilItGoes) {
    TemporaryFolder folder;
    folder.write("f.qqz", "x");
    auto path = nativePath(folder / "f.qqz");
    // Needs a process in which no other dictionary is alive; one left by another test would
    // already be the global one.
    ASSERT_EQ(UIconDict::getInstance(), nullptr);
    {
        UIconDict global;
        // A second dictionary does not take over the global place, and the lookup below leaves it
        // empty.
        UIconDict second;
        EXPECT_EQ(UIconDict::getInstance(), &global);
        UBitmap* icon = UIconDict::getPathIcon(path.get(), 0);
        ASSERT_NE(icon, nullptr);
        // getPathIcon adds a reference for the caller, whereas getIconForPath hands out the
        // dictionary's pointer without one. The count therefore stays at 2.
        EXPECT_EQ(icon, global.getIconForPath(*path, false, 0));
        EXPECT_EQ(referencesOf(icon), 2);  // the caller's and the dictionary's
        icon->dropReference();
        EXPECT_EQ(second.getEntries().getCount(), 0);
    }
    EXPECT_EQ(UIconDict::getInstance(), nullptr);
    // Without a dictionary: the file's own icon, new for the caller.
    UBitmap* own = UIconDict::getPathIcon(path.get(), 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(iconType(own), OSType(kGenericDocumentIcon));
    EXPECT_EQ(referencesOf(own), 1);
    own->dropReference();
    FPath portable(u"/x/y", FPath::kFile);
    EXPECT_EQ(UIconDict::getPathIcon(&portable, 0), nullptr);
}
