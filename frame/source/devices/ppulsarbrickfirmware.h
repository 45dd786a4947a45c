// PPulsarbrickFirmware: one firmware file of the Pulsarbrick read into
// memory: up to two images (the software image and the hardware image), three
// version records, the file's name and the day of its last modification.
// Three forms, chosen by the file-name extension, compared exactly: the chunk
// file "chf" (both images with their checksums and the version records), the
// raw software image "bin" (its version in a fixed header) and the raw
// hardware image "rbf" (no version). Every integer of these files is
// little-endian. Nothing here writes firmware files.
//
// A chunk file is valid only when it carries at least one image and every
// image it carries passes its checksum.
//
// The file is outside input: every size read from it is checked against the
// bytes that follow and against kMaxImageSize before anything is allocated,
// and the chunk walk counts in 64 bits, so that no size can make it wrap.
//
// PPulsarbrickVersion: a version record of the file or of the device.
#pragma once

#include "containers/cmdate.h"
#include "containers/cmobject.h"
#include "containers/ffiletype.h"

namespace Kestrovan {

class FNPath;
class FStream;

struct PPulsarbrickVersion {
    // The date field: day in bits 11-15, month in bits 7-10, year in bits
    // 0-6. The year is the number the source gives (0-127), no century.
    static constexpr int32 kDayShift = 11;
    static constexpr int32 kMonthShift = 7;
    static constexpr uint16 kDayMask = 0x1F;
    static constexpr uint16 kMonthMask = 0x0F;
    static constexpr uint16 kYearMask = 0x7F;

    uint8 major = 0;
    uint8 minor = 0;
    uint16 date = 0;

    // A record whose major and minor numbers are both 0 is absent.
    bool isPresent() const { return major != 0 || minor != 0; }
    int32 getDay() const { return (date >> kDayShift) & kDayMask; }
    int32 getMonth() const { return (date >> kMonthShift) & kMonthMask; }
    int32 getYear() const { return date & kYearMask; }

    // The date field of a day, month and year, each cut to its bits.
    static uint16 makeDate(int32 day, int32 month, int32 year);
    // From the file's date layout: day in bits 0-4, month in bits 5-8, year
    // in bits 9-15.
    static uint16 dateFromFileDate(uint16 fileDate);
    // From the two date bytes of the device and of the raw software image:
    // the year in the high nibble and the month in the low nibble of the
    // first, the day as two BCD digits (tens in the high nibble) in the
    // second; the decoded day keeps 5 bits.
    static uint16 dateFromPacked(uint8 yearMonth, uint8 bcdDay);
    // Tens in the high nibble, units in the low one.
    static int32 decodeBcd(uint8 value);
};

class PPulsarbrickFirmware : public CmObject {
    CMCLASS(PPulsarbrickFirmware, CmObject)

public:
    enum Flags : uint32 {
        // A read stream on the file is open.
        kOpen = 0x1,
        kValid = 0x2,
        kSoftwarePresent = 0x4,
        kHardwarePresent = 0x8
    };
    enum Part : int32 { kSoftwarePart = 0, kHardwarePart = 1 };
    // The version records, in the order of the file.
    enum Record : int32 { kHardwareRecord = 0, kSecondRecord = 1, kSoftwareRecord = 2 };
    static constexpr int32 kRecordCount = 3;

    // The forms, by extension.
    static constexpr const char* kChunkExtension = "chf";
    static constexpr const char* kSoftwareExtension = "bin";
    static constexpr const char* kHardwareExtension = "rbf";

    // The chunks of a chunk file, four characters with the first in the most
    // significant byte. A container chunk is followed by its form type and is
    // always entered, never skipped.
    static constexpr uint32 kContainerChunk = 0x43424646;    // "CBFF"
    static constexpr uint32 kContainerForm = 0x53595354;     // "SYST"
    static constexpr uint32 kRevisionChunk = 0x52455649;     // "REVI"
    static constexpr uint32 kSoftwareChunk = 0x53574454;     // "SWDT"
    static constexpr uint32 kSoftwareSumChunk = 0x53574353;  // "SWCS"
    static constexpr uint32 kHardwareChunk = 0x48574454;     // "HWDT"
    static constexpr uint32 kHardwareSumChunk = 0x48574353;  // "HWCS"
    static constexpr int64 kChunkHeaderSize = 8;
    // The container's header with its form type.
    static constexpr int64 kContainerStep = 12;
    // Three records of major, minor and date.
    static constexpr int64 kRevisionSize = 12;
    static constexpr int64 kChecksumSize = 4;

