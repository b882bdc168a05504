#include "LegacySIFParser.h"

#include "ClampedInt.h"
#include "scripts/Script.h"

#include <QFile>
#include <QList>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>
#include <QSharedPointer>

namespace orvan {

namespace {

const QString TagReadPattern =
    QStringLiteral("(?:tag\\s*\\.\\s*getTag\\s*\\(\\s*\")([a-zA-Z0-9_.]+)(?:\"\\s*\\))");
// The dot between "system" and "runScript" is deliberately unescaped: the editor's scripts
// have always been scanned this way.
const QString ProgramRunPattern =
    QStringLiteral("(?:system\\s*.\\s*runScript\\s*\\(\\s*\")([a-zA-Z0-9_.]+)(?:\"\\s*\\))");

// Command scripts always run once, on demand.
constexpr int CommandScriptMode = 1;

struct ScriptNode
{
    QString name;
    QSet<ScriptNode*> callees;
    QSet<QString> programNames;
    QSet<QString> tagNames;
    bool visited = false;
    Script* script = nullptr;
};

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

QStringList firstCaptures(const QRegularExpression& expression, const QString& text)
{
    QStringList captures;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext())
        captures.append(it.next().captured(1));
    return captures;
}

// The characters of the pattern classes \w and \s, which match ASCII only.
bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isSpaceChar(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// The names the pattern (\w+)(?:\s*\(\s*.*\)) captures, matched globally, found in one pass
// instead of by the pattern, whose backtracking is quadratic on long lines ("a(a(a(...").
// A match is a whole run of word characters, blanks (newlines too), "(", blanks, and then
// anything up to the last ")" of the line those blanks end on; the next match starts after it.
QStringList calledNames(const QString& source)
{
    const int size = source.size();
    // For each position, the last ")" at or after it on the same line, or -1.
    QVector<int> lastCloseOnLine(size + 1, -1);
    int lastClose = -1;
    for (int i = size - 1; i >= 0; --i) {
        if (source.at(i) == QLatin1Char('\n'))
            lastClose = -1;
        else if (lastClose < 0 && source.at(i) == QLatin1Char(')'))
            lastClose = i;
        lastCloseOnLine[i] = lastClose;
    }

    QStringList names;
    int position = 0;
    while (position < size) {
        if (!isWordChar(source.at(position))) {
            ++position;
            continue;
        }
        const int nameStart = position;
        while (position < size && isWordChar(source.at(position)))
            ++position;
        const int nameEnd = position;
        int next = nameEnd;
        while (next < size && isSpaceChar(source.at(next)))
            ++next;
        if (next == size || source.at(next) != QLatin1Char('('))
            continue;
        ++next;
        while (next < size && isSpaceChar(source.at(next)))
            ++next;
        const int close = lastCloseOnLine[next];
        if (close < 0)
            continue;
        names.append(source.mid(nameStart, nameEnd - nameStart));
        position = close + 1;
    }
    return names;
}

} // namespace

QStringList runRegEx(const QString& pattern, const QString& text)
{
    return firstCaptures(QRegularExpression(pattern), text);
}

// The two patterns are compiled once: every script of a project is scanned with them.
QStringList getDependentTags(const QString& source)
{
    static const QRegularExpression tagRead(TagReadPattern);
    return firstCaptures(tagRead, source);
}

QStringList getDependentPrograms(const QString& source)
{
    static const QRegularExpression programRun(ProgramRunPattern);
    return firstCaptures(programRun, source) + calledNames(source);
}

LegacySIFParser::LegacySIFParser() = default;
LegacySIFParser::~LegacySIFParser() = default;

QString LegacySIFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/SIF.xsd");
}

QHash<QString, Script*>& LegacySIFParser::getGlobalScripts()
{
    return globalScripts;
}

QHash<int, Script*>& LegacySIFParser::getCommandScripts()
{
    return commandScripts;
}

void LegacySIFParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);

    QFile file(filePath);
    loadDocument(file);
    parseProgramList(firstElement(QStringLiteral("ProgramLists")));
    parseCommandList(firstElement(QStringLiteral("CommandLists")));
    file.close();

    // The command scripts take the closed tag sets of the programs they call.
    addProgramTagDependency();
    addScriptTagDependency();
}

