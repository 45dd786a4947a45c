/*
 * Turns the bytes of one connection into a message and a message into such bytes. Both directions
 * use one layout: addressee name, a 32-bit zero, then the message's own data, which the reader
 * takes as an ID, a record count and the records. Reading checks size, names and count before it
 * makes the message, then fills it record by record through an archive that refuses classes not on
 * its list. A failure at any point releases the message and leaves a short reason for the caller.
 */
#include "storage/nnetmessage.h"

#include <algorithm>
#include <cstring>

#include "containers/cmstring.h"
#include "containers/fattributevalue.h"
#include "containers/fmemorystream.h"
#include "storage/fsimplearchive.h"
#include "storage/imessenger.h"

namespace Kestrovan {

namespace {

// A reading simple archive that makes only the classes it is given: the
// class record of every new object is looked at before the object is made.
class RestrictedArchive : public FSimpleArchive {
public:
    RestrictedArchive(FStream* stream, const std::vector<std::string>& allowed)
        : FSimpleArchive(stream, kReading), allowed(allowed) {}

    // Peeks at the record, then rewinds so that the base class reads it again from its first byte.
    // The check therefore has to leave the stream position as it found it whenever it lets a
    // record through.
    CmObject* loadObject(const char* className, bool tracking) override {
        int64 start = stream->tell();
        int32 tag = 0;
        if (!stream->readInt32(tag))
            return refuse();
        if (tag == kNewClassTag) {
            int32 length = 0;
            // The length is compared with the bytes left before the string is allocated: a record
            // that claims 200 characters with 20 bytes left is refused without making room for
            // them.
            if (!stream->readInt32(length) || length < 1 || length > kMaxClassNameLength ||
                length > stream->bytesLeft())
                return refuse();
            std::string name(static_cast<size_t>(length), '\0');
            if (stream->readRaw(name.data(), length) != length)
                return refuse();
            // Cuts the name at its first zero byte, since the comparison below counts every
            // character: four stored bytes "Abc" plus a zero become the three-character "Abc" and
            // can match a list entry.
            name.resize(std::strlen(name.c_str()));
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
                return refuse();
        }
        // Classes met again by number were allowed when first read, and
        // objects met again were made by this archive.
        // The base tests the class asked for and keeps what it read alive as
        // long as it lives, since a later record may refer back to any of it.
        stream->seek(start, 0);
        return FSimpleArchive::loadObject(className, tracking);
    }

private:
    CmObject* refuse() {
        // An earlier error is kept. Otherwise the code set here lets readRecord tell a refused
        // class from a damaged value; a class record that ends too soon is reported as a refused
        // class too.
        if (error == 0)
            error = kWrongClass;
        return nullptr;
    }

