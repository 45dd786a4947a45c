// The firmware file in its three forms, read from files the tests write.
#include "devices/ppulsarbrickfirmware.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/classfactory.h"
#include "containers/fmemorystream.h"
#include "storage/fnpath.h"
#include "support/firmwarefiles.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::FirmwareBytes;
using KestrovanTest::FirmwareFile;

namespace {

constexpr uint32 kOpen = PPulsarbrickFirmware::kOpen;
constexpr uint32 kValid = PPulsarbrickFirmware::kValid;
constexpr uint32 kSoftware = PPulsarbrickFirmware::kSoftwarePresent;
constexpr uint32 kHardware = PPulsarbrickFirmware::kHardwarePresent;

// Copies the bytes, so the result can be used after the firmware is released. A refused part gives
// an empty vector, which is why comparing with a non-empty image also proves that the part is
// there.
FirmwareBytes partOf(const PPulsarbrickFirmware& firmware, int32 part) {
    const uint8* data = nullptr;
    int32 size = 0;
    if (!firmware.getPartData(part, &data, &size))
        return {};
    return FirmwareBytes(data, data + size);
}

class PPulsarbrickFirmwareFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test body be skipped, so no test goes on without a folder
    // to write to.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Writes the bytes under the name and loads them; the caller releases
    // the object.
    PPulsarbrickFirmware* load(const std::string& name, const FirmwareBytes& bytes) {
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and this method
        // returns a pointer. After a failed write the load still runs and the caller's own checks
        // fail too.
        EXPECT_TRUE(FirmwareFile().raw(bytes).write(folder / name));
        return open(name);
    }
    PPulsarbrickFirmware* load(const std::string& name, const FirmwareFile& file) {
        return load(name, file.bytes());
    }
    PPulsarbrickFirmware* open(const std::string& name) {
        FNPath path((folder / name).c_str(), FPath::kFile);
        return new PPulsarbrickFirmware(&path);
    }
    // The flags the file's load leaves.
    uint32 flagsOf(const std::string& name, const FirmwareFile& file) {
        PPulsarbrickFirmware* firmware = load(name, file);
        uint32 flags = firmware->getFlags();
        firmware->dropReference();
        return flags;
    }

    KestrovanTest::TemporaryFolder folder;
    // The two images differ in length and pattern, so a swap of software and hardware shows up in
    // a comparison. The lengths 300 and 77 also enter the byte counts of the test that cuts the
    // file.
    FirmwareBytes softwareImage = FirmwareFile::pattern(300, 1);
    FirmwareBytes hardwareImage = FirmwareFile::pattern(77, 2);
};

