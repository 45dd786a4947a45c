// CmTmpString: a CmString over text it borrows instead of copying, to look a
// text up in a container of strings without allocating. The text must
// outlive it and the string is never changed; a clone is an ordinary
// CmString with a copy of its own.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class CmTmpString : public CmString {
    CMCLASS(CmTmpString, CmString)

public:
    // 16-bit text up to its terminator (null: the empty text).
    explicit CmTmpString(const char16* text);
    // Gives the text back without releasing it.
    ~CmTmpString() override;
    CmTmpString(const CmTmpString&) = delete;
    CmTmpString& operator=(const CmTmpString&) = delete;

    CmString* clone() const override;
};

}  // namespace Kestrovan
