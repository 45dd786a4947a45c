/*
 * Stores owned copies of the keywords in a hash table of 20 buckets and answers membership by
 * probing with a temporary string. Lookup relies on the probe hashing and comparing like the
 * stored strings.
 */
#include "gui/graphics/ukeywordlist.h"

#include "containers/cmtmpstring.h"

namespace Kestrovan {

namespace {

constexpr int32 kBuckets = 20;

int32 hashByText(const CmObject* object, int32 size) {
    return int32(object->hash(uint32(size)));
}

}  // namespace

UKeywordList::UKeywordList(const char16* const* keywords) : color(int32(18)), table(kBuckets) {
    table.setOwnership(CmContainer::kOwns);
    // Set before any keyword is added, since one placed by a different hash could be missed later.
    table.setHashFunction(&hashByText);
    addKeywords(keywords);
}

UKeywordList::UKeywordList(const UKeywordList& other)
    : CmObject(), color(other.color), table(kBuckets) {
    table.setOwnership(CmContainer::kOwns);
    table.setHashFunction(&hashByText);
    // Each table owns its strings, so the copy needs new ones; sharing them would delete them
    // twice.
    for (int32 i = 0; i < other.table.getCount(); i++)
        if (CmObject* keyword = other.table.at(i))
            table.add(
                new CmString(static_cast<const ConstString&>(*static_cast<CmString*>(keyword))));
}

void UKeywordList::addKeyword(const char16* keyword) {
    if (keyword)
        table.add(new CmString(keyword));
}

void UKeywordList::addKeywords(const char16* const* keywords) {
    for (; keywords && *keywords; keywords++) addKeyword(*keywords);
}

bool UKeywordList::contains(const char16* text) const {
    if (!text)
        return false;
    CmTmpString probe(text);
    return table.findEqual(&probe) != nullptr;
}

}  // namespace Kestrovan