TEST_F(PPulsarbrickFirmwareFile, ChunkFileGivesImagesVersionsNameAndDate) {
    ASSERT_TRUE(FirmwareFile::complete(softwareImage, hardwareImage).write(folder / "pb.chf"));
    // 5 March 2024 at noon, local time.
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are March 2024. The -1 below lets
    // mktime find out whether daylight saving applies, and at noon an hour's shift cannot move the
    // day.
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    // The first entry is the access time, the second the modification time. They are set after the
    // write, which would otherwise replace the modification time with the present.
    timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "pb.chf").c_str(), times, 0), 0);

    PPulsarbrickFirmware* firmware = open("pb.chf");
    EXPECT_EQ(firmware->getFlags(), kOpen | kValid | kSoftware | kHardware);
    EXPECT_EQ(partOf(*firmware, PPulsarbrickFirmware::kSoftwarePart), softwareImage);
    EXPECT_EQ(partOf(*firmware, PPulsarbrickFirmware::kHardwarePart), hardwareImage);
    // The name is that of the file alone, without the folder in front of it.
    EXPECT_STREQ(firmware->getName().chars8(), "pb.chf");

    // complete(): hardware 3.1 of 14/6/5, second 9.9 of 1/1/1, software 2.7
    // of 31/12/27.
    const PPulsarbrickVersion& hardware =
        firmware->getVersion(PPulsarbrickFirmware::kHardwareRecord);
    EXPECT_EQ(hardware.major, 3);
    EXPECT_EQ(hardware.minor, 1);
    EXPECT_EQ(hardware.getDay(), 14);
    EXPECT_EQ(hardware.getMonth(), 6);
    EXPECT_EQ(hardware.getYear(), 5);
    // The day sits from bit 11 up, the month in bits 7 to 10 and the year in the low 7 bits: 14 *
    // 2048 + 6 * 128 + 5 = 29445.
    EXPECT_EQ(hardware.date, (14 << 11) | (6 << 7) | 5);
    EXPECT_EQ(firmware->getVersion(PPulsarbrickFirmware::kSecondRecord).major, 9);
    const PPulsarbrickVersion& software =
        firmware->getVersion(PPulsarbrickFirmware::kSoftwareRecord);
    EXPECT_EQ(software.date, (31 << 11) | (12 << 7) | 27);
    // The file holds records for hardware, second and software. Asking for number 3 still gives a
    // version to look at, one that counts as absent.
    EXPECT_FALSE(firmware->getVersion(3).isPresent());

    int32 day = 0, month = 0, year = 0;
    ASSERT_TRUE(firmware->getFileDate(&day, &month, &year));
    EXPECT_EQ(day, 5);
    EXPECT_EQ(month, 3);
    // The file date carries the full year, while a version's year is the small number stored in
    // the file, such as 5 above.
    EXPECT_EQ(year, 2024);
    firmware->dropReference();
}

TEST_F(PPulsarbrickFirmwareFile, RevisionWithoutImagesHasNothingToSendAndIsNotValid) {
    FirmwareFile file;
    // The revision is complete, so the missing images alone are what leaves the file without
    // flags.
    file.container().revision({1, 2, 3, 4, 5}, {}, {});
    PPulsarbrickFirmware* firmware = load("empty.chf", file);
    EXPECT_EQ(firmware->getFlags(), 0u);
    const uint8* data = nullptr;
    EXPECT_FALSE(firmware->getPartData(0, &data, nullptr));
    EXPECT_FALSE(firmware->getPartData(1, &data, nullptr));
    // A refused request leaves the caller's pointer as it was.
    EXPECT_EQ(data, nullptr);
    firmware->dropReference();
}

TEST_F(PPulsarbrickFirmwareFile, RevisionMustBeTwelveBytes) {
    FirmwareBytes eleven(11, 1), thirteen(13, 1);
    FirmwareFile shortRevision, longRevision, noRevision, cut;
    // A good software image follows the revision, so the wrong length of 11 bytes, or 13 in the
    // next file, is the one thing that can make the load fail.
    shortRevision.container().chunk("REVI", eleven).software(softwareImage);
    longRevision.container().chunk("REVI", thirteen).software(softwareImage);
    noRevision.container().software(softwareImage).hardware(hardwareImage);
    // Size 12, but the file ends after 8 of its bytes.
    cut.container().chunk("REVI", 12, FirmwareBytes(8, 1));
    EXPECT_EQ(flagsOf("a.chf", shortRevision), 0u);
    EXPECT_EQ(flagsOf("b.chf", longRevision), 0u);
    EXPECT_EQ(flagsOf("c.chf", noRevision), 0u);
    EXPECT_EQ(flagsOf("d.chf", cut), 0u);
}

