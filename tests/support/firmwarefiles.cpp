/*
 * Builds firmware files in memory for tests by appending to one byte buffer. The chained calls end
 * in raw or appendWord, or insert into the buffer directly, so chunks lie in the order of the
 * calls. A container with no given size only has the place of its size word noted, and bytes()
 * fills that in from the buffer's length when the content is read or written. The static helpers
 * make repeatable images, checksums and dates.
 */
#include "support/firmwarefiles.h"

#include <fstream>

namespace KestrovanTest {

namespace {

constexpr size_t kVersionOffset = 0x9A;

}  // namespace

void FirmwareFile::appendWord(uint32_t value) {
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        data.push_back(static_cast<uint8_t>(value >> shift));
}

FirmwareFile& FirmwareFile::chunk(const char* id, const FirmwareBytes& bytes) {
    return chunk(id, static_cast<uint32_t>(bytes.size()), bytes);
}

FirmwareFile& FirmwareFile::chunk(const char* id, uint32_t size, const FirmwareBytes& bytes) {
    // Exactly four characters are read from id, so it must have at least that many; a terminator
    // is not copied.
    data.insert(data.end(), id, id + 4);
    appendWord(size);
    return raw(bytes);
}

FirmwareFile& FirmwareFile::container(uint32_t size) {
    data.insert(data.end(), {'C', 'B', 'F', 'F'});
    // Noted before the size word is appended, so it is that word's own offset, which stays valid
    // when the buffer reallocates.
    if (size == 0)
        openContainers.push_back(data.size());
    appendWord(size);
    data.insert(data.end(), {'S', 'Y', 'S', 'T'});
    return *this;
}

FirmwareFile& FirmwareFile::revision(const FirmwareRecord& hardware, const FirmwareRecord& second,
                                     const FirmwareRecord& software) {
    FirmwareBytes records;
    // Each record takes four bytes, the date low byte first, so the chunk's data is 12 bytes long.
    for (const FirmwareRecord* record : {&hardware, &second, &software}) {
        uint16_t date = fileDate(record->day, record->month, record->year);
        records.insert(records.end(), {record->major, record->minor, static_cast<uint8_t>(date),
                                       static_cast<uint8_t>(date >> 8)});
    }
    return chunk("REVI", records);
}

FirmwareFile& FirmwareFile::image(const char* dataId, const char* sumId, const FirmwareBytes& bytes,
                                  Checksum checksum) {
    chunk(dataId, bytes);
    if (checksum == kNoSum)
        return *this;
    // A wrong sum is off by one, so image bytes and word add up to 1 instead of 0.
    uint32_t sum = checksumOf(bytes) + (checksum == kWrongSum ? 1 : 0);
    FirmwareBytes word;
    for (int shift = 0; shift < 32; shift += 8) word.push_back(static_cast<uint8_t>(sum >> shift));
    return chunk(sumId, word);
}

FirmwareFile& FirmwareFile::software(const FirmwareBytes& bytes, Checksum checksum) {
    return image("SWDT", "SWCS", bytes, checksum);
}

FirmwareFile& FirmwareFile::hardware(const FirmwareBytes& bytes, Checksum checksum) {
    return image("HWDT", "HWCS", bytes, checksum);
}

FirmwareFile& FirmwareFile::raw(const FirmwareBytes& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

FirmwareFile& FirmwareFile::truncate(size_t count) {
    bytes();
    if (count < data.size())
        data.resize(count);
    return *this;
}

const FirmwareBytes& FirmwareFile::bytes() const {
    // A container holds everything after its size word.
    for (size_t at : openContainers) {
        // After a cut through the size word, the subtraction would wrap and the writes would run
        // past the end.
        if (at + 4 > data.size())
            continue;
        uint32_t size = static_cast<uint32_t>(data.size() - at - 4);
        for (int i = 0; i < 4; i++) data[at + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    return data;
}

bool FirmwareFile::write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const FirmwareBytes& all = bytes();
    out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    return static_cast<bool>(out);
}

FirmwareFile FirmwareFile::complete(const FirmwareBytes& softwareImage,
                                    const FirmwareBytes& hardwareImage) {
    FirmwareFile file;
    file.container()
        .revision({3, 1, 14, 6, 5}, {9, 9, 1, 1, 1}, {2, 7, 31, 12, 27})
        .software(softwareImage)
        .hardware(hardwareImage);
    return file;
}

FirmwareBytes FirmwareFile::softwareImage(size_t size, uint8_t major, uint8_t minor,
                                          uint8_t yearMonth, uint8_t bcdDay) {
    FirmwareBytes bytes = pattern(size, 7);
    uint8_t version[] = {major, minor, yearMonth, bcdDay};
    // A short image takes only the version bytes that fit: with 156 bytes, just major and minor,
    // at 154 and 155.
    for (size_t i = 0; i < 4 && kVersionOffset + i < size; i++)
        bytes[kVersionOffset + i] = version[i];
    return bytes;
}

FirmwareBytes FirmwareFile::pattern(size_t count, uint8_t seed) {
    FirmwareBytes bytes(count);
    uint32_t state = 0x9E3779B9u ^ seed;
    for (uint8_t& byte : bytes) {
        // The start state depends on the seed alone, so equal arguments give equal bytes.
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

uint32_t FirmwareFile::checksumOf(const FirmwareBytes& image) {
    uint32_t sum = 0;
    for (uint8_t byte : image) sum += byte;
    // Unsigned wrap-around gives the negative: bytes 1 and 2 yield 0xFFFFFFFD.
    return 0u - sum;
}

uint16_t FirmwareFile::fileDate(int day, int month, int year) {
    // Values too large for their field are masked. Day 14, month 6, year 5 give 14 + 192 + 2560 =
    // 0x0ACE.
    return static_cast<uint16_t>((day & 0x1F) | ((month & 0x0F) << 5) | ((year & 0x7F) << 9));
}

}  // namespace KestrovanTest
