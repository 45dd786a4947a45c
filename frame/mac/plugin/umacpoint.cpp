/*
 * Enters UMacPoint in the class system, with factory and base.
 */
#include "frame/mac/plugin/umacpoint.h"

namespace Kestrovan {

MetaClass UMacPoint::metaClass("UMacPoint", &UMacPoint::create, nullptr, &UPoint::metaClass);

}  // namespace Kestrovan