TEST_F(PPulsarbrickFirmwareFile, AnImageThatFailsItsChecksumMakesTheFileInvalid) {
    // Bytes whose sum is 0 modulo 2^32 need no checksum chunk.
    FirmwareBytes zeros(40, 0);
    FirmwareBytes eight(8, 0);
    struct Case {
        const char* what;
        FirmwareFile file;
        uint32 flags;
    };
    // The cases keep copies of the file, because one builder is used for all of them and is set
    // back to an empty one before the next case: its calls add chunks to what is already there.
    std::vector<Case> cases;
    FirmwareFile file;
    file.revision({}, {}, {}).software(zeros, FirmwareFile::kNoSum);
    cases.push_back({"zero sum, no checksum", file, kOpen | kValid | kSoftware});
    file = FirmwareFile();
    // With no checksum chunk the expected sum is 0. The zeros of the case before meet that, this
    // image does not.
    file.revision({}, {}, {}).software(softwareImage, FirmwareFile::kNoSum);
    cases.push_back({"no checksum", file, 0});
    file = FirmwareFile();
    // Eight zero bytes in place of a checksum: the zero image passes against them, the patterned
    // image of the next case fails.
    file.revision({}, {}, {}).chunk("SWDT", zeros).chunk("SWCS", eight);
    cases.push_back({"8-byte checksum counts as 0", file, kOpen | kValid | kSoftware});
    file = FirmwareFile();
    file.revision({}, {}, {}).chunk("SWDT", softwareImage).chunk("SWCS", eight);
    cases.push_back({"8-byte checksum, nonzero sum", file, 0});
    file = FirmwareFile();
    // One damaged image takes away the flags of the good one beside it too, so a file is accepted
    // whole or not at all. The next case swaps the roles.
    file.revision({}, {}, {})
        .software(softwareImage, FirmwareFile::kWrongSum)
        .hardware(hardwareImage);
    cases.push_back({"software damaged", file, 0});
    file = FirmwareFile();
    file.revision({}, {}, {})
        .software(softwareImage)
        .hardware(hardwareImage, FirmwareFile::kWrongSum);
    cases.push_back({"hardware damaged", file, 0});
    file = FirmwareFile();
    // An image chunk of size 0 counts as no image. Alone it leaves nothing to send, so the file is
    // refused; beside a good hardware image, in the case below, it does no harm and just its flag
    // is missing.
    file.revision({}, {}, {}).chunk("SWDT", FirmwareBytes());
    cases.push_back({"empty image alone", file, 0});
    file = FirmwareFile();
    file.revision({}, {}, {}).chunk("SWDT", FirmwareBytes()).hardware(hardwareImage);
    cases.push_back({"empty image beside a good one", file, kOpen | kValid | kHardware});
    // The index gives the files of the cases different names, and the case's text is printed when
    // its flags differ.
    for (size_t i = 0; i < cases.size(); i++)
        EXPECT_EQ(flagsOf("sum" + std::to_string(i) + ".chf", cases[i].file), cases[i].flags)
            << cases[i].what;
}

TEST_F(PPulsarbrickFirmwareFile, ChunksAreFoundInAnyOrderInsideAndOutsideContainers) {
    FirmwareFile reversed;
    // The revision comes last and two container headers stand between the chunks. The unknown
    // chunk has an odd length, so the walk must step over exactly 8 + 5 = 13 bytes to find the
    // revision.
    reversed.hardware(hardwareImage)
        .container()
        .software(softwareImage)
        .container()
        .chunk("JUNK", FirmwareBytes(5, 9));
    reversed.revision({7, 0, 1, 1, 1}, {}, {});
    PPulsarbrickFirmware* firmware = load("any.chf", reversed);
    EXPECT_EQ(firmware->getFlags(), kOpen | kValid | kSoftware | kHardware);
    EXPECT_EQ(partOf(*firmware, 0), softwareImage);
    EXPECT_EQ(partOf(*firmware, 1), hardwareImage);
    EXPECT_EQ(firmware->getVersion(0).major, 7);
    firmware->dropReference();

    // The first match wins: a damaged first image hides a good second one,
    // and the file is not valid.
    FirmwareFile twice;
    // The first software chunk carries other bytes than the second and a wrong sum. If the search
    // went on to the second one, the file would load as valid.
    twice.revision({}, {}, {})
        .software(hardwareImage, FirmwareFile::kWrongSum)
        .software(softwareImage);
    EXPECT_EQ(flagsOf("twice.chf", twice), 0u);
}

