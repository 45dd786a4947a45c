// FirmwareFile: writes the Pulsarbrick's firmware files for the tests, of any
// content: the chunk file ("chf") chunk by chunk in any order, with correct,
// wrong or missing checksums and sizes that need not match the data, and the
// raw images ("bin" with its version header, "rbf"). Files can be cut short.
// Tests build their files with it instead of keeping binaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KestrovanTest {

typedef std::vector<uint8_t> FirmwareBytes;

// A version record as the chunk file stores it: the date in the file's date
// layout (day in bits 0-4, month in bits 5-8, year in bits 9-15).
struct FirmwareRecord {
    uint8_t major = 0;
    uint8_t minor = 0;
    int day = 0;
    int month = 0;
    int year = 0;
};

class FirmwareFile {
public:
    enum Checksum { kCorrectSum, kWrongSum, kNoSum };

    // A chunk: the four characters of its ID, its size word and the data.
    // The size word is the data's size unless one is given.
    FirmwareFile& chunk(const char* id, const FirmwareBytes& data);
    FirmwareFile& chunk(const char* id, uint32_t size, const FirmwareBytes& data);
    // The container "CBFF": a size word (the bytes that follow when none is
    // given: known only at the end, so 0 stands for "fill in"), then "SYST".
    FirmwareFile& container(uint32_t size = 0);
    // "REVI" with the three records.
    FirmwareFile& revision(const FirmwareRecord& hardware, const FirmwareRecord& second,
                           const FirmwareRecord& software);
    // An image chunk ("SWDT" or "HWDT") followed by its checksum chunk
    // ("SWCS" or "HWCS") as asked.
    FirmwareFile& software(const FirmwareBytes& image, Checksum checksum = kCorrectSum);
    FirmwareFile& hardware(const FirmwareBytes& image, Checksum checksum = kCorrectSum);
    // Any bytes, as they are.
    FirmwareFile& raw(const FirmwareBytes& bytes);
    // Keeps only the first count bytes.
    FirmwareFile& truncate(size_t count);

    const FirmwareBytes& bytes() const;
    std::string text() const { return std::string(bytes().begin(), bytes().end()); }
    // Writes the file; false when it cannot be written.
    bool write(const std::string& path) const;

    // The usual complete file: container, revision, both images with correct
    // checksums.
    static FirmwareFile complete(const FirmwareBytes& softwareImage,
                                 const FirmwareBytes& hardwareImage);
    // A raw software image of size bytes (at least the header's 192 for a
    // usable one) whose header carries the version bytes: major, minor, the
    // year (high nibble) and month (low nibble) byte and the BCD day byte.
    static FirmwareBytes softwareImage(size_t size, uint8_t major, uint8_t minor, uint8_t yearMonth,
                                       uint8_t bcdDay);
    // count bytes of a pattern that differs with the seed and uses every bit.
    static FirmwareBytes pattern(size_t count, uint8_t seed);
    // The checksum word that makes the image's byte sum and it add up to 0.
    static uint32_t checksumOf(const FirmwareBytes& image);
    static uint16_t fileDate(int day, int month, int year);

private:
    void appendWord(uint32_t value);
    FirmwareFile& image(const char* dataId, const char* sumId, const FirmwareBytes& image,
                        Checksum checksum);

    mutable FirmwareBytes data;
    // Containers whose size is filled in from the end.
    std::vector<size_t> openContainers;
};

}  // namespace KestrovanTest