    // Held by reference, so the list must outlive the archive; read declares its list first for
    // that reason.
    const std::vector<std::string>& allowed;
};

bool readName(FArchive& archive, FString& name, int32 maxLength) {
    return name.readFromArchive(archive) && name.length() <= maxLength;
}

// Releases the message and answers null with the reason.
IMessage* failed(IMessage* message, std::string& error, const char* reason) {
    if (message)
        message->dropReference();
    error = reason;
    return nullptr;
}

// Reads one record into the message; false with the reason when the record
// is not a plain value or an allowed object.
bool readRecord(RestrictedArchive& archive, IMessage* message, int32 maxNameLength,
                std::string& error) {
    FStream* stream = archive.getStream();
    FString key;
    uint16 flags = 0;
    if (!readName(archive, key, maxNameLength) || key.isEmpty() || !stream->readUInt16(flags)) {
        error = "bad record";
        return false;
    }
    const char* name = key.chars8();
    // A case returns true once its value is stored; a break means the value could not be read and
    // leads to the shared reason below the switch.
    switch (flags & FAttributeValue::kKindMask) {
        case FAttributeValue::kInt: {
            int64 number = 0;
            if (!stream->readInt64(number))
                break;
            message->setInt(name, number);
            return true;
        }
        case FAttributeValue::kFloat: {
            double number = 0;
            if (!stream->readDouble(number))
                break;
            message->setFloat(name, number);
            return true;
        }
        case FAttributeValue::kText: {
            if (flags & FAttributeValue::kBorrowed)
                break;
            CmObject* object = archive.readObject(CmString::kClassName);
            if (!object)
                break;
            auto* text = static_cast<CmString*>(object);
            // Wide text keeps its 16-bit form only if the message offers IMessage2; otherwise it
            // is stored through chars8.
            IMessage2* wide = text->isWideText() ? queryInterface<IMessage2>(message) : nullptr;
            if (wide) {
                wide->setString16(name, text->chars16());
                wide->dropReference();
            } else {
                message->setString8(name, text->chars8());
            }
            object->dropReference();
            return true;
        }
        case FAttributeValue::kObject: {
            CmObject* object = archive.readObject(CmObject::kClassName);
            if (!object)
                break;
            message->setUnknown(name, object);
            object->dropReference();
            return true;
        }
        default:
            error = "value of a kind that does not travel";
            return false;
    }
    error =
        archive.getError() == FArchive::kWrongClass ? "object of a class not allowed" : "bad value";
    return false;
}

}  // namespace

// On success the caller owns the returned reference and name holds the addressee. On failure the
// result is null, error holds the reason and name is untouched.
IMessage* NNetMessageReader::read(const void* data, int64 size, String& name,
                                  std::string& error) const {
    if (!data || size <= 0)
        return failed(nullptr, error, "empty");
    if (size > limits.maxBytes)
        return failed(nullptr, error, "too large");
    FMemoryStream stream(const_cast<void*>(data), static_cast<int32>(size));
    // Text values travel as CmString objects and pass the same class check, so without this added
    // entry every text record would be refused.
    std::vector<std::string> classes = allowed;
    classes.emplace_back(CmString::kClassName);
    RestrictedArchive archive(&stream, classes);

    FString addressee;
    int32 reserved = -1;
    if (!readName(archive, addressee, limits.maxNameLength) || addressee.isEmpty())
        return failed(nullptr, error, "bad addressee name");
    if (!stream.readInt32(reserved) || reserved != 0)
        return failed(nullptr, error, "reserved field not 0");
    FString id;
    int32 count = -1;
    if (!readName(archive, id, limits.maxNameLength))
        return failed(nullptr, error, "bad message ID");
    // Zero is a valid count and gives a message without records; with maxRecords at 100, counts 0
    // to 100 pass and -1 or 101 fail.
    if (!stream.readInt32(count) || count < 0 || count > limits.maxRecords)
        return failed(nullptr, error, "bad record count");
    IMessage* message = createMessage(id.chars8());
    if (!message)
        return failed(nullptr, error, "no message class");
    for (int32 i = 0; i < count; i++) {
        // readRecord has already set the reason, so only the half-filled message is left to
        // release.
        if (!readRecord(archive, message, limits.maxNameLength, error)) {
            message->dropReference();
            return nullptr;
        }
    }
    name = addressee;
    return message;
}

// The caller keeps its message. On false the stream may already hold part of the output, because
// the name and the zero go out before the message saves itself.
bool writeNetMessage(FStream& stream, const char* name, IMessage* message) {
    FObject* object = FObject::unknownToObject(message);
    if (!object)
        return false;
    bool written = false;
    // Guards the cast below: an object that is not a CmObject gives false with nothing written.
    if (object->isOfClass(CmObject::kClassName, true)) {
        FSimpleArchive archive(&stream, FArchive::kWriting);
        FString addressee(name);
        written = addressee.writeToArchive(archive) && stream.writeInt32(0) &&
                  static_cast<CmObject*>(object)->save(archive) && archive.getError() == 0;
    }
    object->dropReference();
    return written;
}

}  // namespace Kestrovan
