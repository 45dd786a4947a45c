// FUrlStream: the network stream that a URL's protocol handler opens and
// hands out; it knows the URL whose handler made it, so that the file system
// can give the stream back to that handler when it is closed.
#pragma once

#include "storage/nstream.h"

namespace Kestrovan {

class FUrl;

class FUrlStream : public NStream {
    CMCLASS(FUrlStream, NStream)

public:
    // The URL is not held (the URL owns the handler that owns the stream).
    explicit FUrlStream(FUrl* url = nullptr) : NStream(1), url(url) {}
    FUrlStream(const FUrlStream& other) = default;
    FUrlStream* clone() const override;

    FUrl* getUrl() const { return url; }

private:
    FUrl* url;
};

}  // namespace Kestrovan
