/*
 * Keeps a URL as protocol, host, port, file, user and password, and derives from them the folder,
 * name and kind of its FPath base. Code that sets the fields from texts, an archive or attributes
 * ends with updatePath, which recomputes the derived parts. setUrlText splits a text into the
 * fields, and getUrlText joins them again without the login. The protocol handler is made on
 * demand by findHandler, held by one reference and given up by releaseHandler. The converter at
 * the end turns native paths into file URLs and back.
 */
#include "storage/furl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "corefoundation/hexdigits.h"
#include "storage/fnpath.h"
#include "storage/furlhandler.h"
#include "storage/fwidetext.h"

namespace Kestrovan {

MetaClass FUrl::metaClass("FUrl", &FUrl::create, nullptr, &FPath::metaClass, FUrl::kVersion);

namespace {

// Registered a second time under its interface ID alone.
MetaClass urlInterfaceClass(nullptr, &FUrl::create, &IUrl::iid);

const char16 kSchemeSeparator[] = u"://";
const char16 kFileProtocol[] = u"file";

// 8-bit texts of the constructors: code page 0, null as empty.
FString fromText8(const char* text) {
    FString result;
    if (text)
        assignPathText(result, text);
    return result;
}

FString fromText16(const char16* text) {
    FString result;
    if (text)
        result.assignText16(text);
    return result;
}

void trim(String& field) {
    field = stringOf(trimmedText(wideText(field)));
}

// The bytes of a text as the system keeps them: UTF-8, with the bytes of a
// name that was no UTF-8 given back as they were.
std::string bytesOf(const ConstString& text) {
    std::string bytes;
    if (FNPath::encodeNativeText(text, bytes))
        return bytes;
    // narrow converts in place, so it works on a copy and leaves the caller's text alone. 65001 is
    // the UTF-8 code page.
    String copy(text);
    copy.narrow(65001);
    return copy.chars8() ? std::string(copy.chars8()) : std::string();
}

// The separator is kept, so a path of several levels stays one. The percent sign is not, so a text
// that is already escaped gets escaped again: "a%20b" becomes "a%2520b".
bool keptUnescaped(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("-./&+=?_~", c) != nullptr;
}

std::u16string decimal(uint16 value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

FUrl::FUrl() : handler(nullptr), port(0) {
    kind = kFolder;
}

FUrl::FUrl(const char16* text) : FUrl() {
    if (text)
        setUrl(text);
}

FUrl::FUrl(const char* protocolText, const char* hostText, const char16* fileText) : FUrl() {
    protocol = fromText8(protocolText);
    host = fromText8(hostText);
    file = fromText16(fileText);
    trim(host);
    trim(file);
    // This constructor is given no port, so it is looked up once protocol and host are set.
    // updatePath has to follow, because it writes the port into the folder text.
    FUrlHandler::getDefaultPort(this);
    updatePath();
}

FUrl::FUrl(const char* protocolText, const char* hostText, int16 portNumber, const char16* fileText,
           const char16* userText, const char16* passwordText)
    : FUrl() {
    protocol = fromText8(protocolText);
    host = fromText8(hostText);
    // Ports above 32767 arrive as negative numbers, and the cast restores them: -25536 becomes
    // 40000.
    port = static_cast<uint16>(portNumber);
    file = fromText16(fileText);
    user = fromText16(userText);
    password = fromText16(passwordText);
    trim(host);
    trim(file);
    updatePath();
}

FUrl::FUrl(const FUrl& other) : FPath(other), IUrl(), handler(nullptr), port(0) {
    copyFields(other);
}

FUrl& FUrl::operator=(const FUrl& other) {
    // Without this test a self-assignment would release the handler and then find none to replace
    // it.
    if (this != &other) {
        // findHandler keeps a handler that is already there, so the old one must go first or it
        // would stay on with the new fields.
        releaseHandler();
        FPath::operator=(other);
        copyFields(other);
    }
    return *this;
}

FUrl::~FUrl() {
    releaseHandler();
}

void FUrl::copyFields(const FUrl& other) {
    protocol = other.protocol;
    host = other.host;
    port = other.port;
    file = other.file;
    user = other.user;
    password = other.password;
    // The other URL's handler pointer is not taken over. This URL asks for one itself, so each
    // releases just the reference it holds.
    if (other.handler)
        findHandler(this);
}

// Clearing the pointer makes a second call harmless and lets findHandler make a new handler later.
void FUrl::releaseHandler() {
    if (handler) {
        handler->dropReference();
        handler = nullptr;
    }
}

FObject* FUrl::create() {
    return new FUrl;
}

int32 FUrl::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IUrl>(this, id, obj))
        return kResultOk;
    return FPath::getInterface(id, obj);
}

// getUrlText, setUrlText and updatePath branch on this: a file URL keeps all that follows the
// scheme in file, and its host and port stay out of the text.
bool FUrl::isFileUrl() const {
    return protocol.compareFrom(0, ConstString(kFileProtocol)) == 0;
}

// The class check must come before the cast. The handler and the derived folder, name and kind are
// not compared.
bool FUrl::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return false;
    const FUrl* url = static_cast<const FUrl*>(other);
    auto same = [](const String& a, const String& b) { return a.compareFrom(0, b) == 0; };
    return same(protocol, url->protocol) && same(host, url->host) && port == url->port &&
           same(file, url->file) && same(user, url->user) && same(password, url->password);
}

