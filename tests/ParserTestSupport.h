#pragma once

#include <QString>

// Shared by the parser tests.

// The path of a fixture below tests/fixtures.
inline QString fixturePath(const QString& kind, const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/") + kind + QLatin1Char('/') + name;
}

// The QString a call throws, as parsers report errors, or a marker when it throws nothing.
template<typename Call>
QString thrownMessage(Call call)
{
    try {
        call();
    } catch (const QString& message) {
        return message;
    }
    return QStringLiteral("<nothing thrown>");
}
