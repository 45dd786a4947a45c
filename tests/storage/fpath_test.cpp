/*
 * Checks a path object that keeps a location as two texts, folder and name, beside a kind, flags
 * and a stored file type. A full text is split on the way in and joined on the way out, so many
 * tests set one form and read back the other. The first group of tests calls the class directly.
 * The interface group works through IPath and IPath2, where texts go into caller buffers and
 * failures come back as result codes. References gained from a clone, the class factory or an
 * interface query are dropped before the test ends.
 */
#include "storage/fpath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "support/archiveroundtrip.h"
#include "support/pathtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A path with a name and a stored type whose DOS and Unix types are given.
FPath typedPath(const char16* name, const char* dosType, const char* unixType = nullptr) {
    FPath path(name, u"/f/", FPath::kFile);
    path.setFileType(FFileType("T", nullptr, dosType, unixType));
    return path;
}

}  // namespace

// Splitting and joining

TEST(FPath, SetFullPathSplitsAtTheLastSeparator) {
    struct Case {
        const char16* text;
        const char16* folder;
        const char16* name;
        int16 kind;
    } cases[] = {
        {u"/a/b/c.txt", u"/a/b/", u"c.txt", FPath::kFile},
        {u"/a/b/", u"/a/", u"b", FPath::kFile},
        {u"/top", u"/", u"top", FPath::kFile},
        // The root makes a folder and keeps the name; a text without a
        // separator stays whole in the folder and keeps the name too.
        {u"/", u"/", u"kept", FPath::kFolder},
        {u"plain", u"plain", u"kept", FPath::kFile},
        {u"", u"", u"kept", FPath::kFile},
    };
    for (const Case& c : cases) {
        // The path starts with a name, a folder and a kind that differ from the ones passed in, so
        // a field that setFullPath leaves alone shows up. That is how "kept" survives in the cases
        // that yield no name. For "/a/b/" the trailing separator goes first, then the split at the
        // last remaining one gives "/a/" and "b".
        FPath path(u"kept", u"/old/", FPath::kPackage);
        path.setFullPath(c.text, FPath::kFile);
        EXPECT_EQ(c.folder, utf16Of(path.getFolder())) << std::u16string(c.text).size();
        EXPECT_EQ(c.name, utf16Of(path.getName()));
        EXPECT_EQ(c.kind, path.getKind());
    }
}

TEST(FPath, AFreshPathFromATextWithoutSeparatorGivesTheTextBack) {
    // With no separator the whole text goes into the folder and the name stays empty. The join is
    // folder plus name, "notes" plus "", so the full text still comes back unchanged.
    FPath path(u"notes", FPath::kFile);
    EXPECT_EQ(u"", utf16Of(path.getName()));
    EXPECT_EQ(u"notes", fullPathOf(path));
}

TEST(FPath, JoinsWithoutInsertingASeparatorAndSetFolderAddsOneWhenMissing) {
    FPath path(u"b", u"a", FPath::kFile);
    EXPECT_EQ(u"ab", fullPathOf(path)) << "the folder carries its own separator";
    path.setFolder(u"/x");
    EXPECT_EQ(u"/x/b", fullPathOf(path));
    path.setFolder(u"/y/");
    EXPECT_EQ(u"/y/", utf16Of(path.getFolder()));
    // An empty folder stays empty. Adding the missing separator here too would turn it into the
    // root "/".
    path.setFolder(u"");
    EXPECT_EQ(u"", utf16Of(path.getFolder()));
}

TEST(FPath, AscendsLevelByLevelToTheRootAndNoFurther) {
    FPath path(u"/a/b/c.txt", FPath::kFile);
    // Each ascend drops the current name and turns the last folder level into the new one. "/a/b/"
    // with "c.txt" becomes "/a/" with "b", then "/" with "a", then "/" with an empty name. That
    // last state is the root, and a fourth ascend answers false.
    const char16* steps[][2] = {{u"/a/", u"b"}, {u"/", u"a"}, {u"/", u""}};
    for (auto& step : steps) {
        ASSERT_TRUE(path.ascend());
        EXPECT_EQ(step[0], utf16Of(path.getFolder()));
        EXPECT_EQ(step[1], utf16Of(path.getName()));
        EXPECT_TRUE(path.isFolder());
    }
    EXPECT_TRUE(path.isRoot());
    EXPECT_FALSE(path.ascend());
}

