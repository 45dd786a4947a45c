/*
 * Points the string's wide buffer at the caller's characters, and detaches it in the destructor
 * before the base classes are destroyed, so they find no buffer to release.
 */
#include "containers/cmtmpstring.h"

namespace Kestrovan {

MetaClass CmTmpString::metaClass("CmTmpString", nullptr, nullptr, &CmString::metaClass);

CmTmpString::CmTmpString(const char16* text) {
    const int32 length = textLength(text);
    if (length > 0) {
        buffer16 = const_cast<char16*>(text);
        len = uint32(length);
    }
    isWide = 1;
}

CmTmpString::~CmTmpString() {
    buffer = nullptr;
    len = 0;
}

CmString* CmTmpString::clone() const {
    return new CmString(static_cast<const ConstString&>(*this));
}

}  // namespace Kestrovan
