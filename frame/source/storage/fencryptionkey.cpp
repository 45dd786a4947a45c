/*
 * Keeps key bytes in a buffer that is zeroed before its memory is let go, turns them into
 * hexadecimal text and back, and stores named copies in a ring. A new value first clears the old
 * one and is then appended, raw by setKey() or pair by pair by fromText(), which generate() also
 * uses. The ring fills itself from a folder: readKeyFile() checks and reads a file into a
 * temporary buffer, and setKey() stores a clone of the key made from it.
 */
#include "storage/fencryptionkey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "storage/fnfileiterator.h"
#include "storage/fnpath.h"
#include "storage/fwidetext.h"

namespace Kestrovan {

MetaClass FEncryptionKey::metaClass("FEncryptionKey", &FEncryptionKey::create, nullptr,
                                    &CmObject::metaClass);

namespace {

int32 hexValue(char16 c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Fills the block from the kernel's random source.
bool randomBytes(uint8* block, size_t count) {
    size_t done = 0;
    // getrandom() may deliver fewer bytes than asked for or be interrupted by a signal, so the
    // loop goes on from done.
    while (done < count) {
        ssize_t got = getrandom(block + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

// --- FEncryptionKey -----------------------------------------------------------

FEncryptionKey::FEncryptionKey(const void* data, int32 length) {
    bytes.setDelta(1);
    setKey(data, length);
}

FEncryptionKey::FEncryptionKey(const FEncryptionKey& other) : CmObject() {
    bytes.setDelta(1);
    assign(other);
}

FEncryptionKey::~FEncryptionKey() {
    clear();
}

FObject* FEncryptionKey::create() {
    return new FEncryptionKey;
}

FEncryptionKey* FEncryptionKey::clone() const {
    return new FEncryptionKey(*this);
}

bool FEncryptionKey::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::isEqual(other);
    auto* key = static_cast<const FEncryptionKey*>(other);
    // The length is tested first because memcmp() must not be given null pointers, even for zero
    // bytes.
    return key->getLength() == getLength() &&
           (getLength() == 0 || std::memcmp(key->getBytes(), getBytes(), getLength()) == 0);
}

void FEncryptionKey::clear() {
    // Covers the whole capacity, not just the used part, and must come before the memory is given
    // up. A plain memset() could be dropped by the compiler, as nothing reads the bytes again.
    if (bytes.getData() && bytes.getCapacity() > 0)
        explicit_bzero(bytes.getData(), bytes.getCapacity());
    bytes.setCapacity(0);
}

// The old bytes are wiped before data is read, so data must not point into this key's own buffer.
// Any negative length means zero-terminated data.
void FEncryptionKey::setKey(const void* data, int32 length) {
    clear();
    if (!data)
        return;
    if (length < 0)
        length = static_cast<int32>(std::strlen(static_cast<const char*>(data)));
    if (length > 0)
        bytes.appendBytes(data, static_cast<uint32>(length));
}

void FEncryptionKey::assign(const FEncryptionKey& other) {
    if (&other != this)
        setKey(other.getBytes(), other.getLength());
}

String& FEncryptionKey::toText(String& out) const {
    std::string text;
    static const char kDigits[] = "0123456789abcdef";
    for (int32 i = 0; i < getLength(); i++) {
        text += kDigits[getBytes()[i] >> 4];
        text += kDigits[getBytes()[i] & 0x0F];
    }
    out.assignText8(text.c_str());
    return out;
}

// An odd end leaves one digit as a byte of its own: "ABC" gives 0xAB and 0x0C. A pair with a
// single digit has that digit's value, so "7G" and "G7" both give 7, and "GG" gives 0.
void FEncryptionKey::fromText(const ConstString& text, int32 count) {
    clear();
    std::u16string units = wideText(text);
    int32 length = static_cast<int32>(units.size());
    if (count < 0 || count > length)
        count = length;
    for (int32 i = 0; i < count; i += 2) {
        // Like "%2x" on the pair: a leading non-digit is passed over.
        int32 first = hexValue(units[static_cast<size_t>(i)]);
        int32 second = i + 1 < count ? hexValue(units[static_cast<size_t>(i) + 1]) : -1;
        int32 value = 0;
        if (first >= 0)
            value = second >= 0 ? first * 16 + second : first;
        else if (second >= 0)
            value = second;
        uint8 byte = static_cast<uint8>(value);
        bytes.appendBytes(&byte, 1);
    }
}

// For 33 digits, (33 + 31) / 32 = 2 blocks make 64 digits, of which fromText() reads 33: 17 bytes,
// the last from a single digit and so below 16.
bool FEncryptionKey::generate(int32 digits) {
    if (digits <= 0)
        digits = kDefaultDigits;
    // Whole blocks of 16 random bytes, as 32 upper-case digits each.
    size_t blocks = (static_cast<size_t>(digits) + 31) / 32;
    std::string random(blocks * 16, '\0');
    bool made = randomBytes(reinterpret_cast<uint8*>(random.data()), random.size());
    if (!made) {
        clear();
        return false;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : random) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    explicit_bzero(random.data(), random.size());
    String wide;
    wide.assignText8(text.c_str());
    explicit_bzero(text.data(), text.size());
    fromText(wide, digits);
    return true;
}

FFileType& FEncryptionKey::getFileType() {
    static FFileType type("Key File", "KEY", "key", "key", "key");
    return type;
}

// --- FEncryptionKeyRing -------------------------------------------------------

FEncryptionKeyRing::FEncryptionKeyRing(const ConstString& ringName) : name(ringName) {
    if (name.isEmpty())
        name = FString(u"Keys");
    // setKey() hands over its new entries and keeps no reference to them, so the dictionary has to
    // own them.
    keys.setOwnership(CmContainer::kOwns);
}

FEncryptionKeyRing::~FEncryptionKeyRing() = default;

FEncryptionKey* FEncryptionKeyRing::getKey(const ConstString& keyName) const {
    CmString probe(keyName);
    CmObject* found = keys.getValue(&probe);
    return found && found->isOfClass(FEncryptionKey::kClassName, true)
               ? static_cast<FEncryptionKey*>(found)
               : nullptr;
}

void FEncryptionKeyRing::setKey(const ConstString& keyName, const FEncryptionKey& key) {
    CmString probe(keyName);
    keys.remove(&probe);
    keys.addEntry(new CmString(keyName), key.clone());
}

bool FEncryptionKeyRing::readKeyFile(const char* posixPath, CmBuffer& out) {
    if (!posixPath)
        return false;
    // O_NOFOLLOW refuses a link as the last part of the path, O_NONBLOCK keeps the open from
    // waiting on a pipe without a writer, and O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile.
    int fd = ::open(posixPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // Asked of the open descriptor, not of the path, so the file tested is the file read. Mode
    // 0600 passes; 0640 leaves 040 and fails.
    bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                  (info.st_mode & 077) == 0 && info.st_size > 0 &&
                  info.st_size <= FEncryptionKey::kMaxKeyFileSize;
    uint8 block[FEncryptionKey::kMaxKeyFileSize];
    ssize_t got = 0;
    if (usable) {
        do {
            got = ::read(fd, block, sizeof block);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    bool read = usable && got > 0;
    if (read) {
        // Emptied only now, so a refused file leaves out as it was.
        out.setUsedSize(0);
        out.appendBytes(block, static_cast<uint32>(got));
    }
    explicit_bzero(block, sizeof block);
    return read;
}

// Files that are refused are skipped without a report. Of two files with the same key name, the
// one found later replaces the other.
int32 FEncryptionKeyRing::loadFolder(FNPath* folder) {
    if (!folder)
        return countKeys();
    auto* iterator = new FNFileIterator(folder, 0);
    while (FPath* found = iterator->next()) {
        FNPath item(*static_cast<FNPath*>(found));
        if (!item.isFile() || !item.getFileType().matches(FEncryptionKey::getFileType()))
            continue;
        String keyName;
        item.getNameWithoutExtension(keyName, false);
        char posix[FNPath::kPosixBufferSize];
        if (!item.getPosixPath(posix))
            continue;
        CmBuffer data;
        data.setDelta(1);
        if (readKeyFile(posix, data)) {
            FEncryptionKey key(data.getData(), static_cast<int32>(data.getUsedSize()));
            setKey(keyName, key);
        }
        if (data.getData())
            explicit_bzero(data.getData(), data.getCapacity());
    }
    iterator->dropReference();
    return countKeys();
}

}  // namespace Kestrovan
