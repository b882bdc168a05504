#pragma once

#include "tags/Tag.h"

namespace orvan {

// A Bool tag (type code 1).
class DigitalTag : public Tag
{
    Q_OBJECT

public:
    DigitalTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
               const QString& address, QObject* parent = nullptr);
};

} // namespace orvan
