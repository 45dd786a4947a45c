// NUrlMsgHandler: the handler of the protocol "qnmp" (default port 6991): a
// TCP connection to a peer program's messenger, over which one message is
// written. The handler keeps its stream for its whole life.
#pragma once

#include "storage/furlhandler.h"

namespace Kestrovan {

class NStream;

class NUrlMsgHandler : public FUrlHandler {
    CMCLASS(NUrlMsgHandler, FUrlHandler)

public:
    static constexpr uint16 kDefaultPort = 6991;

    // With a URL, a stream of its own; the class registry's handler has
    // neither and cannot open.
    explicit NUrlMsgHandler(FUrl* url = nullptr);
    NUrlMsgHandler(const NUrlMsgHandler& other) = default;
    NUrlMsgHandler* clone() const override;

    // Port 0 becomes 6991; then connects to the URL's host and port.
    bool open() override;
    // Disconnects; the stream stays.
    bool close() override;
    int64 getSize() override { return 0; }

    static FUrlHandler* create(FUrl* url);
    // Registers the "qnmp" kind once.
    static void registerKind();
};

}  // namespace Kestrovan
