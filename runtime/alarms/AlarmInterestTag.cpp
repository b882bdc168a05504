/*
 * Pairs a tag name with its number, both given at construction.
 */
#include "alarms/AlarmInterestTag.h"

namespace orvan {

AlarmInterestTag::AlarmInterestTag(const QString& tagName, int index)
    : tagName(tagName)
    , index(index)
{
}

} // namespace orvan
