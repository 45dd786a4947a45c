/*
 * Opens and closes a TCP stream for URLs of the "qnmp" kind, which a start-up procedure registers
 * with create as the factory. The stream is made with the handler, and open only connects it, so
 * the handler can be opened again after a close.
 */
#include "storage/nurlmsghandler.h"

#include <mutex>

#include "base/classfactory.h"
#include "base/onetimeprocedure.h"
#include "storage/furl.h"
#include "storage/nstream.h"

namespace Kestrovan {

namespace {

FObject* createEmpty() {
    return new NUrlMsgHandler;
}

bool registerQnmp(OneTimeProcedure*) {
    NUrlMsgHandler::registerKind();
    return true;
}

OneTimeProcedure qnmpStartUp(true, &registerQnmp, "NUrlMsgHandler", 50);

}  // namespace

MetaClass NUrlMsgHandler::metaClass("NUrlMsgHandler", &createEmpty, nullptr,
                                    &FUrlHandler::metaClass);

NUrlMsgHandler::NUrlMsgHandler(FUrl* url) : FUrlHandler(url) {
    if (url) {
        auto* own = new NStream(1);
        holdStream(own);
        // Gives up the creating reference, leaving the stream to the handler's hold.
        own->dropReference();
    }
}

NUrlMsgHandler* NUrlMsgHandler::clone() const {
    return new NUrlMsgHandler(*this);
}

FUrlHandler* NUrlMsgHandler::create(FUrl* url) {
    return new NUrlMsgHandler(url);
}

void NUrlMsgHandler::registerKind() {
    static std::once_flag once;
    std::call_once(once, [] { registerHandler(ConstString(u"qnmp"), kDefaultPort, &create); });
}

bool NUrlMsgHandler::open() {
    if (!url || !stream)
        return false;
    // The default is written into the URL itself, so later readers see 6991 and not 0.
    if (url->getPort() == 0)
        url->setPort(kDefaultPort);
    String host(url->getHost());
    return static_cast<NStream*>(stream)->connect(host.chars8(), url->getPort(), 6);
}

bool NUrlMsgHandler::close() {
    return stream && static_cast<NStream*>(stream)->disconnect();
}

}  // namespace Kestrovan
