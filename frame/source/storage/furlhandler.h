// FUrlHandler: what reaches the resource a URL names. A URL finds its handler
// through the process-wide registry of handler kinds, one UrlMetaHandler per
// protocol (scheme, default port, create function), walked in registration
// order; the first create function that gives a handler wins. URLs are
// opened for reading only.
//
// FUrlFileHandler serves the protocol "file": it opens the decoded file part
// through the native file system.
#pragma once

#include "containers/cmobject.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FStream;
class FUrl;
class FUrlHandler;

class FUrlHandler : public CmObject {
    CMCLASS(FUrlHandler, CmObject)

public:
    // Makes a handler for the URL (one reference for the caller), or null.
    typedef FUrlHandler* (*CreateFunction)(FUrl* url);

    explicit FUrlHandler(FUrl* url = nullptr);
    // The same URL; one more reference to the same stream.
    FUrlHandler(const FUrlHandler& other);
    ~FUrlHandler() override;

    FUrlHandler* clone() const override = 0;
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Interrupts a stream blocked in a network operation; nothing here.
    virtual void abort();
    // The open stream (no reference added), null when not open.
    virtual FStream* getStream();
    // The size of the resource; 0 here.
    virtual int64 getSize();

    FUrl* getUrl() const { return url; }

    // Appends a kind of handler to the registry.
    static void registerHandler(const ConstString& scheme, uint16 defaultPort,
                                CreateFunction create);
    // Sets the URL's port to the default port of the first kind registered
    // for its protocol; false, the port unchanged, when there is none.
    static bool getDefaultPort(FUrl* url);
    // A new handler from the first kind registered for the protocol whose
    // create function gives one; null when none does.
    static FUrlHandler* createFor(FUrl* url);

protected:
    // Keeps the stream with one reference, dropping one held before.
    void holdStream(FStream* newStream);

    FUrl* url;
    FStream* stream;
};

// One kind of handler in the registry.
class UrlMetaHandler : public CmObject {
    CMCLASS(UrlMetaHandler, CmObject)

public:
    UrlMetaHandler(const ConstString& scheme, uint16 defaultPort,
                   FUrlHandler::CreateFunction create);
    UrlMetaHandler* clone() const override;

    const String& getScheme() const { return scheme; }
    uint16 getDefaultPort() const { return defaultPort; }
    FUrlHandler::CreateFunction getCreateFunction() const { return create; }

private:
    FString scheme;
    uint16 defaultPort;
    FUrlHandler::CreateFunction create;
};

class FUrlFileHandler : public FUrlHandler {
    CMCLASS(FUrlFileHandler, FUrlHandler)

public:
    explicit FUrlFileHandler(FUrl* url = nullptr) : FUrlHandler(url), size(0) {}

    FUrlFileHandler* clone() const override;
    // Opens the decoded file part through the native file system (mode 4).
    bool open() override;
    // Has the native file system close the stream.
    bool close() override;
    // The file's size found at open; 0 before.
    int64 getSize() override;

    static FUrlHandler* create(FUrl* url);
    // Registers the "file" kind once (start-up does; later calls do nothing).
    static void registerKind();

private:
    int64 size;
};

}  // namespace Kestrovan
