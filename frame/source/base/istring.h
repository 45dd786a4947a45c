// The interfaces through which components hand text to each other.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

// A receiver into which a callee writes an 8-bit text.
class IStringResult : public FUnknown {
public:
    static constexpr FUID iid{0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8};

    // Receives an 8-bit, zero-terminated text; the receiver copies it.
    virtual void setText(const char* text) = 0;

protected:
    ~IStringResult() = default;
};

// A two-way text holder of either width.
class IString : public FUnknown {
public:
    static constexpr FUID iid{0xF99DB7A3, 0x0FC14821, 0x800B0CF9, 0x8E348EDF};

    // Set the text from zero-terminated characters (copied).
    virtual void setText8(const char* text) = 0;
    virtual void setText16(const char16* text) = 0;
    // The text in one width, valid while the holder is unchanged; reading the
    // width it does not have converts the holder.
    virtual const char* getText8() = 0;
    virtual const char16* getText16() = 0;
    // Adopts a malloc-allocated, zero-terminated buffer of the width as the
    // text, without copying.
    virtual void take(void* buffer, bool wide) = 0;
    virtual bool isWideString() = 0;

protected:
    ~IString() = default;
};

}  // namespace Kestrovan
