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
// Greedy: on one line only the first identifier before "(" counts.
const QString AnyCallPattern = QStringLiteral("(\\w+)(?:\\s*\\(\\s*.*\\))");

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

} // namespace

QStringList runRegEx(const QString& pattern, const QString& text)
{
    return firstCaptures(QRegularExpression(pattern), text);
}

// The three patterns are compiled once: every script of a project is scanned with them.
QStringList getDependentTags(const QString& source)
{
    static const QRegularExpression tagRead(TagReadPattern);
    return firstCaptures(tagRead, source);
}

QStringList getDependentPrograms(const QString& source)
{
    static const QRegularExpression programRun(ProgramRunPattern);
    static const QRegularExpression anyCall(AnyCallPattern);
    return firstCaptures(programRun, source) + firstCaptures(anyCall, source);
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