// The order of the fields is the stored format, and load must read them in the same order.
bool FUrl::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && protocol.writeToArchive(archive) && host.writeToArchive(archive) &&
           stream->writeUInt16(port) && file.writeToArchive(archive) &&
           user.writeToArchive(archive) && password.writeToArchive(archive);
}

namespace {

// Version 1 always has the user and the password. The writer of version 0
// wrote them too; records without them are older still. An archive that
// records the object's size tells which is read; one that does not has them
// unless the stream ends.
bool hasStoredLogin(FArchive& archive) {
    if (archive.getVersion() > 0)
        return true;
    int64 left = archive.getObjectBytesLeft();
    // A count of 0 means the record ended after the file, so there is no login. A negative count
    // means the size is not known, and the stream itself is asked.
    if (left >= 0)
        return left > 0;
    return archive.getStream()->bytesLeft() != 0;
}

}  // namespace

bool FUrl::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    bool done = stream && protocol.readFromArchive(archive) && host.readFromArchive(archive) &&
                stream->readUInt16(port) && file.readFromArchive(archive);
    if (done && hasStoredLogin(archive))
        done = user.readFromArchive(archive) && password.readFromArchive(archive);
    // This runs after a failed read too: some fields may already have changed, so the old handler
    // goes and the derived parts are made to match.
    releaseHandler();
    updatePath();
    return done;
}

bool FUrl::saveAttributes(FAttributes& attributes) {
    String text;
    // widen changes a string in place, so each field is copied into text first and the URL itself
    // stays as it was.
    auto store = [&](const char* key, const String& field) {
        text = field;
        text.widen(0);
        attributes.setString16(key, text.chars16() ? text.chars16() : u"", true);
    };
    store(kProtocolKey, protocol);
    store(kHostKey, host);
    attributes.setInt64(kPortKey, port);
    // Empty file, user and password are left out; loadAttributes turns a null text into an empty
    // field.
    if (!file.isEmpty())
        store(kFileKey, file);
    if (!user.isEmpty())
        store(kUserKey, user);
    if (!password.isEmpty())
        store(kPasswordKey, password);
    return true;
}

bool FUrl::loadAttributes(FAttributes& attributes) {
    auto fetch = [&](const char* key, String& field) {
        const char16* text = attributes.getString16(key);
        field.assignText16(text ? text : u"");
    };
    // The fields are about to be replaced, so a handler made for the old ones must not stay.
    releaseHandler();
    fetch(kProtocolKey, protocol);
    fetch(kHostKey, host);
    int16 number = 0;
    attributes.getInt16(kPortKey, number);
    port = static_cast<uint16>(number);
    fetch(kFileKey, file);
    fetch(kUserKey, user);
    fetch(kPasswordKey, password);
    updatePath();
    return true;
}

CmObject* FUrl::clone() const {
    return new FUrl(*this);
}

