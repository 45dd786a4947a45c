// IAttributes: the face of an attribute tree that components see. Values
// pass through it as VariantValue holders and every list is a queue. The
// attribute tree (FAttributes, of the containers library) answers it; the
// strings of this library store and load themselves through this face alone.
#pragma once

#include "base/funknown.h"
#include "base/variantvalue.h"

namespace Kestrovan {

class IAttributes : public FUnknown {
public:
    static constexpr FUID iid{0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58};

    // Results: kResultOk done, kResultFalse not done. An out-holder is
    // emptied before it is filled.

    // Stores the holder's value under key; an object the holder owns passes
    // to the tree, which clears the holder's owner flag.
    virtual int32 set(const char* key, VariantValue& value) = 0;
    // Appends the value to the list of its kind under key.
    virtual int32 queue(const char* key, VariantValue& value) = 0;
    virtual int32 setBinary(const char* key, const void* data, uint32 size, bool copy) = 0;
    // The value under key, borrowed from the tree.
    virtual int32 get(const char* key, VariantValue& value) = 0;
    // The next item of the list under key; at its end the list starts over.
    virtual int32 unqueue(const char* key, VariantValue& value) = 0;
    virtual int32 getQueueItemCount(const char* key) = 0;
    virtual int32 resetQueue(const char* key) = 0;
    virtual int32 resetAllQueues() = 0;
    virtual int32 getBinary(const char* key, void* data, uint32 size) = 0;
    virtual uint32 getBinarySize(const char* key) = 0;

protected:
    ~IAttributes() = default;
};

}  // namespace Kestrovan
