#pragma once

#include "tags/Tag.h"

namespace orvan {

// A text tag (type code 16). With a length above 0, written texts are cut to that length.
class StringTag : public Tag
{
    Q_OBJECT

public:
    StringTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
              const QString& address, unsigned int length, QObject* parent = nullptr);

    unsigned int getLength() const { return length; }

protected:
    QVariant convertValue(const QVariant& value) const override;

private:
    const unsigned int length;
};

} // namespace orvan
