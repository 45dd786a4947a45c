// CmStringWithId: a text with a number that stays with it when the text is
// sorted among others: the translated string lists keep each row's position
// of addition in it.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class CmStringWithId : public CmString {
    CMCLASS(CmStringWithId, CmString)

public:
    CmStringWithId() = default;
    CmStringWithId(const char16* text, int32 id) : CmString(text), id(id) {}

    int32 getId() const { return id; }
    void setId(int32 newId) { id = newId; }

    // Text and id.
    CmStringWithId* clone() const override;
    static FObject* create();

private:
    int32 id = 0;
};

}  // namespace Kestrovan
