#pragma once

#include <QString>

namespace orvan {

// One tag whose value is recorded with the events of an alarm, under its interest tag number.
class AlarmInterestTag
{
public:
    AlarmInterestTag(const QString& tagName, int index);

    QString getTagName() const { return tagName; }
    int getInterestTagIndex() const { return index; }

private:
    QString tagName;
    int index;
};

} // namespace orvan
