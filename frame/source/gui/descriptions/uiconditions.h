// The condition evaluator of a view builder, as the description model asks
// for it: the reader hands one to the parse as its context and decides the
// 'variant' elements outside templates with it; view lookups that honour
// conditions ask the builder that is building (currentEvaluator), and the
// header's include entries the default builder (defaultEvaluator). The view
// builder sets both pointers; without one, a variant is not entered by the
// lookups and an include's condition is not tested.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class IConditionEvaluator {
public:
    // The condition text (a variant's name, an include's condition) with no
    // controller; true when it holds.
    virtual bool evaluateCondition(const String& condition) = 0;

protected:
    ~IConditionEvaluator() = default;
};

namespace UIConditions {
// Inline, so one pointer each per process.
inline IConditionEvaluator* currentEvaluator = nullptr;
inline IConditionEvaluator* defaultEvaluator = nullptr;
}  // namespace UIConditions

}  // namespace Kestrovan
