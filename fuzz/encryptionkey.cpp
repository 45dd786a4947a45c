// Encryption keys from outside: the text form of a key (the first byte 0: the
// rest as 8-bit text, 1: as 16-bit text, with the second byte as the count
// of characters read, 255 for all) and key files (any other first byte: the
// rest is the file "fuzz.key", read by a key ring from its folder). What
// reads is written as text again, and that text must read back to the same
// key.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/fstring.h"
#include "storage/fencryptionkey.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

// The folder of the key file, made once and removed with what is in it
// when the process ends.
class KeyFolder {
public:
    KeyFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/fuzzkeys-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~KeyFolder() {
        std::remove(file().c_str());
        rmdir(path.c_str());
    }
    std::string file() const { return path + "/fuzz.key"; }

    std::string path;
};

const KeyFolder& keyFolder() {
    static const KeyFolder folder;
    return folder;
}

void expectTextReadsBack(const FEncryptionKey& key) {
    String text;
    key.toText(text);
    if (text.length() != key.getLength() * 2)
        std::abort();
    FEncryptionKey again;
    again.fromText(text);
    if (!again.isEqual(&key))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    const uint8_t* rest = data + 2;
    size_t restSize = size - 2;
    if (data[0] == 0 || data[0] == 1) {
        int32 count = data[1] == 255 ? -1 : data[1];
        FEncryptionKey key;
        if (data[0] == 0) {
            std::string text(reinterpret_cast<const char*>(rest), restSize);
            key.fromText(ConstString(text.c_str()), count);
        } else {
            std::u16string text;
            for (size_t i = 0; i + 1 < restSize; i += 2)
                text += static_cast<char16_t>((rest[i] << 8) | rest[i + 1]);
            key.fromText(ConstString(text.c_str()), count);
        }
        expectTextReadsBack(key);
        return 0;
    }
    std::string file = keyFolder().file();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    chmod(file.c_str(), 0600);
    FNPath folder(FPath::kFolder);
    folder.setFromPosixPath(keyFolder().path.c_str());
    FEncryptionKeyRing ring(ConstString(u""));
    ring.loadFolder(&folder);
    if (FEncryptionKey* key = ring.getKey(ConstString(u"fuzz"))) {
        if (key->getLength() != static_cast<int32>(size - 1) ||
            std::memcmp(key->getBytes(), data + 1, size - 1) != 0)
            std::abort();
        expectTextReadsBack(*key);
    } else if (size - 1 <= FEncryptionKey::kMaxKeyFileSize) {
        // A key file of 1 to 4096 bytes of this user is read.
        std::abort();
    }
    return 0;
}
