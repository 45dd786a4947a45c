/*
 * Loads a firmware file into up to two memory blocks, software and hardware, along with version
 * records and the file's date. loadPath or loadStream sets up the stream, and readForm picks a
 * reader by extension: a chunk file with checksums, or a raw image of one part taken whole. The
 * flags tie the steps together: kOpen says the stream can be read, the presence bits tell which
 * blocks exist, and kValid is set only once a reader has succeeded. After a success the stream
 * stays open until release, which also frees the blocks.
 */
#include "devices/ppulsarbrickfirmware.h"

#include <cstring>
#include <new>

#include "containers/cmtime.h"
#include "containers/fstream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The file system's read mode.
constexpr int32 kOpenForReading = 1;

// getVersion returns a reference to this for a record number out of range, so it has to live as
// long as the program.
const PPulsarbrickVersion kAbsentVersion;

// The sum wraps at 32 bits, which the checksum test in readChunkImage relies on.
uint32 sumOfBytes(const uint8* bytes, int64 count) {
    uint32 sum = 0;
    for (int64 i = 0; i < count; i++) sum += bytes[i];
    return sum;
}

// An empty block and a failed allocation both give null; clone clears the presence bit in either
// case.
uint8* copyOfBlock(const uint8* bytes, int32 size) {
    if (!bytes || size < 1)
        return nullptr;
    uint8* copy = new (std::nothrow) uint8[size];
    if (copy)
        std::memcpy(copy, bytes, static_cast<size_t>(size));
    return copy;
}

}  // namespace

// --- PPulsarbrickVersion ---------------------------------------------------------

uint16 PPulsarbrickVersion::makeDate(int32 day, int32 month, int32 year) {
    // Each field is masked before it is shifted, so a value too large loses its high bits but
    // cannot spill into its neighbour.
    return static_cast<uint16>(((day & kDayMask) << kDayShift) |
                               ((month & kMonthMask) << kMonthShift) | (year & kYearMask));
}

uint16 PPulsarbrickVersion::dateFromFileDate(uint16 fileDate) {
    // The source has the FAT date layout: day in bits 0-4, month in 5-8, year in 9-15. For
    // example, 0x5A8F gives day 15, month 4, year 45; the year is passed on as stored, with no
    // base year added.
    return makeDate(fileDate & 0x1F, (fileDate >> 5) & 0x0F, (fileDate >> 9) & 0x7F);
}

uint16 PPulsarbrickVersion::dateFromPacked(uint8 yearMonth, uint8 bcdDay) {
    // The first byte holds the year in its high and the month in its low half, the second a day in
    // decimal digits: 0x93 and 0x27 give year 9, month 3, day 27. Only years 0 to 15 fit.
    return makeDate(decodeBcd(bcdDay), yearMonth & 0x0F, yearMonth >> 4);
}