    // The raw software image: its first 192 bytes are a header whose bytes
    // 0x9A-0x9D carry the software version (major, minor, year and month,
    // BCD day).
    static constexpr int32 kHeaderSize = 0xC0;
    static constexpr int32 kHeaderVersionOffset = 0x9A;

    // The largest image that is read; a larger size marks a damaged or
    // hostile file. The device holds far less.
    static constexpr int64 kMaxImageSize = 64 * 1024 * 1024;

    // Empty, nothing loaded, flags 0 (what the class registry makes).
    PPulsarbrickFirmware();
    // Loads the file the path names; the object always exists, and the valid
    // flag tells whether the file can be used. A null path loads nothing.
    explicit PPulsarbrickFirmware(const FNPath* path);
    // Closes the stream through the global file system, releases the path
    // and frees both images.
    ~PPulsarbrickFirmware() override;

    // The file chooser's filter: "Pulsarbrick Firmware", type "CBFF",
    // extension "chf". It is not in the global list of file types.
    static const FFileType& getFileType();

    // Reads a firmware file of the form the extension names from an open
    // stream at any position, as loading a path does after opening it; what
    // the object held before is released first. The object takes the caller's
    // reference to the stream: it stays open while the load succeeded and is
    // closed through the global file system at once when it failed. Name and
    // file date stay empty. Answers whether the file is valid.
    bool loadStream(FStream* stream, const ConstString& extension);

    // Part 0 is the software image, 1 the hardware image. True with the
    // image's address and size; false for a file that is not valid, a null
    // data pointer, another part number or a missing image. The size pointer
    // may be null.
    bool getPartData(int32 part, const uint8** data, int32* size) const;
    // Day of month, month 1-12 and the four-digit year of the file's last
    // content modification; false, nothing written, for a file that is not
    // valid or has no date.
    bool getFileDate(int32* day, int32* month, int32* year) const;

    uint32 getFlags() const { return flags; }
    bool isValid() const { return (flags & kValid) != 0; }
    // Record 0 (hardware), 1 (kept, never shown) or 2 (software); an absent
    // record for any other index.
    const PPulsarbrickVersion& getVersion(int32 record) const;
    // The file's name, extension included.
    const String& getName() const { return name; }
    const CmDate& getDate() const { return fileDate; }

    // A copy that owns copies of the images and records but no stream and no
    // path: its open flag is clear.
    CmObject* clone() const override;

    static FObject* create();

private:
    // Steps of a load.
    void loadPath(const FNPath* source);
    bool readForm(const ConstString& extension);
    bool readChunkFile();
    bool readSoftwareImage();
    bool readHardwareImage();
    void fail();
    // Back to the empty object.
    void release();
    void closeStream();

    // The data of the first chunk with the ID in the walk order: true with
    // its data offset and size.
    bool findChunk(uint32 id, int64& dataOffset, int64& size);
    // An image and its checksum chunk; null when the image is missing, and
    // null with damaged set when it is there but fails its checksum, is cut
    // short or is too large.
    uint8* readChunkImage(uint32 dataId, uint32 sumId, int32& size, bool& damaged);
    // The whole stream; null when it is empty, too large or short.
    uint8* readWholeStream(int32& size);
    // count bytes at the offset into a new block; null when fewer remain.
    uint8* readBlock(int64 offset, int64 count);

    uint32 flags = 0;
    CmDate fileDate;
    PPulsarbrickVersion versions[kRecordCount];
    String name;
    FNPath* path = nullptr;
    FStream* stream = nullptr;
    uint8* softwareData = nullptr;
    int32 softwareSize = 0;
    uint8* hardwareData = nullptr;
    int32 hardwareSize = 0;
};

}  // namespace Kestrovan
