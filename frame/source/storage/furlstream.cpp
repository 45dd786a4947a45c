/*
 * Gives the stream class its run-time description, whose creator makes a stream without a URL, and
 * its copying.
 */
#include "storage/furlstream.h"

#include "base/classfactory.h"

namespace Kestrovan {

namespace {

FObject* createUrlStream() {
    return new FUrlStream;
}

}  // namespace

MetaClass FUrlStream::metaClass("FUrlStream", &createUrlStream, nullptr, &NStream::metaClass);

FUrlStream* FUrlStream::clone() const {
    return new FUrlStream(*this);
}

}  // namespace Kestrovan
