#pragma once

// Small file helpers for tests that make variants of a fixture project in a temporary directory.

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace orvan {

inline QString readTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool writeTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// Gives every attribute `name` in the text the value `value`.
inline QString setXmlAttribute(QString text, const QString& name, const QString& value)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"[^\"]*\"").arg(name));
    return text.replace(pattern, name + QStringLiteral("=\"") + value + QLatin1Char('"'));
}

} // namespace orvan
