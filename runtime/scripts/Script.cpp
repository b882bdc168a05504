/*
 * Stores a script's data and collects its tag names without duplicates.
 */
#include "scripts/Script.h"

Script::Script(const QString& name, const QString& source, Mode mode)
    : name(name)
    , source(source)
    , mode(mode)
{
}

void Script::insertUsedTag(const QStringList& tagNames)
{
    // Also drops repeats within one call: a, b, a adds a, b.
    for (const QString& tagName : tagNames) {
        if (!usedTags.contains(tagName))
            usedTags.append(tagName);
    }
}
