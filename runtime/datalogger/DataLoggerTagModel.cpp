/*
 * Stores one column's fixed properties; the decimal places start at 0 and are set separately
 * afterwards.
 */
#include "DataLoggerTagModel.h"

namespace orvan {

DataLoggerTagModel::DataLoggerTagModel(const QString& tagName, const QString& displayName, int type,
                                       QObject* parent)
    : QObject(parent)
    , tagName(tagName)
    , displayName(displayName)
    , type(type)
{
}

} // namespace orvan
