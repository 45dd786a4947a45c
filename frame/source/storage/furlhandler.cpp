/*
 * Keeps the process-wide list of handler kinds and implements the handler for local files.
 * Start-up code adds the "file" kind; a URL's protocol then selects the matching kinds, and the
 * first create function that returns a handler supplies it. The list sits behind one mutex, and
 * lookups work on a copy whose entries hold their own references. A handler owns one reference to
 * its open stream, and the file handler passes that stream back to the file system when it closes.
 */
#include "storage/furlhandler.h"

#include <memory>
#include <mutex>
#include <vector>

#include "base/onetimeprocedure.h"
#include "containers/fstream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/furl.h"

namespace Kestrovan {

MetaClass FUrlHandler::metaClass("FUrlHandler", nullptr, nullptr, &CmObject::metaClass);
MetaClass UrlMetaHandler::metaClass("UrlMetaHandler", nullptr, nullptr, &CmObject::metaClass);
MetaClass FUrlFileHandler::metaClass("FUrlFileHandler", nullptr, nullptr, &FUrlHandler::metaClass);

namespace {

struct Registry {
    std::mutex lock;
    std::vector<UrlMetaHandler*> kinds;
    ~Registry() {
        for (UrlMetaHandler* kind : kinds) kind->dropReference();
    }
};

// A local static is built on first use, so a registration during start-up finds the list ready
// whatever the order in which source files are initialised.
Registry& registry() {
    static Registry theRegistry;
    return theRegistry;
}

// The kinds registered for the URL's protocol, in registration order, each
// with one reference for the caller: create functions run outside the lock.
std::vector<UrlMetaHandler*> kindsFor(const FUrl* url) {
    std::vector<UrlMetaHandler*> found;
    Registry& all = registry();
    std::lock_guard<std::mutex> guard(all.lock);
    for (UrlMetaHandler* kind : all.kinds) {
        // Both tests are needed for an exact match: the length keeps "http" and "https" apart even
        // where one text begins the other.
        if (kind->getScheme().compareFrom(0, url->getProtocol()) == 0 &&
            kind->getScheme().length() == url->getProtocol().length()) {
            kind->addReference();
            found.push_back(kind);
        }
    }
    return found;
}

void dropAll(std::vector<UrlMetaHandler*>& kinds) {
    for (UrlMetaHandler* kind : kinds) kind->dropReference();
}

bool registerAtStartUp(OneTimeProcedure*) {
    FUrlFileHandler::registerKind();
    return true;
}

OneTimeProcedure startUp(true, &registerAtStartUp, "FUrlFileHandler", 50);

}  // namespace

// The URL pointer is kept without a reference, so the URL must outlive any call that uses it.
FUrlHandler::FUrlHandler(FUrl* url) : url(url), stream(nullptr) {}

FUrlHandler::FUrlHandler(const FUrlHandler& other) : CmObject(), url(other.url), stream(nullptr) {
    holdStream(other.stream);
}

FUrlHandler::~FUrlHandler() {
    holdStream(nullptr);
}

void FUrlHandler::holdStream(FStream* newStream) {
    // Adding before dropping keeps the stream alive when the same one is passed again.
    if (newStream)
        newStream->addReference();
    if (stream)
        stream->dropReference();
    stream = newStream;
}

void FUrlHandler::abort() {}

FStream* FUrlHandler::getStream() {
    return stream;
}

int64 FUrlHandler::getSize() {
    return 0;
}

void FUrlHandler::registerHandler(const ConstString& scheme, uint16 defaultPort,
                                  CreateFunction create) {
    Registry& all = registry();
    std::lock_guard<std::mutex> guard(all.lock);
    all.kinds.push_back(new UrlMetaHandler(scheme, defaultPort, create));
}

bool FUrlHandler::getDefaultPort(FUrl* url) {
    if (!url)
        return false;
    std::vector<UrlMetaHandler*> kinds = kindsFor(url);
    bool found = !kinds.empty();
    if (found)
        url->setPort(kinds.front()->getDefaultPort());
    dropAll(kinds);
    return found;
}

FUrlHandler* FUrlHandler::createFor(FUrl* url) {
    if (!url)
        return nullptr;
    std::vector<UrlMetaHandler*> kinds = kindsFor(url);
    FUrlHandler* made = nullptr;
    // A kind without a create function is passed over, as is one whose function returns null; such
    // a kind still counts in getDefaultPort.
    for (UrlMetaHandler* kind : kinds) {
        if (kind->getCreateFunction() && (made = kind->getCreateFunction()(url)))
            break;
    }
    dropAll(kinds);
    return made;
}

UrlMetaHandler::UrlMetaHandler(const ConstString& scheme, uint16 defaultPort,
                               FUrlHandler::CreateFunction create)
    : scheme(scheme), defaultPort(defaultPort), create(create) {
    this->scheme.widen(0);
}

UrlMetaHandler* UrlMetaHandler::clone() const {
    return new UrlMetaHandler(scheme, defaultPort, create);
}

FUrlFileHandler* FUrlFileHandler::clone() const {
    return new FUrlFileHandler(*this);
}

FUrlHandler* FUrlFileHandler::create(FUrl* url) {
    return new FUrlFileHandler(url);
}

void FUrlFileHandler::registerKind() {
    static std::once_flag once;
    std::call_once(once,
                   [] { registerHandler(ConstString(u"file"), 0, &FUrlFileHandler::create); });
}

bool FUrlFileHandler::open() {
    String text;
    if (!url || !gFileSystem || !url->getNativePathText(text))
        return false;
    FNPath* path = new FNPath(text, FPath::kFile);
    // The old stream is still held here, so a failed open leaves it and its size as they were.
    FStream* opened = gFileSystem->openRead(path, 4, nullptr);
    path->dropReference();
    if (!opened)
        return false;
    // A second open opens a second stream; the first goes back to the
    // file system.
    close();
    size = gFileSystem->getStreamFileSize(opened);
    // holdStream adds the handler's own reference, so the one that came from openRead is dropped
    // right after.
    holdStream(opened);
    opened->dropReference();
    return true;
}

bool FUrlFileHandler::close() {
    if (!stream || !gFileSystem)
        return false;
    // The file system takes one reference; the handler's own follows.
    stream->addReference();
    // On refusal the extra reference is taken back and the stream stays held, so close can be
    // tried again.
    if (!gFileSystem->closeStream(stream)) {
        stream->dropReference();
        return false;
    }
    holdStream(nullptr);
    return true;
}

int64 FUrlFileHandler::getSize() {
    return size;
}

}  // namespace Kestrovan
