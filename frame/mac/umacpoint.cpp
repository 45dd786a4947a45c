/*
 * Defines UMacPoint's meta class, with its create function and UPoint's as parent.
 */
#include "frame/mac/umacpoint.h"

namespace Kestrovan {

MetaClass UMacPoint::metaClass("UMacPoint", &UMacPoint::create, nullptr, &UPoint::metaClass);

}  // namespace Kestrovan