TEST_F(PPulsarbrickFirmwareFile, HugeChunkSizesEndTheWalk) {
    // 8 + 0xFFFFFFF8 wraps to 0 in 32 bits: the walk would stand still.
    FirmwareFile wrapping;
    wrapping.chunk("JUNK", 0xFFFFFFF8u, {}).revision({1, 1, 1, 1, 1}, {}, {});
    // Getting as far as this check already shows that the walk came to an end.
    EXPECT_EQ(flagsOf("wrap.chf", wrapping), 0u);

    // Image sizes far beyond the file allocate nothing and make the file
    // invalid, even beside a good image.
    FirmwareFile oversized;
    // The 16 bytes that follow are zeros and would pass without a checksum chunk, so the claimed
    // size is what refuses the image. 0x7FFFFFFF is the largest positive int32.
    oversized.revision({}, {}, {})
        .hardware(hardwareImage)
        .chunk("SWDT", 0x7FFFFFFFu, FirmwareBytes(16, 0));
    EXPECT_EQ(flagsOf("big.chf", oversized), 0u);
    FirmwareFile negative;
    // 0xFFFFFFFF is -1 when taken as a signed 32-bit size, so a plain check for "not larger than
    // the file" would let it through.
    negative.revision({}, {}, {})
        .software(softwareImage)
        .chunk("HWDT", 0xFFFFFFFFu, FirmwareBytes(16, 0));
    EXPECT_EQ(flagsOf("neg.chf", negative), 0u);
}