int32 PPulsarbrickVersion::decodeBcd(uint8 value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

// --- PPulsarbrickFirmware --------------------------------------------------------

MetaClass PPulsarbrickFirmware::metaClass("PPulsarbrickFirmware", &PPulsarbrickFirmware::create,
                                          nullptr, &CmObject::metaClass);

FObject* PPulsarbrickFirmware::create() {
    return new PPulsarbrickFirmware;
}

PPulsarbrickFirmware::PPulsarbrickFirmware() = default;

// A constructor cannot return a failure, so a load that failed shows only in kValid staying clear.
PPulsarbrickFirmware::PPulsarbrickFirmware(const FNPath* source) {
    loadPath(source);
}

PPulsarbrickFirmware::~PPulsarbrickFirmware() {
    release();
}

const FFileType& PPulsarbrickFirmware::getFileType() {
    static const FFileType type("Pulsarbrick Firmware", "CBFF", kChunkExtension, nullptr,
                                kChunkExtension);
    return type;
}

// Brings the object back to its empty state. Every pointer is nulled after it is freed, so a
// second call does no harm, and loadStream can call this first to leave nothing of an earlier file
// behind.
void PPulsarbrickFirmware::release() {
    closeStream();
    if (path) {
        path->dropReference();
        path = nullptr;
    }
    delete[] softwareData;
    softwareData = nullptr;
    softwareSize = 0;
    delete[] hardwareData;
    hardwareData = nullptr;
    hardwareSize = 0;
    for (PPulsarbrickVersion& version : versions) version = PPulsarbrickVersion();
    fileDate.setDayNumber(0);
    name = String();
    flags = 0;
}

void PPulsarbrickFirmware::closeStream() {
    if (stream) {
        gFileSystem->closeStream(stream);
        stream = nullptr;
    }
    flags &= ~kOpen;
}

// Drops the stream and the path only. A name, date or version already read stays, but the readers
// set kValid as their last step, so a failed load does not count as valid.
void PPulsarbrickFirmware::fail() {
    closeStream();
    if (path) {
        path->dropReference();
        path = nullptr;
    }
}

void PPulsarbrickFirmware::loadPath(const FNPath* source) {
    if (!source)
        return;
    path = new FNPath(*source);
    String extension;
    if (!path->getExtension(extension)) {
        fail();
        return;
    }
    stream = gFileSystem->openRead(path, kOpenForReading, nullptr);
    if (!stream) {
        fail();
        return;
    }
    // The 16 and 32 bit reads of sizes, dates and checksums depend on this order. It must be set
    // before readForm.
    stream->setByteOrder(FStreamer::kLittleEndian);
    flags |= kOpen;
    name = path->getName();
    CmTime modified;
    CmTime created;
    if (!gFileSystem->getFileTime(path, modified, created)) {
        fail();
        return;
    }
    // Day number 0 stands for no date; getFileDate tests for it.
    fileDate.setDayNumber(modified.getDate().getDayNumber());
    if (!readForm(extension))
        fail();
}

bool PPulsarbrickFirmware::loadStream(FStream* source, const ConstString& extension) {
    release();
    // The object takes the stream over and closes it through the file system, on failure too, so
    // the caller must not close it again. Loaded this way, it has no path, an empty name and no
    // file date.
    stream = source;
    if (!stream)
        return false;
    stream->setByteOrder(FStreamer::kLittleEndian);
    flags |= kOpen;
    if (readForm(extension))
        return true;
    fail();
    return false;
}

bool PPulsarbrickFirmware::readForm(const ConstString& extension) {
    if (extension.compareFrom(0, kChunkExtension) == 0)
        return readChunkFile();
    if (extension.compareFrom(0, kSoftwareExtension) == 0)
        return readSoftwareImage();
    if (extension.compareFrom(0, kHardwareExtension) == 0)
        return readHardwareImage();
    return false;
}

// Each search starts again at the beginning of the file, so the chunks may come in any order and
// the first one with the id wins. The size is reported as stored; readBlock checks it against the
// stream.
bool PPulsarbrickFirmware::findChunk(uint32 id, int64& dataOffset, int64& size) {
    // Every step moves on by at least 8 bytes and counts in 64 bits, so the
    // walk ends at the end of the file whatever the sizes say.
    int64 offset = 0;
    for (;;) {
        if (!(flags & kOpen) || stream->seek(offset, FStreamer::kSeekSet) != offset)
            return false;
        uint8 code[4];
        uint32 chunkSize = 0;
        if (stream->readRaw(code, 4) != 4 || !stream->readUInt32(chunkSize))
            return false;
        // The id is built from single bytes, first byte highest, whatever the stream's byte order:
        // the bytes "ABCD" become 0x41424344.
        uint32 chunkId =
            (static_cast<uint32>(code[0]) << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
        if (chunkId == id) {
            dataOffset = offset + kChunkHeaderSize;
            size = chunkSize;
            return true;
        }
        // A container is passed by a fixed step, not by its size, so that the chunks inside it are
        // visited too. Other chunks are skipped whole with no padding after an odd size: one at 12
        // with 5 data bytes is followed by one at 25.
        offset += chunkId == kContainerChunk ? kContainerStep : kChunkHeaderSize + chunkSize;
    }
}

// Gives the complete block or null, never a part. The caller owns the result and frees it with
// delete[]. Later casts of the size to int32 rest on the kMaxImageSize limit.
uint8* PPulsarbrickFirmware::readBlock(int64 offset, int64 count) {
    if (count < 1 || count > kMaxImageSize || stream->seek(offset, FStreamer::kSeekSet) != offset)
        return nullptr;
    // The size came from the file: nothing is allocated for bytes that are
    // not there.
    int64 left = stream->bytesLeft();
    if (left < count)
        return nullptr;
    uint8* block = new (std::nothrow) uint8[count];
    if (block && stream->readRaw(block, count) != count) {
        delete[] block;
        block = nullptr;
    }
    return block;
}

bool PPulsarbrickFirmware::readChunkFile() {
    int64 offset = 0;
    int64 size = 0;
    if (!findChunk(kRevisionChunk, offset, size) || size != kRevisionSize ||
        stream->seek(offset, FStreamer::kSeekSet) != offset)
        return false;
    // Read into a local array first, so that a record cut short leaves the versions as they were.
    PPulsarbrickVersion records[kRecordCount];
    for (PPulsarbrickVersion& record : records) {
        uint16 date = 0;
        if (!stream->readByte(record.major) || !stream->readByte(record.minor) ||
            !stream->readUInt16(date))
            return false;
        record.date = PPulsarbrickVersion::dateFromFileDate(date);
    }
    for (int32 i = 0; i < kRecordCount; i++) versions[i] = records[i];
    // An image that is there but damaged (its checksum fails, or it is cut
    // short) makes the whole file unusable: uploading the other part alone
    // would leave the device with half an update. A file without any image
    // has nothing to upload.
    bool damaged = false;
    softwareData = readChunkImage(kSoftwareChunk, kSoftwareSumChunk, softwareSize, damaged);
    if (softwareData)
        flags |= kSoftwarePresent;
    else
        flags &= ~kSoftwarePresent;
    hardwareData = readChunkImage(kHardwareChunk, kHardwareSumChunk, hardwareSize, damaged);
    if (hardwareData)
        flags |= kHardwarePresent;
    else
        flags &= ~kHardwarePresent;
    // Both blocks go, even if one of them is intact; deleting a null pointer is harmless.
    if (damaged || !(flags & (kSoftwarePresent | kHardwarePresent))) {
        delete[] softwareData;
        softwareData = nullptr;
        softwareSize = 0;
        delete[] hardwareData;
        hardwareData = nullptr;
        hardwareSize = 0;
        flags &= ~(kSoftwarePresent | kHardwarePresent);
        return false;
    }
    flags |= kValid;
    return true;
}

uint8* PPulsarbrickFirmware::readChunkImage(uint32 dataId, uint32 sumId, int32& size,
                                            bool& damaged) {
    size = 0;
    int64 offset = 0;
    int64 chunkSize = 0;
    // A missing chunk, or one of size 0, is no image; every other failure is
    // a damaged one.
    if (!findChunk(dataId, offset, chunkSize) || chunkSize < 1)
        return nullptr;
    uint8* block = readBlock(offset, chunkSize);
    if (!block) {
        damaged = true;
        return nullptr;
    }
    uint32 sum = sumOfBytes(block, chunkSize);
    // A missing checksum, one of another size or one that cannot be read
    // counts as 0.
    uint32 expected = 0;
    int64 sumSize = 0;
    // The second search overwrites offset, which is no longer needed because the image has already
    // been read.
    if (findChunk(sumId, offset, sumSize) && sumSize == kChecksumSize &&
        stream->seek(offset, FStreamer::kSeekSet) == offset)
        stream->readUInt32(expected);
    // The stored checksum is the negated byte sum, so both add up to 0 in 32 bits: a sum of 0x1234
    // needs 0xFFFFEDCC. With a checksum of 0, only an image whose bytes sum to 0 passes.
    if (static_cast<uint32>(sum + expected) != 0) {
        delete[] block;
        damaged = true;
        return nullptr;
    }
    size = static_cast<int32>(chunkSize);
    return block;
}

uint8* PPulsarbrickFirmware::readWholeStream(int32& size) {
    size = 0;
    if (stream->seek(0, FStreamer::kSeekSet) != 0)
        return nullptr;
    // Seeking to the end yields the length. An empty stream gives 0, which readBlock turns down,
    // so size stays 0.
    int64 end = stream->seek(0, FStreamer::kSeekEnd);
    uint8* block = readBlock(0, end);
    if (block)
        size = static_cast<int32>(end);
    return block;
}

bool PPulsarbrickFirmware::readSoftwareImage() {
    if (!(flags & kOpen) || stream->seek(0, FStreamer::kSeekSet) != 0)
        return false;
    // A file shorter than the header is refused. The header is only looked at for the version and
    // stays part of the image, since readWholeStream starts at 0 again.
    uint8 header[kHeaderSize];
    if (stream->readRaw(header, kHeaderSize) != kHeaderSize)
        return false;
    stream->seek(0, FStreamer::kSeekSet);
    PPulsarbrickVersion& software = versions[kSoftwareRecord];
    software.major = header[kHeaderVersionOffset];
    software.minor = header[kHeaderVersionOffset + 1];
    software.date = PPulsarbrickVersion::dateFromPacked(header[kHeaderVersionOffset + 2],
                                                        header[kHeaderVersionOffset + 3]);
    softwareData = readWholeStream(softwareSize);
    if (!softwareData)
        return false;
    flags |= kValid | kSoftwarePresent;
    return true;
}

// Nothing is parsed here: a raw hardware image sets no version record, and any content that is not
// empty and within the size limit is accepted.
bool PPulsarbrickFirmware::readHardwareImage() {
    if (!(flags & kOpen))
        return false;
    hardwareData = readWholeStream(hardwareSize);
    if (!hardwareData)
        return false;
    flags |= kValid | kHardwarePresent;
    return true;
}

// The pointer handed out still belongs to this object and is valid only until release. The size is
// optional, and on false neither output is touched.
bool PPulsarbrickFirmware::getPartData(int32 part, const uint8** data, int32* size) const {
    if (!isValid() || !data)
        return false;
    const uint8* block = nullptr;
    int32 blockSize = 0;
    if (part == kSoftwarePart) {
        block = softwareData;
        blockSize = softwareSize;
    } else if (part == kHardwarePart) {
        block = hardwareData;
        blockSize = hardwareSize;
    }
    if (!block || blockSize < 1)
        return false;
    *data = block;
    if (size)
        *size = blockSize;
    return true;
}

bool PPulsarbrickFirmware::getFileDate(int32* day, int32* month, int32* year) const {
    if (!isValid() || fileDate.getDayNumber() == 0 || !day || !month || !year)
        return false;
    fileDate.getDayMonthYear(*day, *month, *year);
    return true;
}

const PPulsarbrickVersion& PPulsarbrickFirmware::getVersion(int32 record) const {
    return record >= 0 && record < kRecordCount ? versions[record] : kAbsentVersion;
}

CmObject* PPulsarbrickFirmware::clone() const {
    auto* copy = new PPulsarbrickFirmware;
    // The clone gets neither stream nor path, so kOpen must not be carried over. It lives on its
    // own copies of the blocks.
    copy->flags = flags & ~kOpen;
    copy->fileDate.setDayNumber(fileDate.getDayNumber());
    for (int32 i = 0; i < kRecordCount; i++) copy->versions[i] = versions[i];
    copy->name = name;
    copy->softwareData = copyOfBlock(softwareData, softwareSize);
    copy->softwareSize = copy->softwareData ? softwareSize : 0;
    copy->hardwareData = copyOfBlock(hardwareData, hardwareSize);
    copy->hardwareSize = copy->hardwareData ? hardwareSize : 0;
    // If a block could not be copied, its presence bit goes as well, and getPartData answers false
    // for that part.
    if (!copy->softwareData)
        copy->flags &= ~kSoftwarePresent;
    if (!copy->hardwareData)
        copy->flags &= ~kHardwarePresent;
    return copy;
}

}  // namespace Kestrovan
