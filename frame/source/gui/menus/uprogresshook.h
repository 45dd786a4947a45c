// UProgressHook: the object through which long operations (copies,
// extractions, streams, archive builders, console tools) report their
// progress and learn that they should stop. It is a plain polymorphic object,
// not reference-counted: whoever starts the operation owns it and keeps it
// alive for its length.
//
// The hook passes range and position on to a progress value (a UValue that a
// progress bar or dialog is bound to) and the title to a text value; without
// them the operations do nothing and getValue reads 0. The caller owns an
// int32 cancel word and hands its address over; a dialog sets the word and
// the operation polls it through isCanceled. The word is read and written
// atomically, so a job on a worker thread may poll a word that the main
// thread sets.
//
// Progress values are 31-bit: an operation that counts 64-bit bytes chooses
// a scale divisor (getScaleDivisorFor) and divides every count it reports by
// getScaleDivisor; the hook itself never divides.
//
// Lower libraries (storage) make and use hooks, so everything here is inline
// and reaches the values only through their virtual operations; the abort
// value is made by the maker that the values' library registers.
#pragma once

#include <atomic>

#include "base/ftypes.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class UProgressHook {
public:
    // Makes the hook's own on/off abort value (one reference for the hook);
    // set by the menus library when it is loaded.
    typedef UValue* (*MakeAbortValue)();
    static inline MakeAbortValue makeAbortValue = nullptr;

    UProgressHook() : abortValue(makeAbortValue ? makeAbortValue() : nullptr) {}
    // Releases the abort value.
    virtual ~UProgressHook() {
        if (abortValue)
            abortValue->dropReference();
    }

    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;

    // The nesting depth is above 0.
    virtual bool isActive() const { return nesting > 0; }
    // The caller's cancel word; 0 without a cancel flag.
    virtual int32 isCanceled() const { return readCancelWord(cancelFlag); }
    virtual void beginProgress() { nesting++; }
    virtual void endProgress() { nesting--; }
    // The text value's fromString; nothing without a text value.
    virtual void setTitle(const char16* text) {
        if (textValue)
            textValue->fromString(text);
    }
    virtual void setCancelFlag(int32* flag) { cancelFlag = flag; }
    virtual int32* getCancelFlag() const { return cancelFlag; }
    // The progress value's range and position; nothing without one.
    virtual void setMin(int32 value) {
        if (progressValue)
            progressValue->setMin(value);
    }
    virtual void setMax(int32 value) {
        if (progressValue)
            progressValue->setMax(value);
    }
    virtual void setValue(int32 value) {
        if (progressValue)
            progressValue->setValue(value);
    }
    // The progress value's position; 0 without one.
    virtual int32 getValue() const { return progressValue ? progressValue->getValue() : 0; }
    // Reads and sets the progress value itself (not through getValue and
    // setValue of the hook).
    virtual void advance(int32 delta) {
        if (progressValue)
            progressValue->setValue(progressValue->getValue() + delta);
    }
    virtual void setAborted(int32 aborted) {
        if (abortValue)
            abortValue->setValue(aborted);
        else
            abortWord = aborted;
    }
    virtual bool isAborted() const {
        return (abortValue ? abortValue->getValue() : abortWord) != 0;
    }
    virtual int32 getScaleDivisor() const { return scaleDivisor; }

    void setScaleDivisor(int32 divisor) { scaleDivisor = divisor; }
    // Not owned: both must outlive the hook.
    void setProgressValue(UValue* value) { progressValue = value; }
    void setTextValue(UValue* value) { textValue = value; }
    UValue* getProgressValue() const { return progressValue; }
    UValue* getTextValue() const { return textValue; }
    UValue* getAbortValue() const { return abortValue; }
    int32 getNesting() const { return nesting; }

    // The divisor a reporter chooses for a 64-bit total: 1 when the total
    // fits int32, else the smallest power of ten from 10 upward that makes
    // total / divisor fit. The divisor is an int32, so it stops at 10^9: a
    // total above 2147483647 * 10^9 still does not fit.
    static int32 getScaleDivisorFor(int64 total) {
        constexpr int64 kLimit = 2147483647;
        int64 divisor = 1;
        while (total / divisor > kLimit && divisor < 1000000000) divisor *= 10;
        return static_cast<int32>(divisor);
    }
    // The cancel word, read and set atomically (the job may run on another
    // thread than the one that cancels).
    static int32 readCancelWord(const int32* word) {
        return word ? std::atomic_ref<int32>(*const_cast<int32*>(word))
                          .load(std::memory_order_acquire)
                    : 0;
    }
    static void writeCancelWord(int32* word, int32 value) {
        if (word)
            std::atomic_ref<int32>(*word).store(value, std::memory_order_release);
    }

protected:
    UValue* progressValue = nullptr;
    UValue* textValue = nullptr;
    UValue* abortValue;
    int32* cancelFlag = nullptr;
    int32 nesting = 0;
    int32 scaleDivisor = 1;

private:
    // Only while no abort value could be made (the values' library absent).
    int32 abortWord = 0;
};

}  // namespace Kestrovan