TEST(FPath, AscendFailsWithoutAFolderAboveAndKeepsTheSeparatorsRemoved) {
    FPath empty;
    EXPECT_FALSE(empty.ascend());
    // The trailing separators are stripped before the search for a level above, so "a//" is
    // already "a" when the ascend finds no separator and gives up. A false result therefore does
    // not mean an unchanged path: the name is intact, the folder is not.
    FPath relative(u"b", u"a//", FPath::kFile);
    EXPECT_FALSE(relative.ascend());
    EXPECT_EQ(u"a", utf16Of(relative.getFolder()));
    EXPECT_EQ(u"b", utf16Of(relative.getName()));
}

TEST(FPath, DescendMovesTheNameIntoTheFolder) {
    FPath empty;
    // Even with no name to move and none to take on, descending closes the folder with a
    // separator, so an empty path ends up at "/".
    empty.descend(u"", FPath::kFolder);
    EXPECT_EQ(u"/", utf16Of(empty.getFolder()));

    // The folder lacks its separator on purpose. Descending has to add one after "/a" and another
    // after the moved name "b", giving "/a/b/" before "c.txt" becomes the name. The kind passed in
    // belongs to the new name, so the path changes from folder to file.
    FPath path(u"b", u"/a", FPath::kFolder);
    path.descend(u"c.txt", FPath::kFile);
    EXPECT_EQ(u"/a/b/c.txt", fullPathOf(path));
    EXPECT_TRUE(path.isFile());

    // Descending to the path's own name.
    FPath same(u"d", u"/", FPath::kFolder);
    // The argument comes from the name that descend moves into the folder and then replaces. Its
    // text must still be "d" when the new name is set, or the result would not be "/d/d".
    same.descend(same.getName(), FPath::kFolder);
    EXPECT_EQ(u"/d/d", fullPathOf(same));
}

