// FStreamProxy: a window [start, start + length) onto a base stream; a
// length of 0 or less runs to the base stream's end. Each read or write
// positions the base stream at the window's own position first, so several
// windows can share one base stream without disturbing one another; positions
// are relative to the window's start and never go before it (nor past the end
// of a bounded window). The window takes the base stream's byte order and file
// type and does not hold a reference to it.
//
// UFileArchiveLocalHook: a progress hook that forwards to an outer hook,
// adding a start value to the values it sets and ignoring texts and ranges;
// the extraction of one member of an archive reports through it.
#pragma once

#include "containers/fstream.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

class FStreamProxy : public FStream {
    CMCLASS(FStreamProxy, FStream)

public:
    FStreamProxy(FStream* base = nullptr, int64 start = 0, int64 length = 0, int32 flag = 0);
    FStreamProxy(const FStreamProxy& other);

    // A window of the same base stream, start, length and flag.
    FStreamProxy* clone() const override;
    void rewind() override { position = 0; }

    // At most up to the end of a bounded window; -1 without a base stream or
    // for a negative count.
    int64 readRaw(void* buffer, int64 count) override;
    int64 writeRaw(const void* buffer, int64 count) override;
    // Mode 1 from the position, 2 from the end (of a window to the base
    // stream's end: the base stream's, -1 when it cannot seek there), any
    // other from the window's start; kept inside the window. -1 without a
    // base stream.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override;
    void flush() override;
    using FStream::seek;
    using FStream::tell;

    FStream* getBaseStream() const { return base; }
    int64 getStart() const { return start; }
    // 0 for a window that runs to the base stream's end.
    int64 getLength() const { return length; }
    bool isBounded() const { return length > 0; }
    int32 getFlag() const { return flag; }

protected:
    template <typename Transfer>
    int64 transfer(int64 count, Transfer&& move);

    FStream* base;
    int64 start;
    int64 length;
    int64 position;
    int32 flag;
};

class UFileArchiveLocalHook : public UProgressHook {
public:
    UFileArchiveLocalHook(UProgressHook* outer, int32 start) : outer(outer), start(start) {}

    int32 isCanceled() const override { return outer->isCanceled(); }
    void beginProgress() override { outer->beginProgress(); }
    void endProgress() override { outer->endProgress(); }
    void setTitle(const char16*) override {}
    void setCancelFlag(int32* flag) override { outer->setCancelFlag(flag); }
    int32* getCancelFlag() const override { return outer->getCancelFlag(); }
    void setMin(int32) override {}
    void setMax(int32) override {}
    void setValue(int32 value) override { outer->setValue(value + start); }
    int32 getValue() const override { return outer->getValue() - start; }
    int32 getScaleDivisor() const override { return outer->getScaleDivisor(); }

private:
    UProgressHook* outer;
    int32 start;
};

}  // namespace Kestrovan
