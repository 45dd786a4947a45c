// FUrl: the system's URL. A portable path (FPath) that also holds a protocol,
// a host, a port, a file part, a user and a password, and that opens a byte
// stream to what it names through the handler registered for its protocol
// (FUrlHandler). After every change of these fields the path face (folder,
// name, kind) is made again from them, so a URL can go wherever a path goes.
//
// For network protocols the file part is the path without its leading '/',
// as it stands in the URL text; for "file" it is the native path text that
// follows "://". Components see a URL through IUrl.
//
// UrlPathConverter turns native paths into "file" URLs and back.
#pragma once

#include "containers/cmstring.h"
#include "storage/fpath.h"

namespace Kestrovan {

class FNPath;
class FUrlHandler;
class IBStream;

class IUrl : public FUnknown {
public:
    static constexpr FUID iid{0x5B0E2C71, 0x94D34A8F, 0xB61C07E2, 0x3FA85D19};
    // The size in 16-bit units of the buffer getUrl fills.
    static constexpr int32 kUrlBufferSize = 1024;

    // Parses a URL text into the fields; 0.
    virtual int32 setUrl(const char16* text) = 0;
    // The text form, cut to 1023 characters, into a buffer of kUrlBufferSize.
    virtual int32 getUrl(char16* buffer) = 0;
    // Replaces every field; user and password become empty. 0.
    virtual int32 set(const char* protocol, const char* host, int16 port, const char16* file) = 0;
    // 0 with the handler's stream (no reference added: the handler holds
    // it), 1 when no handler opens the URL, 2 for a null out pointer.
    virtual int32 openStream(IBStream** out) = 0;

protected:
    ~IUrl() = default;
};

class FUrl : public FPath, public IUrl {
    CMCLASS(FUrl, FPath)

public:
    // The class version: 1 since user and password are read back.
    static constexpr int16 kVersion = 1;
    // Results of openStream.
    enum OpenResult : int32 { kOpened = 0, kNotOpened = 1, kNoOutPointer = 2 };
    // The keys of the attribute form.
    static constexpr const char* kProtocolKey = "Protocol";
    static constexpr const char* kHostKey = "Host";
    static constexpr const char* kPortKey = "Port";
    static constexpr const char* kFileKey = "File";
    static constexpr const char* kUserKey = "User";
    static constexpr const char* kPasswordKey = "Password";

    // Every field empty, port 0.
    FUrl();
    // Every field empty, then setUrl.
    explicit FUrl(const char16* text);
    // Host and file trimmed; the port is the protocol's default port.
    FUrl(const char* protocol, const char* host, const char16* file);
    // Null texts give empty fields; host and file trimmed; no default port.
    FUrl(const char* protocol, const char* host, int16 port, const char16* file, const char16* user,
         const char16* password);
    // The fields and the path face; a handler is found for the copy when the
    // source had one.
    FUrl(const FUrl& other);
    // Drops this URL's handler first, then copies as above.
    FUrl& operator=(const FUrl& other);
    ~FUrl() override;

    // FUnknown: IUrl, then the path faces.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // CmObject. Equal: another FUrl with the same six fields (whole texts,
    // case-sensitive); the path face is not compared.
    bool isEqual(const CmObject* other) const override;
    // Binary form: protocol, host, port (uint16), file, user, password. A
    // record of version 0 has user and password when they follow the file.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "Protocol", "Host", "Port" always, "File", "User" and
    // "Password" when not empty.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override;

    // FPath. setName escapes the text and makes it the path's name (the URL
    // fields stay); descend is appendName; the full path is the text form.
    void setName(const ConstString& text) override;
    void descend(const ConstString& name, int16 kind) override;
    bool ascend() override;
    bool isRoot() const override;
    bool getFullPath(String& out) const override;
    int32 getPathText(char16* buffer) override;

    // IUrl
    int32 setUrl(const char16* text) override;
    int32 getUrl(char16* buffer) override;
    int32 set(const char* protocol, const char* host, int16 port, const char16* file) override;
    int32 openStream(IBStream** out) override;

    // Parses the text into the fields. The handler stays while the protocol
    // does (a handler following a redirection sets its own URL); a new
    // protocol lets it go.
    void setUrlText(const ConstString& text);
    // The text form; true when it is not empty.
    bool getUrlText(String& out) const;
    // file := text, escaped first with escape.
    void setFile(const ConstString& text, bool escape);
    // Appends '/' unless the file part is empty or ends with one, then the
    // escaped name, then '/' for a folder.
    void appendName(const ConstString& name, int16 kind);

    const String& getProtocol() const { return protocol; }
    const String& getHost() const { return host; }
    uint16 getPort() const { return port; }
    // The path face follows.
    void setPort(uint16 newPort) {
        port = newPort;
        updatePath();
    }
    const String& getFile() const { return file; }
    const String& getUser() const { return user; }
    const String& getPassword() const { return password; }
    bool isFileUrl() const;

    // The handler of the URL; found on demand (FUrl::findHandler).
    FUrlHandler* getHandler() const { return handler; }
    // True when the URL holds a handler or the registry gives it one.
    static bool findHandler(FUrl* url);

    // Percent-escaping of UTF-8 bytes: letters, digits and "-./&+=?_~" stay,
    // every other byte becomes '%' and two lower-case hexadecimal digits.
    static void escapeText(String& text);
    // Percent-decoding: each '%' and the two characters after it become one
    // byte, a hexadecimal digit giving its value and a missing or other
    // character 0 ("%4" at the end gives "@"). A '%' whose byte would be 0
    // stays as it is written, so no decoded text ends early ("100%.txt").
    // Decoded bytes that are no UTF-8 are kept as the native path texts keep
    // them (FNPath).
    static void unescapeText(String& text);

    // The decoded native path of a "file" URL ("file://host/path" gives
    // "/path"); false for any other URL and an empty file part.
    bool getNativePathText(String& out) const;

    // Creates an empty URL, by name and by IUrl's ID.
    static FObject* create();

protected:
    // Makes the path face from the fields.
    void updatePath();
    void copyFields(const FUrl& other);
    void releaseHandler();

    FUrlHandler* handler;
    FString protocol;
    FString host;
    uint16 port;
    FString file;
    FString user;
    FString password;
};

// Native paths to "file" URLs and back.
class UrlPathConverter {
public:
    enum Answer : int32 { kCanConvert = 0, kCannotConvert = 1 };

    // kCanConvert for a native path to "FUrl", "FPath" or "CmObject", and
    // for a "file" URL to "FNPath", "FPath" or "CmObject".
    static int32 canConvert(CmObject* source, const char* targetClass);
    // A new URL or native path for the caller; null for anything else.
    static CmObject* convert(CmObject* source, const char* targetClass);
};

}  // namespace Kestrovan
