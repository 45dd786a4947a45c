/*
 * Builds and reads the datagrams with which programs announce themselves on the network. The
 * writing side joins the identity's fields with blanks, puts the hello or bye text in front and a
 * zero byte behind. The reading side runs the steps backwards: cut at the zero byte, trim, strip
 * the prefix, split at blanks, then check sender, port and address. Neither side keeps state apart
 * from the reader's own host name, and nothing here sends or receives; the caller passes in the
 * bytes and the source address.
 */
#include "storage/npresence.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace Kestrovan {

namespace {

// Takes the text by value, so the caller's string stays as it was.
std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Spelled out rather than taken from isspace, which depends on the locale and is undefined for
// negative char values such as UTF-8 bytes.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// inet_pton wants all four decimal parts, so a short form such as "127.1" or a host name is
// refused.
bool isDottedAddress(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// The port of the third field: its decimal number after any leading
// non-digits, 1 to 65535; 0 when there is none.
uint16 readPort(const std::string& field) {
    // For example "tcp8080x" gives 8080: the letters in front are skipped and the first non-digit
    // after the number ends it.
    size_t at = 0;
    while (at < field.size() && (field[at] < '0' || field[at] > '9')) at++;
    if (at == field.size())
        return 0;
    uint32 number = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; at++) {
        number = number * 10 + static_cast<uint32>(field[at] - '0');
        // Tested after each digit, so the number cannot overflow however long the field is:
        // "70000" passes at 7000 and is refused at 70000.
        if (number > 65535)
            return 0;
    }
    return static_cast<uint16>(number);
}

}  // namespace

std::string NPresence::buildPresenceName(const Identity& identity) {
    // Blanks separate the fields, so those inside the name and version become "_": "My App" is
    // sent as "My_App". The reader turns each "_" back into a blank, so an underscore of the
    // original also arrives as a blank.
    std::string name = replaced(identity.programName, ' ', '_');
    name += ' ';
    name += replaced(identity.programVersion, ' ', '_');
    name += ' ';
    name += std::to_string(identity.tcpPort);
    name += ' ';
    // The host name must not be left out when empty, since the reader finds the fields by position
    // and expects at least four.
    name += identity.hostName.empty() ? std::string("unknown") : identity.hostName;
    for (const std::string& address : identity.addresses) {
        name += ' ';
        name += address;
    }
    return name;
}

std::string NPresence::buildDatagram(bool hello, const Identity& identity) {
    std::string text = hello ? kHelloText : kByeText;
    text += buildPresenceName(identity);
    // The zero byte counts in size(), so the whole datagram is size() bytes; a length taken with
    // strlen would lose it.
    text.push_back('\0');
    return text;
}

NPresenceReader::NPresenceReader(std::string ownHost) : ownHost(std::move(ownHost)) {}

bool NPresenceReader::resolveHost(const std::string& host, std::string& address) {
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast of the first result to sockaddr_in valid below.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    auto* first = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    bool made = inet_ntop(AF_INET, &first->sin_addr, text, sizeof(text)) != nullptr;
    // The list is freed only after the address has been turned into text, as first points into it.
    // The caller's address changes only on success.
    freeaddrinfo(found);
    if (made)
        address = text;
    return made;
}

// Works through the checks in order and stops at the first that fails, with its reason. On success
// reason is left as it was, so it means something only together with kIgnored.
NPresenceReader::Kind NPresenceReader::read(const void* data, int64 length,
                                            const std::string& sourceAddress,
                                            std::vector<NPresenceEntry>& entries,
                                            std::string& reason) const {
    // Cleared before any check, so an ignored datagram never leaves entries of an earlier call
    // behind.
    entries.clear();
    if (!data || length <= 0) {
        reason = "empty datagram";
        return kIgnored;
    }
    if (length > NPresence::kMaxDatagram) {
        reason = "datagram too long";
        return kIgnored;
    }
    const char* bytes = static_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
    // Without a zero byte the whole length is taken as text; bytes after the first zero byte are
    // dropped.
    std::string text(
        bytes, zero ? static_cast<const char*>(zero) - bytes : static_cast<ptrdiff_t>(length));
    size_t first = 0;
    while (first < text.size() && isBlank(text[first])) first++;
    size_t last = text.size();
    while (last > first && isBlank(text[last - 1])) last--;
    text = text.substr(first, last - first);

    Kind kind = kIgnored;
    size_t helloLength = std::strlen(NPresence::kHelloText);
    size_t byeLength = std::strlen(NPresence::kByeText);
    // The hello text ends in a blank that the trimming above removes when nothing follows it, so a
    // bare hello does not match here and is ignored.
    if (text.compare(0, helloLength, NPresence::kHelloText) == 0) {
        kind = kHello;
        text.erase(0, helloLength);
    } else if (text.compare(0, byeLength, NPresence::kByeText) == 0) {
        kind = kBye;
        // The bye text has no blank at its end, so the program name must follow it directly. A
        // blank there would make the first field empty and shift the others by one.
        text.erase(0, byeLength);
    } else {
        reason = "not a presence datagram";
        return kIgnored;
    }

    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        // Two blanks in a row give an empty field, which still counts. The last field runs to the
        // end of the text, as npos is then passed as the length.
        fields.push_back(text.substr(start, blank == std::string::npos ? blank : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    if (fields.size() < 4) {
        reason = "fewer than four fields";
        return kIgnored;
    }
    // A program may hear its own broadcast; the host name tells it apart, compared without regard
    // to case.
    if (!ownHost.empty() && strcasecmp(ownHost.c_str(), fields[3].c_str()) == 0) {
        reason = "own datagram";
        return kIgnored;
    }
    NPresenceEntry entry;
    entry.programName = replaced(fields[0], '_', ' ');
    entry.programVersion = replaced(fields[1], '_', ' ');
    entry.port = readPort(fields[2]);
    entry.sender = fields[3];
    if (entry.port == 0) {
        reason = "no port";
        return kIgnored;
    }
    // The peer is the host the datagram came from, and only that one: the
    // addresses a datagram names are the sender's word, and taking them
    // would let any host point this program at a third one. A datagram
    // that names addresses must name its source among them; fields that
    // are no dotted IPv4 addresses name nothing.
    if (!isDottedAddress(sourceAddress)) {
        reason = "no address";
        return kIgnored;
    }
    bool namesAddresses = false;
    bool namesSource = false;
    for (size_t i = 4; i < fields.size(); i++) {
        if (!isDottedAddress(fields[i]))
            continue;
        namesAddresses = true;
        namesSource = namesSource || fields[i] == sourceAddress;
    }
    if (namesAddresses && !namesSource) {
        reason = "names another host";
        return kIgnored;
    }
    entry.address = sourceAddress;
    entries.push_back(entry);
    return kind;
}

}  // namespace Kestrovan