void FUrl::setName(const ConstString& text) {
    String escaped(text);
    escapeText(escaped);
    FPath::setName(escaped);
}

void FUrl::descend(const ConstString& newName, int16 newKind) {
    appendName(newName, newKind);
}

// Cuts the last level but keeps the separator before it, which marks a folder: "a/b/c.txt" becomes
// "a/b/", then "a/", then empty. The next call returns false.
bool FUrl::ascend() {
    kind = kFolder;
    std::u16string text = wideText(file);
    if (text.empty())
        return false;
    if (text.back() == kSeparator)
        text.pop_back();
    size_t last = text.rfind(kSeparator);
    text = last == std::u16string::npos ? std::u16string() : text.substr(0, last + 1);
    file = stringOf(text);
    updatePath();
    return true;
}

bool FUrl::isRoot() const {
    return file.isEmpty();
}

bool FUrl::getFullPath(String& out) const {
    return getUrlText(out) || true;
}

int32 FUrl::getPathText(char16* buffer) {
    return getUrl(buffer);
}

// User and password are left out, so a text with a login does not come back whole from here. Host
// "h", port 8080 and file "a/b" give "h:8080/a/b" after the scheme. Port 0 writes no number, and a
// host without a file gets a closing "/".
bool FUrl::getUrlText(String& out) const {
    std::u16string text = wideText(protocol) + kSchemeSeparator;
    if (isFileUrl()) {
        text += wideText(file);
    } else {
        text += wideText(host);
        if (port != 0)
            text += u":" + decimal(port);
        if (!file.isEmpty())
            text += u"/" + wideText(file);
        else if (!host.isEmpty())
            text += u"/";
    }
    out = stringOf(text);
    return !out.isEmpty();
}

// The buffer's size is not passed, so the caller must provide kUrlBufferSize characters. A longer
// text is cut to one less, to leave room for the terminating zero.
int32 FUrl::getUrl(char16* buffer) {
    if (!buffer)
        return kInvalidArgument;
    FString text;
    getUrlText(text);
    int32 length = text.length() < kUrlBufferSize - 1 ? text.length() : kUrlBufferSize - 1;
    if (length > 0)
        std::memcpy(buffer, text.chars16(), sizeof(char16) * static_cast<size_t>(length));
    buffer[length] = 0;
    return kResultOk;
}

int32 FUrl::setUrl(const char16* text) {
    setUrlText(text ? ConstString(text) : ConstString(u""));
    return kResultOk;
}

// Takes the text apart from the outside in, erasing each piece before looking for the next. After
// the scheme, "me:pw@h:8080/a" gives file "a", user "me", password "pw", port 8080 and host "h". A
// text without a scheme keeps the protocol the URL had.
void FUrl::setUrlText(const ConstString& urlText) {
    std::u16string text = trimmedText(wideText(urlText));
    size_t separator = text.find(kSchemeSeparator);
    if (separator != std::u16string::npos) {
        String previous(protocol);
        protocol = stringOf(text.substr(0, separator));
        text.erase(0, separator + 3);
        // The handler serves its protocol: a handler that follows a
        // redirection to the same protocol sets its own URL and stays.
        if (protocol.length() != previous.length() || protocol.compareFrom(0, previous) != 0)
            releaseHandler();
    }
    // A host in a file URL stays in front of the path within file; getNativePathText drops it when
    // a native path is wanted.
    if (isFileUrl()) {
        file = stringOf(text);
        updatePath();
        return;
    }
    // The file is cut off before the login and the port are looked for, so an "@" or ":" in the
    // path is not taken for one of theirs.
    size_t slash = text.find(kSeparator);
    if (slash != std::u16string::npos) {
        file = stringOf(text.substr(slash + 1));
        text.erase(slash);
    }
    size_t at = text.find(u'@');
    if (at != std::u16string::npos) {
        std::u16string userPart = text.substr(0, at);
        size_t colon = userPart.find(u':');
        if (colon != std::u16string::npos) {
            user = stringOf(userPart.substr(0, colon));
            password = stringOf(userPart.substr(colon + 1));
        }
        text.erase(0, at + 1);
    }
    // An IPv6 address in brackets holds colons of its own: the port follows
    // the closing bracket.
    size_t searchFrom = 0;
    if (!text.empty() && text[0] == u'[') {
        size_t close = text.find(u']');
        if (close != std::u16string::npos)
            searchFrom = close + 1;
    }
    // For "[::1]:8080" the search starts at 5, behind the bracket, so the host is "[::1]" and the
    // port 8080.
    size_t colon = text.find(u':', searchFrom);
    if (colon != std::u16string::npos) {
        size_t i = colon + 1;
        while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9')) i++;
        uint32 value = 0;
        // The mask at each digit keeps the low 16 bits and stops a long run of digits from
        // overflowing: 65616 gives 80.
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; i++)
            value = (value * 10 + static_cast<uint32>(text[i] - u'0')) & 0xFFFF;
        port = static_cast<uint16>(value);
        host = stringOf(text.substr(0, colon));
    } else {
        host = stringOf(text);
        // The default is looked up just when the text names no port, and after the host has been
        // set.
        FUrlHandler::getDefaultPort(this);
    }
    updatePath();
}

