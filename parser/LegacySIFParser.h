#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

class Script;

namespace orvan {

// Pattern, text → capture group 1 of every match, in match order (duplicates kept).
QStringList runRegEx(const QString& pattern, const QString& text);
// Tag names a script source reads through tag.getTag("...").
QStringList getDependentTags(const QString& source);
// Names a script source may call: system.runScript("...") first, then any identifier
// in front of a parenthesised argument list.
QStringList getDependentPrograms(const QString& source);

// Reads the script file: global programs keyed by name and command scripts keyed by index,
// and records for each script the tags it reads itself or through the programs it calls.
class LegacySIFParser : public LegacyBaseFileParser
{
public:
    LegacySIFParser();
    ~LegacySIFParser() override;

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QHash<QString, Script*>& getGlobalScripts();
    QHash<int, Script*>& getCommandScripts();

    void parseProgramList(const QDomNode& node);
    void parseProgram(const QDomNode& node);
    void parseCommandList(const QDomNode& node);
    void parseCommand(const QDomNode& node);

    void addProgramTagDependency();
    void addScriptTagDependency();

private:
    QString parseScriptSource(const QDomNode& node) const;

    QHash<QString, Script*> globalScripts;
    QHash<int, Script*> commandScripts;
};

} // namespace orvan