TEST_F(PPulsarbrickFirmwareFile, AChunkFileCutInsideAnImageIsInvalid) {
    FirmwareFile file = FirmwareFile::complete(softwareImage, hardwareImage);
    size_t whole = file.bytes().size();
    // Container 12, revision 8 + 12, software 8 + 300, its sum 8 + 4,
    // hardware 8 + 77, its sum 8 + 4.
    ASSERT_EQ(whole, 12u + 20 + 308 + 12 + 85 + 12);
    // A cut inside a chunk refuses the file, even when an earlier image is whole. A cut at 352
    // falls between chunks and leaves a shorter but complete file with the software alone. Three
    // bytes do not even hold the 8-byte header of a chunk.
    struct Case {
        size_t size;
        uint32 flags;
    } cases[] = {
        {whole - 1, 0},                                    // hardware checksum cut
        {whole - 12 - 10, 0},                              // hardware image cut
        {12 + 20 + 308 + 12, kOpen | kValid | kSoftware},  // ends before the hardware
        {12 + 20 + 100, 0},                                // software image cut
        {12 + 20, 0},                                      // ends after the revision
        {12 + 15, 0},                                      // revision cut
        {3, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since truncate shortens the file it is called on.
        FirmwareFile cut = file;
        cut.truncate(c.size);
        EXPECT_EQ(flagsOf("cut.chf", cut), c.flags) << c.size << " bytes";
    }
}

TEST_F(PPulsarbrickFirmwareFile, RawSoftwareImageCarriesItsVersion) {
    // The last two arguments are the packed date: 0x75 holds the year 7 in its high half and the
    // month 5 in its low half, and 0x31 is the day 31 written in decimal digits.
    FirmwareBytes image = FirmwareFile::softwareImage(192, 4, 2, 0x75, 0x31);
    PPulsarbrickFirmware* firmware = load("soft.bin", image);
    EXPECT_EQ(firmware->getFlags(), kOpen | kValid | kSoftware);
    // The version is read from within the image and not cut out of it: the part is the file byte
    // for byte.
    EXPECT_EQ(partOf(*firmware, 0), image);
    const PPulsarbrickVersion& version =
        firmware->getVersion(PPulsarbrickFirmware::kSoftwareRecord);
    EXPECT_EQ(version.major, 4);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(version.getYear(), 7);
    EXPECT_EQ(version.getMonth(), 5);
    EXPECT_EQ(version.getDay(), 31);
    EXPECT_FALSE(firmware->getVersion(PPulsarbrickFirmware::kHardwareRecord).isPresent());
    firmware->dropReference();

    // The same image with 191 bytes instead of 192 is refused.
    image.pop_back();
    EXPECT_EQ(flagsOf("short.bin", FirmwareFile().raw(image)), 0u);
}

TEST_F(PPulsarbrickFirmwareFile, RawHardwareImageHasNoVersion) {
    // The whole file is the image. It has no checksum to compare, so any pattern will do, and no
    // record to take a version from.
    PPulsarbrickFirmware* firmware = load("hard.rbf", hardwareImage);
    EXPECT_EQ(firmware->getFlags(), kOpen | kValid | kHardware);
    EXPECT_EQ(partOf(*firmware, 1), hardwareImage);
    EXPECT_FALSE(firmware->getPartData(0, nullptr, nullptr));
    for (int32 record = 0; record < PPulsarbrickFirmware::kRecordCount; record++)
        EXPECT_FALSE(firmware->getVersion(record).isPresent());
    firmware->dropReference();

    // An empty file has no image to send and so ends without flags, not as a valid image of size
    // 0.
    EXPECT_EQ(flagsOf("empty.rbf", FirmwareFile()), 0u);
}

TEST_F(PPulsarbrickFirmwareFile, ExtensionIsComparedExactly) {
    FirmwareFile file = FirmwareFile::complete(softwareImage, hardwareImage);
    // The content is good each time, so the name alone decides. Case counts, a longer extension
    // does not match, and in "pb.chf.txt" the text after the last dot is what is compared.
    for (const char* name : {"pb.CHF", "pb.Chf", "pb", "pb.chf.txt", "pb.chfx"})
        EXPECT_EQ(flagsOf(name, file), 0u) << name;
    EXPECT_EQ(flagsOf("two.dots.chf", file), kOpen | kValid | kSoftware | kHardware);

    PPulsarbrickFirmware* missing = open("missing.chf");
    EXPECT_EQ(missing->getFlags(), 0u);
    // Starting from -1 shows that a refused date request does not write to the day.
    int32 day = -1, month = -1, year = -1;
    EXPECT_FALSE(missing->getFileDate(&day, &month, &year));
    EXPECT_EQ(day, -1);
    missing->dropReference();

    // A null path is allowed and gives an object with nothing loaded. This one lives on the stack,
    // so it is not released by dropReference.
    PPulsarbrickFirmware nothing(nullptr);
    EXPECT_EQ(nothing.getFlags(), 0u);
}

TEST(PPulsarbrickFirmware, PartDataAsksForAValidPartAndAPointer) {
    FirmwareBytes image = FirmwareFile::pattern(20, 3);
    FirmwareFile file;
    file.revision({}, {}, {}).software(image);
    auto* firmware = new PPulsarbrickFirmware;
    auto* stream = new FMemoryStream;
    // The stream is handed over to the firmware with loadStream; the test does not release it
    // afterwards.
    stream->writeRaw(file.bytes().data(), static_cast<int64>(file.bytes().size()));
    ASSERT_TRUE(firmware->loadStream(stream, "chf"));
    const uint8* data = nullptr;
    int32 size = -1;
    EXPECT_FALSE(firmware->getPartData(0, nullptr, &size));
    EXPECT_FALSE(firmware->getPartData(2, &data, &size));
    EXPECT_FALSE(firmware->getPartData(-1, &data, &size));
    EXPECT_FALSE(firmware->getPartData(1, &data, &size));
    // None of the four refused requests, for a missing pointer, two part numbers out of range and
    // an absent part, has written the size.
    EXPECT_EQ(size, -1);
    ASSERT_TRUE(firmware->getPartData(0, &data, &size));
    EXPECT_EQ(FirmwareBytes(data, data + size), image);
    // No date without a file.
    int32 day, month, year;
    EXPECT_FALSE(firmware->getFileDate(&day, &month, &year));

    // A copy owns its own images and no stream.
    auto* copy = static_cast<PPulsarbrickFirmware*>(firmware->clone());
    // The original goes before the copy is read, so a copy that merely pointed at the original's
    // image would be caught here.
    firmware->dropReference();
    // The original had kOpen for its stream. The copy is without it but stays valid, as its images
    // are in memory.
    EXPECT_EQ(copy->getFlags(), kValid | kSoftware);
    ASSERT_TRUE(copy->getPartData(0, &data, &size));
    EXPECT_EQ(FirmwareBytes(data, data + size), image);
    copy->dropReference();
}

TEST(PPulsarbrickFirmware, LoadingAStreamReplacesWhatWasLoaded) {
    FirmwareFile file =
        FirmwareFile::complete(FirmwareFile::pattern(30, 4), FirmwareFile::pattern(9, 5));
    PPulsarbrickFirmware firmware;
    auto* stream = new FMemoryStream;
    stream->writeRaw(file.bytes().data(), static_cast<int64>(file.bytes().size()));
    ASSERT_TRUE(firmware.loadStream(stream, "chf"));
    EXPECT_EQ(firmware.getFlags(), kOpen | kValid | kSoftware | kHardware);
    // An unknown form closes the stream and leaves nothing behind.
    auto* other = new FMemoryStream;
    // The same good bytes under an unknown form, so the form alone is the reason for the refusal.
    other->writeRaw(file.bytes().data(), static_cast<int64>(file.bytes().size()));
    EXPECT_FALSE(firmware.loadStream(other, "zip"));
    // A failed load does not fall back to the firmware loaded before: flags and versions of the
    // first file are gone.
    EXPECT_EQ(firmware.getFlags(), 0u);
    EXPECT_FALSE(firmware.getVersion(0).isPresent());
    EXPECT_FALSE(firmware.loadStream(nullptr, "chf"));
}

// A stream of size bytes that holds only its first ones: the bytes after
// them read as zeros. It counts the bytes handed out.
class ZeroStream : public FStream {
    FCLASS(ZeroStream, FStream)

public:
    // Inside the initializers, size and head name the parameters, not the members, so the move
    // takes the caller's vector over without copying it.
    ZeroStream(int64 size, FirmwareBytes head = {}) : size(size), head(std::move(head)) {}
    int64 readRaw(void* buffer, int64 count) override {
        // Clamped to what is left: with size 50 and position 40, a request for 100 bytes gives 10.
        // The outer max turns a position beyond the end into 0 bytes instead of a negative count.
        int64 n = std::max<int64>(0, std::min(count, size - position));
        auto* out = static_cast<uint8*>(buffer);
        for (int64 i = 0; i < n; i++) {
            int64 at = position + i;
            out[i] = at < static_cast<int64>(head.size()) ? head[static_cast<size_t>(at)] : 0;
        }
        position += n;
        // Seeking and rewinding leave this count alone, so bytes read twice are counted twice.
        delivered += n;
        return n;
    }
    int64 writeRaw(const void*, int64) override { return 0; }
    int64 seek(int64 offset, int32 mode) override {
        // The position is not held within the stream. Past the end it is accepted, and readRaw
        // then delivers nothing.
        position = mode == kSeekEnd       ? size + offset
                   : mode == kSeekCurrent ? position + offset
                                          : offset;
        return position;
    }
    int64 tell() override { return position; }
    void rewind() override { position = 0; }
    // The clone has the same content but starts at position 0 with a count of 0.
    CmObject* clone() const override { return new ZeroStream(size, head); }

    int64 size;
    FirmwareBytes head;
    int64 position = 0;
    int64 delivered = 0;
};

TEST(PPulsarbrickFirmware, ImagesAboveTheCapAreNotRead) {
    constexpr int64 kCap = PPulsarbrickFirmware::kMaxImageSize;
    // The raw forms: the whole file is the image.
    for (const char* form : {"rbf", "bin"}) {
        auto* over = new ZeroStream(kCap + 1);
        // The test's own reference keeps the stream alive after the firmware has let go of it, so
        // that the count can still be read below.
        over->addReference();
        PPulsarbrickFirmware firmware;
        EXPECT_FALSE(firmware.loadStream(over, form)) << form;
        EXPECT_EQ(firmware.getFlags(), 0u);
        // At most a header was read, so the size was refused before the image was fetched.
        EXPECT_LE(over->delivered, PPulsarbrickFirmware::kHeaderSize);
        over->dropReference();
    }
    // A chunk file whose image chunk claims the cap plus one, all of it there.
    FirmwareFile file;
    file.revision({}, {}, {}).chunk("HWDT", static_cast<uint32>(kCap + 1), {});
    PPulsarbrickFirmware firmware;
    // The stream is long enough for the claimed image and its zeros need no checksum. Neither a
    // short file nor a wrong sum can therefore explain the refusal, which leaves the cap.
    auto* stream = new ZeroStream(static_cast<int64>(file.bytes().size()) + kCap + 1, file.bytes());
    EXPECT_FALSE(firmware.loadStream(stream, "chf"));
    EXPECT_EQ(firmware.getFlags(), 0u);
}

TEST(PPulsarbrickFirmware, IsRegisteredAndHasItsFileType) {
    FObject* object = ClassFactory::instance()->createByName("PPulsarbrickFirmware");
    ASSERT_NE(object, nullptr);
    // With true the base classes count as well, while isExactClass accepts the object's own class
    // alone.
    EXPECT_TRUE(object->isOfClass("CmObject", true));
    EXPECT_TRUE(object->isExactClass("PPulsarbrickFirmware"));
    EXPECT_EQ(static_cast<PPulsarbrickFirmware*>(object)->getFlags(), 0u);
    object->dropReference();

    const FFileType& type = PPulsarbrickFirmware::getFileType();
    EXPECT_STREQ(type.getName().chars8(), "Pulsarbrick Firmware");
    EXPECT_EQ(type.getMacType(), FFileType::macTypeFromText("CBFF"));
    EXPECT_STREQ(type.getExtension().chars8(), "chf");
    EXPECT_STREQ(type.getMimeType().chars8(), "chf");
}

TEST(PPulsarbrickVersion, DatesFromTheFileAndFromPackedBytes) {
    // Both ways must end in the same packed value, or dates from a chunk file could not be
    // compared with dates made in code.
    EXPECT_EQ(
        PPulsarbrickVersion::dateFromFileDate(KestrovanTest::FirmwareFile::fileDate(27, 11, 99)),
        PPulsarbrickVersion::makeDate(27, 11, 99));
    // 0x38 is year 3 and month 8, one half byte each. 0x27 is read as the decimal digits 2 and 7,
    // so the day is 27 and not 39.
    uint16 packed = PPulsarbrickVersion::dateFromPacked(0x38, 0x27);
    PPulsarbrickVersion version{1, 0, packed};
    EXPECT_EQ(version.getYear(), 3);
    EXPECT_EQ(version.getMonth(), 8);
    EXPECT_EQ(version.getDay(), 27);
    EXPECT_TRUE(version.isPresent());
    // A BCD day beyond 31 keeps its low 5 bits: 0x99 is 99.
    PPulsarbrickVersion large{0, 1, PPulsarbrickVersion::dateFromPacked(0, 0x99)};
    // The day has 5 bits above bit 11 of a 16-bit value. 99 is 64 + 32 + 3, and the upper two bits
    // are lost, which leaves 3.
    EXPECT_EQ(large.getDay(), 99 & 0x1F);
}

}  // namespace