int32 FUrl::set(const char* protocolText, const char* hostText, int16 portNumber,
                const char16* fileText) {
    // The new URL is complete before this one changes, so arguments that point into this URL's own
    // texts are still valid while they are read. The assignment also clears the login and drops
    // the handler.
    FUrl made(protocolText, hostText, portNumber, fileText, nullptr, nullptr);
    *this = made;
    return kResultOk;
}

// Pass escape as false for a text that is already escaped, or its percent signs are escaped a
// second time.
void FUrl::setFile(const ConstString& text, bool escape) {
    file = text;
    if (escape)
        escapeText(file);
    updatePath();
}

// The name is escaped, the existing file text is not. File "a" and folder name "b c" give
// "a/b%20c/"; the last separator is what makes updatePath see a folder.
void FUrl::appendName(const ConstString& newName, int16 newKind) {
    std::u16string text = wideText(file);
    if (!text.empty() && text.back() != kSeparator)
        text += kSeparator;
    String escaped(newName);
    escapeText(escaped);
    text += wideText(escaped);
    if (newKind == kFolder)
        text += kSeparator;
    file = stringOf(text);
    updatePath();
}

int32 FUrl::openStream(IBStream** out) {
    if (!out)
        return kNoOutPointer;
    *out = nullptr;
    // The order matters: findHandler sets the handler that the next two calls use. The stream
    // handed out belongs to the handler, and no reference is added here.
    if (!findHandler(this) || !handler->open() || !handler->getStream())
        return kNotOpened;
    *out = static_cast<IBStream*>(handler->getStream());
    return kOpened;
}

// An existing handler is kept unchecked, so code that changes the fields has to release it first.
// When none can be made the pointer stays null, and the next call tries again.
bool FUrl::findHandler(FUrl* url) {
    if (!url)
        return false;
    if (url->handler)
        return true;
    url->handler = FUrlHandler::createFor(url);
    return url->handler != nullptr;
}

// Splits file at its last separator. Host "h", port 8080 and file "a/b/" give a folder ending in
// "h:8080/a", the name "b" and kind kFolder; file "a/b" gives the same folder and name with kind
// kFile.
void FUrl::updatePath() {
    std::u16string folderText = wideText(protocol) + kSchemeSeparator;
    std::u16string nameText = wideText(file);
    if (isFileUrl()) {
        kind = kFolder;
        if (!nameText.empty() && nameText.back() == kSeparator)
            nameText.pop_back();
        else
            kind = kFile;
        size_t last = nameText.rfind(kSeparator);
        if (last != std::u16string::npos) {
            folderText += nameText.substr(0, last);
            nameText.erase(0, last + 1);
        }
    } else {
        folderText += wideText(host);
        if (port != 0)
            folderText += u":" + decimal(port);
        kind = kFolder;
        if (!nameText.empty()) {
            // The closing separator must go before the search below, or the name would come out
            // empty.
            if (nameText.back() == kSeparator)
                nameText.pop_back();
            else
                kind = kFile;
            size_t last = nameText.rfind(kSeparator);
            if (last != std::u16string::npos) {
                folderText += u"/" + nameText.substr(0, last);
                nameText.erase(0, last + 1);
            }
        }
    }
    folder = stringOf(folderText);
    name = stringOf(nameText);
}

