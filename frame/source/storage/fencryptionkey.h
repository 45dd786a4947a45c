// FEncryptionKey: the bytes of a key for an enciphering compression engine,
// made from text ("%02x" per byte), turned into text, generated from the
// system's cryptographic random source, compared and copied. The bytes are
// cleared before their memory is given back, and no key is ever logged.
//
// FEncryptionKeyRing: keys by name, loaded from the key files ("Key File",
// extension "key": the raw bytes of one key) of a folder. A key file is read
// only when it is a regular file of this user that nobody else may read or
// write.
#pragma once

#include "containers/cmbuffer.h"
#include "containers/cmdictionary.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FFileType;
class FNPath;

class FEncryptionKey : public CmObject {
    CMCLASS(FEncryptionKey, CmObject)

public:
    // The longest key file read, in bytes.
    static constexpr int32 kMaxKeyFileSize = 4096;
    // Hexadecimal digits of a generated key when none are asked for.
    static constexpr int32 kDefaultDigits = 32;

    // Length -1: up to the first zero byte; null bytes: an empty key.
    explicit FEncryptionKey(const void* bytes = nullptr, int32 length = 0);
    FEncryptionKey(const FEncryptionKey& other);
    ~FEncryptionKey() override;

    // Another key of the same bytes; anything else by identity.
    bool isEqual(const CmObject* other) const override;
    FEncryptionKey* clone() const override;
    static FObject* create();

    void setKey(const void* bytes, int32 length);
    void assign(const FEncryptionKey& other);
    // Two lower-case hexadecimal digits per byte; "" for an empty key.
    String& toText(String& out) const;
    // Pairs of characters read as hexadecimal numbers, one byte each, while
    // the pair's index is below count (-1: the whole text).
    void fromText(const ConstString& text, int32 count = -1);
    // A random key of digits hexadecimal digits ((digits + 1) / 2 bytes); 0
    // or less: 32. False when the random source fails (the key is empty).
    bool generate(int32 digits = kDefaultDigits);

    const uint8* getBytes() const { return bytes.getData(); }
    int32 getLength() const { return static_cast<int32>(bytes.getUsedSize()); }

    // "Key File", Mac type "KEY", extension "key".
    static FFileType& getFileType();

private:
    // Zeroes the bytes, then empties the buffer.
    void clear();

    CmBuffer bytes;
};

class FEncryptionKeyRing {
public:
    // "Keys" for an empty name.
    explicit FEncryptionKeyRing(const ConstString& name);
    ~FEncryptionKeyRing();

    FEncryptionKeyRing(const FEncryptionKeyRing&) = delete;
    FEncryptionKeyRing& operator=(const FEncryptionKeyRing&) = delete;

    const String& getName() const { return name; }
    // The stored key (no reference added), or null.
    FEncryptionKey* getKey(const ConstString& keyName) const;
    // Stores a copy of the key under the name, replacing an older one.
    void setKey(const ConstString& keyName, const FEncryptionKey& key);
    int32 countKeys() const { return keys.getCount(); }
    // Adds the keys of the folder's key files; the number of keys afterwards.
    int32 loadFolder(FNPath* folder);

    // The bytes of a key file, when it is a regular file of this user, not
    // open to others, 1 to kMaxKeyFileSize bytes long; false otherwise.
    static bool readKeyFile(const char* posixPath, CmBuffer& out);

private:
    FString name;
    CmDictionary keys;
};

}  // namespace Kestrovan