void LegacySIFParser::parseProgramList(const QDomNode& node)
{
    forEachChildNode(node, [this](const QDomNode& child) { parseProgram(child); });
}

void LegacySIFParser::parseCommandList(const QDomNode& node)
{
    forEachChildNode(node, [this](const QDomNode& child) { parseCommand(child); });
}

QString LegacySIFParser::parseScriptSource(const QDomNode& node) const
{
    const QDomNode source = node.firstChild();
    if (!source.isCDATASection())
        throw locatedAt(node, QStringLiteral("Script is not a CDATA section"));
    return source.toCDATASection().data();
}

void LegacySIFParser::parseProgram(const QDomNode& node)
{
    const QString source = parseScriptSource(node);
    const QString name = parseAttribute(node, QStringLiteral("Name"));
    const int mode = parseIntAttribute(node, QStringLiteral("Startup"));
    const int period = parseIntAttribute(node, QStringLiteral("Period"));

    Script* script = new Script(name, source, static_cast<Script::Mode>(mode));
    // The file gives seconds, the runtime counts milliseconds.
    script->setPeriod(ClampedInt::product(period, 1000));
    // A later program of the same name replaces the earlier one, which nobody else holds.
    delete globalScripts.value(name);
    globalScripts[name] = script;
}

void LegacySIFParser::parseCommand(const QDomNode& node)
{
    const QString source = parseScriptSource(node);
    const int index = parseIntAttribute(node, QStringLiteral("index"));

    delete commandScripts.value(index);
    commandScripts[index] = new Script(QStringLiteral("noname"), source,
                                       static_cast<Script::Mode>(CommandScriptMode));
}

void LegacySIFParser::addProgramTagDependency()
{
    QList<QSharedPointer<ScriptNode>> nodes;
    QHash<QString, QSharedPointer<ScriptNode>> nodesByName;

    for (Script* script : qAsConst(globalScripts)) {
        auto node = QSharedPointer<ScriptNode>::create();
        node->programNames = toSet(getDependentPrograms(script->getScript()));
        node->tagNames = toSet(getDependentTags(script->getScript()));
        node->name = script->getName();
        node->script = script;
        nodes.append(node);
        nodesByName.insert(node->name, node);
    }

    for (const QSharedPointer<ScriptNode>& node : qAsConst(nodes)) {
        for (const QString& programName : qAsConst(node->programNames)) {
            const QSharedPointer<ScriptNode> callee = nodesByName.value(programName);
            if (callee)
                node->callees.insert(callee.data());
        }
    }

    // Breadth-first walk from every node on its own: the visited marks stop cycles, and each
    // program collects the tags of everything it reaches, whatever order the table has.
    for (const QSharedPointer<ScriptNode>& start : qAsConst(nodes)) {
        for (const QSharedPointer<ScriptNode>& node : qAsConst(nodes))
            node->visited = false;
        QQueue<ScriptNode*> queue;
        queue.enqueue(start.data());
        while (!queue.isEmpty()) {
            const ScriptNode* current = queue.dequeue();
            for (ScriptNode* callee : current->callees) {
                if (callee->visited)
                    continue;
                callee->visited = true;
                start->tagNames.unite(callee->tagNames);
                queue.enqueue(callee);
            }
        }
    }

    for (const QSharedPointer<ScriptNode>& node : qAsConst(nodes))
        node->script->insertUsedTag(node->tagNames.values());
}

void LegacySIFParser::addScriptTagDependency()
{
    for (Script* command : qAsConst(commandScripts)) {
        const QStringList programs = getDependentPrograms(command->getScript());
        const QStringList tags = getDependentTags(command->getScript());
        for (const QString& program : programs) {
            const auto it = globalScripts.constFind(program);
            if (it != globalScripts.constEnd())
                command->insertUsedTag(it.value()->getUsedTags());
        }
        command->insertUsedTag(tags);
    }
}

} // namespace orvan
