/*
 * Applies variants of each kind to control values that log the setter they receive, then compares
 * the logs in call order. The kind of variant and the class of the target together decide which
 * setter is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmvariant.h"
#include "gui/values/uvalue.h"
#include "support/variantmakers.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A control value that records what it is handed.
class RecordingValue : public UValue {
public:
    void setValue(int32 number) override { calls.push_back("value " + std::to_string(number)); }
    bool setText(const char16* text) override {
        calls.push_back("text " + described(String(text)));
        return true;
    }
    std::vector<std::string> calls;
};

// Refuses text and logs floats apart from integers, so the log shows which of the two setters was
// used.
class RecordingFloatValue : public UFloatValue {
public:
    void setValue(int32 number) override { calls.push_back("value " + std::to_string(number)); }
    bool setText(const char16*) override { return false; }
    void setFloatValue(float number) override {
        calls.push_back("float " + std::to_string(number));
    }
    std::vector<std::string> calls;
};

}  // namespace

// --- Control values ---------------------------------------------------------------

TEST(CmVariant, HandsItsValueToControlValues) {
    RecordingValue target;
    // Reals lose their fraction towards zero, so -2.9 gives -2, and 1e20 stops at the largest
    // int32. The integer 0x100000007 keeps only its low 32 bits, which is 7.
    real(-2.9).applyTo(&target);
    integer(0x100000007).applyTo(&target);
    text8("ab").applyTo(&target);
    text16(u"cd").applyTo(&target);
    CmVariant().applyTo(&target);
    object(nullptr).applyTo(&target);
    real(1e20).applyTo(&target);
    EXPECT_EQ((std::vector<std::string>{"value -2", "value 7", "text w:ab", "text w:cd",
                                        "text w:", "text w:", "value 2147483647"}),
              target.calls);

    RecordingFloatValue floatTarget;
    real(0.25).applyTo(&floatTarget);
    integer(3).applyTo(&floatTarget);
    EXPECT_EQ((std::vector<std::string>{"float 0.250000", "value 3"}), floatTarget.calls);
    // A null target must simply be ignored.
    real(1.0).applyTo(nullptr);
}
