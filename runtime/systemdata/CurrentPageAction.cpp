/*
 * Writes the current page index to a tag by building a script and letting GUIScriptAction run it.
 */
#include "CurrentPageAction.h"

#include "gui/PageManager.h"
#include "gui/input/ScriptLiteral.h"

namespace orvan {

CurrentPageAction::CurrentPageAction(const QString& tagName, QObject* parent)
    : GUIScriptAction(QString(), QString(), parent)
    , tagName(tagName)
{
}

void CurrentPageAction::trigger()
{
    const auto* pageManager = qobject_cast<const PageManager*>(parent());
    // The script is rebuilt on each trigger, with -1 when the parent is no PageManager.
    const int index = pageManager ? pageManager->currentPageIndex() : -1;
    setScript(QStringLiteral("tag.setTag(%1, %2)").arg(scriptStringLiteral(tagName)).arg(index));
    GUIScriptAction::trigger();
}

} // namespace orvan
