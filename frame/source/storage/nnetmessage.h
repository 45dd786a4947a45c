// The wire form of one message between programs, one per TCP connection, in
// the simple archive's form over the connection (big-endian):
//
//   addressee name   int32 length + 1, the 8-bit bytes, a zero byte
//   reserved         int32 0
//   message          the message's save form: its ID (same string form),
//                    int32 N, N keyed records (key, uint16 flag word, value)
//
// A received message is outside input. NNetMessageReader takes only plain
// values (integers, doubles, texts) and objects of the classes on its
// allow-list (none unless given); interfaces, raw pointers, other classes, a
// count or a name beyond its limits, or bytes that do not hold a whole
// message refuse the whole message.
#pragma once

#include <string>
#include <vector>

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FStream;
class IMessage;

class NNetMessageReader {
public:
    struct Limits {
        // The largest message accepted, in bytes, name and header included.
        int32 maxBytes = 64 * 1024;
        // The most records one message may carry.
        int32 maxRecords = 256;
        // The longest addressee name, message ID and record key, in bytes.
        int32 maxNameLength = 255;
    };

    explicit NNetMessageReader(const Limits& limits) : limits(limits) {}
    NNetMessageReader() : NNetMessageReader(Limits()) {}

    // Lets objects of the class (its registered name) travel in messages.
    void allowClass(const char* className) { allowed.emplace_back(className); }
    const std::vector<std::string>& getAllowedClasses() const { return allowed; }
    const Limits& getLimits() const { return limits; }

    // Reads one message from the bytes: a new message (one reference for the
    // caller) and its addressee name, or null with the reason in error.
    // Bytes after the message are not read.
    IMessage* read(const void* data, int64 size, String& name, std::string& error) const;

private:
    Limits limits;
    std::vector<std::string> allowed;
};

// Writes the name, int32 0 and the message's save form into the stream in
// the simple archive's form; false when the message has no save form or the
// stream does not take it.
bool writeNetMessage(FStream& stream, const char* name, IMessage* message);

}  // namespace Kestrovan