// Works on bytes, not characters, so one character may give several escapes: "é" becomes "%c3%a9".
void FUrl::escapeText(String& text) {
    std::string bytes = bytesOf(text);
    std::string escaped;
    static const char digits[] = "0123456789abcdef";
    for (unsigned char c : bytes) {
        if (keptUnescaped(c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    FNPath::decodeNativeText(escaped.c_str(), text);
}

// Collects all bytes before decoding, because the bytes of one character may come from several
// escapes in a row.
void FUrl::unescapeText(String& text) {
    std::string bytes = bytesOf(text);
    std::string decoded;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] != '%') {
            decoded += bytes[i];
            continue;
        }
        // The two characters after it; a missing or non-hexadecimal one
        // counts as 0.
        size_t taken = std::min<size_t>(2, bytes.size() - i - 1);
        int high = taken > 0 ? std::max(hexDigitValue(bytes[i + 1]), 0) : 0;
        int low = taken > 1 ? std::max(hexDigitValue(bytes[i + 2]), 0) : 0;
        // "%20" gives 2 * 16 + 0 = 32, a space. A "%4" at the end of the text has one digit taken
        // and gives 64, an "@".
        int byte = high * 16 + low;
        // A zero byte would end the text there ("100%.txt" would lose all
        // after "100"): such an escape stays as it is written.
        if (byte == 0) {
            decoded += '%';
            // The characters after the sign are not skipped, so the loop reads them as ordinary
            // text.
            continue;
        }
        decoded += static_cast<char>(byte);
        i += taken;
    }
    FNPath::decodeNativeText(decoded.c_str(), text);
}

bool FUrl::getNativePathText(String& out) const {
    if (!isFileUrl() || file.isEmpty())
        return false;
    std::u16string text = wideText(file);
    // "file://host/path": the host names this machine; the path follows it.
    if (text[0] != kSeparator) {
        size_t slash = text.find(kSeparator);
        if (slash == std::u16string::npos)
            return false;
        text.erase(0, slash);
    }
    out = stringOf(text);
    unescapeText(out);
    return true;
}

// A native path converts to a URL, and a URL to a native path if it is a file URL. For both, the
// common bases FPath and CmObject are accepted as target too.
int32 UrlPathConverter::canConvert(CmObject* source, const char* targetClass) {
    if (!source || !targetClass)
        return kCannotConvert;
    std::string target(targetClass);
    bool toPath = target == FPath::kClassName || target == CmObject::kClassName;
    if (source->isOfClass(FNPath::kClassName, true) && (toPath || target == FUrl::kClassName))
        return kCanConvert;
    if (source->isOfClass(FUrl::kClassName, true) && static_cast<FUrl*>(source)->isFileUrl() &&
        (toPath || target == FNPath::kClassName))
        return kCanConvert;
    return kCannotConvert;
}

// The class of the source alone decides the direction, so canConvert is the place where the target
// is checked. The result is a new object, or null for a null source, another class or a URL that
// is no file URL.
CmObject* UrlPathConverter::convert(CmObject* source, const char* /*targetClass*/) {
    if (!source)
        return nullptr;
    if (source->isOfClass(FNPath::kClassName, true)) {
        FString text;
        static_cast<FNPath*>(source)->getFullPath(text);
        FUrl* url = new FUrl("file", "", 0, nullptr, nullptr, nullptr);
        url->setFile(text, false);
        return url;
    }
    if (source->isOfClass(FUrl::kClassName, true)) {
        FUrl* url = static_cast<FUrl*>(source);
        FString text;
        if (!url->isFileUrl())
            return nullptr;
        text = url->getFile();
        // text is a copy, so the source URL keeps its escaped form.
        FUrl::unescapeText(text);
        return new FNPath(text, FPath::kFile);
    }
    return nullptr;
}

}  // namespace Kestrovan