TEST(FPath, AbsoluteWhenTheFolderIsEmptyOrBeginsWithTheSeparator) {
    EXPECT_TRUE(FPath(u"x", u"", FPath::kFile).isAbsolute());
    EXPECT_TRUE(FPath(u"x", u"/a/", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FPath(u"x", u"a/", FPath::kFile).isAbsolute());
}

// Extensions

TEST(FPath, ExtensionRules) {
    struct Case {
        const char16* name;
        const char* dosType;  // of the stored type; null: undefined type
        const char* unixType;
        // A dot at the start of the name, as in ".profile", begins no extension, and neither does
        // one followed by text with a space, as in "a.b c". With several dots the last one counts,
        // so "x.tar.gz" gives "gz".
        const char16* strict;  // getExtension; null: none
        const char16* baseStrict;
        // The non-strict form ignores the stored type. For "a.txt" stored as "bmp" the strict form
        // does not accept "txt" and keeps the whole name, while the non-strict form still cuts it
        // to "a".
        const char16* baseNonStrict;
    } cases[] = {
        {u"a.txt", nullptr, nullptr, u"txt", u"a", u"a"},
        {u".profile", nullptr, nullptr, nullptr, u".profile", u".profile"},
        {u"a.b c", nullptr, nullptr, nullptr, u"a.b c", u"a.b c"},
        {u"x.tar.gz", nullptr, nullptr, u"gz", u"x.tar", u"x.tar"},
        {u"plain", nullptr, nullptr, nullptr, u"plain", u"plain"},
        // A defined type lets only its own extensions count (in any case).
        {u"a.txt", "bmp", "bmp", nullptr, u"a.txt", u"a"},
        {u"A.BMP", "bmp", nullptr, u"BMP", u"A", u"A"},
        {u"a.tiff", "tif", "tiff", u"tiff", u"a", u"a"},
    };
    for (const Case& c : cases) {
        FPath path = c.dosType ? typedPath(c.name, c.dosType, c.unixType)
                               : FPath(c.name, u"/f/", FPath::kFile);
        // The marker text proves that getExtension leaves its output alone when it answers false,
        // so a caller must look at the result and not at the string.
        FString extension(u"untouched");
        EXPECT_EQ(c.strict != nullptr, path.getExtension(extension)) << FString(c.name).chars8();
        EXPECT_EQ(c.strict ? c.strict : u"untouched", utf16Of(extension));
        FString base;
        // The result is true for names without an extension as well; the base is then the whole
        // name.
        EXPECT_TRUE(path.getNameWithoutExtension(base, true));
        EXPECT_EQ(c.baseStrict, utf16Of(base));
        path.getNameWithoutExtension(base, false);
        EXPECT_EQ(c.baseNonStrict, utf16Of(base));
    }
}

// File types

TEST(FPath, GetFileTypeDetectsFromTheExtensionOnlyWhenUndefined) {
    FPath noExtension(u"README", u"/", FPath::kFile);
    EXPECT_EQ(u"???", utf16Of(noExtension.getFileType().getExtension()));
    EXPECT_EQ(u"???", utf16Of(noExtension.getStoredFileType().getUnixType())) << "stored";

    // The detected extension is put into lower case, "JPG" becoming "jpg", and fills both the DOS
    // and the Unix type. The Mac type stays 0.
    FPath upper(u"Photo.JPG", u"/", FPath::kFile);
    const FFileType& detected = upper.getFileType();
    EXPECT_EQ(u"jpg", utf16Of(detected.getExtension()));
    EXPECT_EQ(u"jpg", utf16Of(detected.getUnixType()));
    EXPECT_EQ(0u, detected.getMacType());

    FPath known = typedPath(u"a.txt", "bmp");
    EXPECT_EQ(u"bmp", utf16Of(known.getFileType().getExtension())) << "a defined type stays";
}

TEST(FPath, AFolderTypeGetsOnlyTheNameDirectory) {
    FPath folder(u"docs", u"/", FPath::kFolder);
    const FFileType& type = folder.getFileType();
    EXPECT_EQ(u"Directory", utf16Of(type.getName()));
    // The name alone does not make a type defined, so a folder can answer "Directory" and still
    // count as having no type.
    EXPECT_FALSE(type.isDefined());

    FPath named(u"docs", u"/", FPath::kFolder);
    // This type has a name but no Mac type or extension. The name is enough to keep "Directory"
    // from replacing it.
    FFileType own("Mine", nullptr);
    named.setFileType(own);
    EXPECT_EQ(u"Mine", utf16Of(named.getFileType().getName()));
}

TEST(FPath, TheBaseClassNeitherNumbersNorAppendsExtensions) {
    FPath path = typedPath(u"a", "txt");
    EXPECT_FALSE(path.makeUnique());
    path.applyFileTypeExtension(true);
    EXPECT_EQ(u"a", utf16Of(path.getName()));
}

// Comparing

TEST(FPath, ComparesFoldersThenNamesCaseSensitively) {
    struct Case {
        const char16* folderA;
        const char16* nameA;
        const char16* folderB;
        const char16* nameB;
        int32 expected;
    } cases[] = {
        {u"/a/", u"x", u"/a/", u"x", 0},
        {u"/a/", u"a", u"/a/", u"b", -1},
        {u"/a/", u"B", u"/a/", u"a", -1},  // upper case sorts first
        {u"/b/", u"a", u"/a/", u"z", 1},
        {u"", u"z", u"/", u"a", -1},  // an empty folder sorts first
        {u"/a/", u"", u"/a/", u"a", -1},
    };
    for (const Case& c : cases) {
        FPath a(c.nameA, c.folderA, FPath::kFile);
        // The two sides get different kinds so that the case with equal texts also proves that the
        // kind takes no part. The folders decide first; names matter only when the folders are
        // equal, which is why "/b/" with "a" sorts after "/a/" with "z".
        FPath b(c.nameB, c.folderB, FPath::kFolder);
        EXPECT_EQ(c.expected, a.compare(&b));
        EXPECT_EQ(-c.expected, b.compare(&a));
        EXPECT_EQ(c.expected == 0, a.isEqual(&b)) << "equality ignores the kind";
    }
    FPath path(u"x", u"/", FPath::kFile);
    CmObject other;
    // Null and an object of another class both answer -1, never 0, so neither can pass for an
    // equal path.
    EXPECT_EQ(-1, path.compare(nullptr));
    EXPECT_EQ(-1, path.compare(&other));
    EXPECT_FALSE(path.isEqual(&other));
}

TEST(FPath, HashesFolderAndNameAsOneText) {
    FPath path(u"name.txt", u"/some/folder/", FPath::kFile);
    // The hash must run on from the folder into the name without a break, giving the same value as
    // the joined text. Hashing the two parts separately and combining them would fail here.
    for (uint32 size : {1u, 7u, 1024u, 65521u})
        EXPECT_EQ(ConstString::hashText16(u"/some/folder/name.txt", size), path.hash(size));
    EXPECT_EQ(0u, path.hash(0));
    // A character from 0x8000 counts negative.
    FPath high(u"\u9000", u"", FPath::kFile);
    EXPECT_EQ(ConstString::hashText16(u"\u9000", 1000), high.hash(1000));
}

TEST(FPath, IsInsideIsAPlainPrefixTestAgainstAFolder) {
    struct Case {
        const char16* path;
        const char16* folder;
        int16 folderKind;
        bool inside;
    } cases[] = {
        {u"/a/b/c", u"/a/b", FPath::kFolder, true},
        {u"/a/bc", u"/a/b", FPath::kFolder, true},  // no separator check
        {u"/a/b", u"/a/b", FPath::kFolder, true},
        {u"/a/b/c", u"/a/b", FPath::kFile, false},
        {u"/a", u"/a/b", FPath::kFolder, false},
        {u"/A/b/c", u"/a/b", FPath::kFolder, false},  // case counts in FPath
    };
    for (const Case& c : cases) {
        FPath path(c.path, FPath::kFile);
        FPath folder(c.folder, c.folderKind);
        EXPECT_EQ(c.inside, path.isInside(folder)) << FString(c.path).chars8();
    }
    FPath anything(u"/a", FPath::kFile);
    FPath empty;
    // The kind is set to folder so that the refusal comes from the empty text. An empty text is a
    // prefix of any other, so a bare prefix test would put "/a" inside it.
    empty.setKind(FPath::kFolder);
    EXPECT_FALSE(anything.isInside(empty));
}

// Construction and copies

TEST(FPath, TheParentsNameJoinsTheFolderOnlyWhenTheParentIsAFolder) {
    // A folder as parent contributes its own name: "/a/" and "b" become the folder "/a/b/". A file
    // as parent contributes only its folder, so the new path ends up beside "b.txt" in "/a/".
    FPath folder(u"b", u"/a/", FPath::kFolder);
    FPath inFolder(u"c", folder, FPath::kFile);
    EXPECT_EQ(u"/a/b/c", fullPathOf(inFolder));
    FPath file(u"b.txt", u"/a/", FPath::kFile);
    FPath besideFile(u"c", file, FPath::kFolder);
    EXPECT_EQ(u"/a/c", fullPathOf(besideFile));
    EXPECT_TRUE(besideFile.isFolder());
}

TEST(FPath, CopiesAndAssignmentsTakeAllFiveFields) {
    FPath source = typedPath(u"a.txt", "txt");
    source.setFlags(FPath::kInvisible);
    source.setKind(FPath::kPackage);
    FPath copy(source);
    FPath assigned;
    assigned = source;
    for (const FPath* path : {&copy, &assigned}) {
        EXPECT_EQ(u"/f/a.txt", fullPathOf(*path));
        EXPECT_FALSE(path->isVisible());
        EXPECT_TRUE(path->isPackage());
        EXPECT_EQ(u"txt", utf16Of(path->getStoredFileType().getExtension()));
        // The reference count is not among the copied fields; each new object starts with a count
        // of its own.
        EXPECT_EQ(1, path->getReferenceCount());
    }
    CmObject* clone = source.clone();
    ASSERT_TRUE(clone->isOfClass("FPath", false));
    EXPECT_TRUE(source.isEqual(clone));
    clone->dropReference();
}

TEST(FPath, IsMadeByNameAndIsNotStored) {
    FObject* made = ClassFactory::instance()->createByName("FPath");
    ASSERT_NE(nullptr, made);
    // This check has to come before the static_cast below, which does no test of its own at run
    // time.
    ASSERT_TRUE(made->isOfClass("CmObject", true));
    FPath* path = static_cast<FPath*>(made);
    EXPECT_TRUE(path->isFile());
    EXPECT_EQ(u"", fullPathOf(*path));

    KestrovanTest::ArchiveRoundTrip roundTrip;
    EXPECT_FALSE(roundTrip.save(*path));
    EXPECT_FALSE(roundTrip.load(*path));
    made->dropReference();
}

// The component interfaces

TEST(FPathInterface, AnswersBothPathInterfacesWithAReference) {
    FPath path(u"a", u"/", FPath::kFile);
    IPath* face = queryInterface<IPath>(static_cast<IPath2*>(&path));
    ASSERT_NE(nullptr, face);
    IPath2* face2 = queryInterface<IPath2>(face);
    ASSERT_NE(nullptr, face2);
    // One reference is the path's own and each of the two queries added one. The calls below must
    // balance exactly: unknownToObject raises the count to 4, and three drops bring it back to the
    // starting 1.
    EXPECT_EQ(3, path.getReferenceCount());
    EXPECT_EQ(&path, FObject::unknownToObject(face2)) << "and the object behind it";
    path.dropReference();  // the reference unknownToObject added
    face2->dropReference();
    face->dropReference();
    EXPECT_EQ(1, path.getReferenceCount());
}

TEST(FPathInterface, MapsKindsBothWays) {
    FPath path;
    IPath2* face = &path;
    struct Case {
        // Kinds cross the interface as plain numbers. 0 to 3 come back as given, and a number
        // outside that range, such as 7 or -1, is accepted with an ok result but turns into 0.
        int32 given;
        int32 answered;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(kResultOk, face->setPathText(u"/a/b", c.given));
        // Starts at a value that is no expected answer, so a getKind that wrote nothing would be
        // noticed.
        int32 kind = -5;
        EXPECT_EQ(kResultOk, face->getKind(&kind));
        EXPECT_EQ(c.answered, kind);
        EXPECT_EQ(kResultOk, face->descendTo(u"c", c.given));
        face->getKind(&kind);
        EXPECT_EQ(c.answered, kind);
    }
}

TEST(FPathInterface, CopiesTextsOutAndRefusesWhatDoesNotFitTheBuffer) {
    FPath path(u"/a/b.txt", FPath::kFile);
    IPath2* face = &path;
    char16 buffer[IPath::kPathBufferSize];
    EXPECT_EQ(kResultOk, face->getPathText(buffer));
    EXPECT_EQ(u"/a/b.txt", std::u16string(buffer));
    face->getFolderText(buffer);
    EXPECT_EQ(u"/a/", std::u16string(buffer));
    face->getNameText(buffer);
    EXPECT_EQ(u"b.txt", std::u16string(buffer));
    face->getNameWithoutExtensionText(buffer);
    EXPECT_EQ(u"b", std::u16string(buffer));
    face->setNameText(u"c");
    EXPECT_EQ(u"/a/c", fullPathOf(path));

    // The name takes 1021 characters and the folder "/a/" adds 3. The full text of 1024 fills the
    // buffer with no room for the terminating zero, so it is refused and the buffer is emptied
    // instead of receiving a cut text.
    std::u16string longName(IPath::kPathBufferSize - 3, u'n');
    path.setName(longName.c_str());
    EXPECT_EQ(kResultOk, face->getNameText(buffer)) << "1021 characters fit";
    EXPECT_EQ(kResultFalse, face->getPathText(buffer)) << "1024 characters do not";
    EXPECT_EQ(u"", std::u16string(buffer));
    EXPECT_EQ(kInvalidArgument, face->getPathText(nullptr));
}

TEST(FPathInterface, AnswersExtensionsBelow32CharactersOnly) {
    FPath path;
    IPath2* face = &path;
    char16 buffer[IPath::kPathBufferSize] = u"untouched";
    // 31 characters and a terminator make 32, the largest extension that is answered. One more is
    // refused, although the buffer here is far larger than that.
    std::u16string name = u"a." + std::u16string(31, u'e');
    path.setName(name.c_str());
    EXPECT_EQ(kResultOk, face->getExtensionText(buffer));
    EXPECT_EQ(std::u16string(31, u'e'), std::u16string(buffer));
    path.setName((name + u"e").c_str());
    // The successful call overwrote the marker, so it is put back, terminator included. Unlike
    // getPathText, a refused getExtensionText leaves the buffer as it was.
    std::memcpy(buffer, u"untouched", sizeof(u"untouched"));
    EXPECT_EQ(kResultFalse, face->getExtensionText(buffer));
    path.setName(u"none");
    EXPECT_EQ(kResultFalse, face->getExtensionText(buffer));
    EXPECT_EQ(u"untouched", std::u16string(buffer));
}

TEST(FPathInterface, AscendAndMakeUniqueAnswerOkAlsoWhenNothingHappens) {
    FPath root(u"/", FPath::kFolder);
    IPath2* face = &root;
    // At the root the class's own ascend answers false, yet the interface reports ok. A caller
    // that climbs in a loop cannot use this result to detect the top.
    EXPECT_EQ(kResultOk, face->ascendLevel());
    EXPECT_EQ(kResultOk, face->makeUniqueName());
    EXPECT_EQ(kResultOk, face->applyExtension(true));
}

TEST(FPathInterface, FileTypeRecordsAreCutToTheirFieldsAndReadWithinThem) {
    FPath path(u"/a.bin", FPath::kFile);
    path.setFileType(FFileType("A very long type name that goes on beyond sixty-three characters!",
                               "ABCD", "longextension"));
    FileTypeInfo info;
    // Filling the record with a nonzero byte exposes a missing terminator, since the string checks
    // below would then read on past the copied text.
    std::memset(&info, 0x55, sizeof(info));
    IPath2* face = &path;
    ASSERT_EQ(kResultOk, face->getFileTypeInfo(&info));
    // The four characters are packed with the first in the highest byte: "ABCD" gives 0x41, 0x42,
    // 0x43, 0x44. The texts are cut to leave room for a terminator, so the extension keeps 7
    // characters and the name 63.
    EXPECT_EQ(0x41424344u, info.macType);
    EXPECT_STREQ("longext", info.extension);
    EXPECT_EQ(63u, std::strlen(info.name));

    // A record from another component whose text fields lack terminators.
    FileTypeInfo incoming;
    incoming.macType = 0x54455854;
    // Both fields are filled to the last byte, so the reader has to stop at the field size: 8
    // characters for the extension and 64 for the name. Going by a terminator alone would run past
    // the field.
    std::memset(incoming.extension, 'X', sizeof(incoming.extension));
    std::memset(incoming.name, 'N', sizeof(incoming.name));
    ASSERT_EQ(kResultOk, face->setFileTypeInfo(&incoming));
    const FFileType& type = path.getStoredFileType();
    EXPECT_EQ(0x54455854u, type.getMacType());
    EXPECT_EQ(u"xxxxxxxx", utf16Of(type.getExtension())) << "lower case, within the field";
    EXPECT_EQ(std::u16string(64, u'N'), utf16Of(type.getName()));
    // The record carries a single extension, which becomes the DOS type; the Unix type is left
    // empty.
    EXPECT_EQ(u"", utf16Of(type.getUnixType()));
}

TEST(FPathInterface, FolderTypesCrossAsDirectory) {
    FPath folder(u"/docs", FPath::kFolder);
    FileTypeInfo info;
    IPath2* face = &folder;
    face->getFileTypeInfo(&info);
    EXPECT_STREQ("Directory", info.name);
    EXPECT_STREQ("", info.extension);
}

TEST(FPathInterface, BuildsAPathFromAnotherComponentsPathAndClones) {
    FPath source(u"/a/b.dat", FPath::kPackage);
    source.setFileType(FFileType("Data", "DATA", "dat"));
    // The cast selects the constructor that takes an interface instead of the copy constructor.
    // Text, kind and type then have to arrive through the interface, and the type's texts are
    // short enough to pass through the record uncut.
    FPath copy(static_cast<IPath*>(&source));
    EXPECT_EQ(u"/a/b.dat", fullPathOf(copy));
    EXPECT_TRUE(copy.isPackage());
    EXPECT_EQ(u"dat", utf16Of(copy.getStoredFileType().getExtension()));
    EXPECT_EQ(u"Data", utf16Of(copy.getStoredFileType().getName()));
    EXPECT_EQ(0x44415441u, copy.getStoredFileType().getMacType());

    IPath* cloned = nullptr;
    ASSERT_EQ(kResultOk, static_cast<IPath2&>(source).clonePath(&cloned));
    ASSERT_NE(nullptr, cloned);
    char16 buffer[IPath::kPathBufferSize];
    cloned->getPathText(buffer);
    EXPECT_EQ(u"/a/b.dat", std::u16string(buffer));
    // dropReference answers the remaining count. At 0 the clone is gone, so the pointer must not
    // be used after this line.
    EXPECT_EQ(0, cloned->dropReference()) << "the caller holds the only reference";
}
