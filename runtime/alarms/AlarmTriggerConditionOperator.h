#pragma once

namespace orvan {

// How an alarm compares its tag's value with its condition value. The numbers are the ones
// the alarm file's operators are handed over as.
enum AlarmTriggerConditionOperator : int {
    GreaterThan = 0, // ">"
    LessThan = 1,    // "<"
    EqualTo = 2,     // "="
};

} // namespace orvan
