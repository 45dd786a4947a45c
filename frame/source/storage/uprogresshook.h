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
// The storage library's streams and files make and use hooks, so everything
// here is inline. The values belong to the libraries above: the hook reaches
// them only through the value access and makes its abort value through the
// maker, both of which the menus library registers when it is loaded.
#pragma once

#include <atomic>

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class UValue;

class UProgressHook {
public:
    // Makes the hook's own on/off abort value (one reference for the hook);
    // set by the menus library when it is loaded.
    typedef UValue* (*MakeAbortValue)();
    static inline MakeAbortValue makeAbortValue = nullptr;
    static inline const FSlot makeAbortValueSlot{&makeAbortValue, "UProgressHook::makeAbortValue",
                                                 "kestrovan_storage",
                                                 FSlot::filledBy("kestrovan_gui_menus")};
    // The operations of a value that the hook uses: drop the hook's
    // reference, set the text (fromString), the range and the position, read
    // the position. number is the integer handed in, text the text; answers
    // the position read (0 for the other operations).
    enum ValueOperation : int32 { kDropValue, kSetText, kSetMin, kSetMax, kSetValue, kGetValue };
    using ValueAccess = int32 (*)(UValue* value, ValueOperation operation, int32 number,
                                  const char16* text);
    static inline ValueAccess valueAccess = nullptr;
    static inline const FSlot valueAccessSlot{&valueAccess, "UProgressHook::valueAccess",
                                              "kestrovan_storage",
                                              FSlot::filledBy("kestrovan_gui_menus")};

    UProgressHook() : abortValue(makeAbortValue ? makeAbortValue() : nullptr) {}
    // Releases the abort value.
    virtual ~UProgressHook() { access(abortValue, kDropValue); }

    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;

    // The nesting depth is above 0.
    virtual bool isActive() const { return nesting > 0; }
    // The caller's cancel word; 0 without a cancel flag.
    virtual int32 isCanceled() const { return readCancelWord(cancelFlag); }
    virtual void beginProgress() { nesting++; }
    virtual void endProgress() { nesting--; }
    // The text value's fromString; nothing without a text value.
    virtual void setTitle(const char16* text) { access(textValue, kSetText, 0, text); }
    virtual void setCancelFlag(int32* flag) { cancelFlag = flag; }
    virtual int32* getCancelFlag() const { return cancelFlag; }
    // The progress value's range and position; nothing without one.
    virtual void setMin(int32 value) { access(progressValue, kSetMin, value); }
    virtual void setMax(int32 value) { access(progressValue, kSetMax, value); }
    virtual void setValue(int32 value) { access(progressValue, kSetValue, value); }
    // The progress value's position; 0 without one.
    virtual int32 getValue() const { return access(progressValue, kGetValue); }
    // Reads and sets the progress value itself (not through getValue and
    // setValue of the hook).
    virtual void advance(int32 delta) {
        if (progressValue)
            access(progressValue, kSetValue, access(progressValue, kGetValue) + delta);
    }
    virtual void setAborted(int32 aborted) {
        if (abortValue)
            access(abortValue, kSetValue, aborted);
        else
            abortWord = aborted;
    }
    virtual bool isAborted() const {
        return (abortValue ? access(abortValue, kGetValue) : abortWord) != 0;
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
    // The operation on the value; nothing (0) without a value or an access.
    static int32 access(UValue* value, ValueOperation operation, int32 number = 0,
                        const char16* text = nullptr) {
        return value && valueAccess ? valueAccess(value, operation, number, text) : 0;
    }

    // Only while no abort value could be made (the values' library absent).
    int32 abortWord = 0;
};

}  // namespace Kestrovan
