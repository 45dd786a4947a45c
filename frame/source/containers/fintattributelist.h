// Integer-keyed property lists: FIntIDAttribute records sorted by their
// unsigned ID. An ID and a text key stand for each other as a four-character
// code: the key's first four bytes, the first in the lowest byte.
#pragma once

#include "containers/cmorderedarray.h"
#include "containers/fattributelist.h"
#include "containers/fattributevalue.h"

namespace Kestrovan {

typedef FAttributeList<FIntIDAttribute, uint32, CmOrderedArray> FIntAttributeList;

// The ID of a text key: bytes beyond its end count as 0.
inline uint32 intIDOfKey(const char* key) {
    uint32 id = 0;
    for (int32 i = 0; key && i < 4 && key[i]; i++)
        id |= static_cast<uint32>(static_cast<uint8>(key[i])) << (8 * i);
    return id;
}

// The text key of an ID: its bytes, lowest first, up to the first zero.
inline void keyOfIntID(uint32 id, char (&key)[5]) {
    for (int32 i = 0; i < 4; i++) key[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    key[4] = 0;
}

}  // namespace Kestrovan
