// UKeywordList: a set of keywords (16-bit texts, compared case-sensitively,
// duplicates allowed) with the one colour in which a text viewer draws them.
#pragma once

#include "containers/cmhashtable.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UKeywordList : public CmObject {
    FCLASS(UKeywordList, CmObject)

public:
    // Named colour 18 ("Blue") and the keywords up to a null entry (a null
    // list: none).
    explicit UKeywordList(const char16* const* keywords = nullptr);
    UKeywordList(const UKeywordList& other);
    UKeywordList& operator=(const UKeywordList&) = delete;
    UKeywordList* clone() const override { return new UKeywordList(*this); }

    void addKeyword(const char16* keyword);
    void addKeywords(const char16* const* keywords);
    // Looks the text up without copying it.
    bool contains(const char16* text) const;
    int32 getCount() const { return table.getCount(); }

    const UColor& getColor() const { return color; }
    void setColor(const UColor& value) { color = value; }

private:
    UColor color;
    CmHashTable table;
};

}  // namespace Kestrovan
