// IMessage and IMessage2: a message as components that know only interfaces
// see it: an ID text and named, typed values. The framework's own message
// class (FMessage) implements both; a new empty message is made through the
// class factory by either interface ID.
//
// Results follow the component convention: 0 done, 1 not done or missing.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IMessage : public FUnknown {
public:
    // 9B3554AA04E944499034D05B61F454F0
    static constexpr FUID iid{0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0};

    // True when the message's ID is the text: whole text, case-sensitive.
    virtual bool isMessage(const char* id) const = 0;
    virtual const char* getMessageID() const = 0;
    // Replaces the ID by a copy of the text.
    virtual int32 setMessageID(const char* id) = 0;

    // The setters replace whatever value the name held; texts are copied.
    virtual int32 setInt(const char* name, int64 value) = 0;
    // out = the value read as an integer (0 when missing); 0 when the name
    // exists, 1 when it is missing.
    virtual int32 getInt(const char* name, int64& out) = 0;
    virtual int32 setFloat(const char* name, double value) = 0;
    virtual int32 getFloat(const char* name, double& out) = 0;
    virtual int32 setString8(const char* name, const char* text) = 0;
    // The value as 8-bit text; null when missing or without a text form.
    virtual const char* getString8(const char* name) = 0;
    // Holds the interface with a reference of its own; null removes the
    // value.
    virtual int32 setUnknown(const char* name, FUnknown* unknown) = 0;
    // An interface or object value, without a reference added; null when
    // missing or of another kind.
    virtual FUnknown* getUnknown(const char* name) = 0;

protected:
    ~IMessage() = default;
};

class IMessage2 : public IMessage {
public:
    // BA8586DEFC4A47379BAD0542C8E6B953
    static constexpr FUID iid{0xBA8586DE, 0xFC4A4737, 0x9BAD0542, 0xC8E6B953};

    virtual int32 setString16(const char* name, const char16* text) = 0;
    virtual const char16* getString16(const char* name) = 0;
    // Text at the platform's width, 16-bit here.
    virtual int32 setText(const char* name, const char16* text) = 0;
    virtual const char16* getText(const char* name) = 0;

protected:
    ~IMessage2() = default;
};

}  // namespace Kestrovan
