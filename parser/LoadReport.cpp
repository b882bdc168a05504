#include "LoadReport.h"

namespace orvan {

void LoadReport::beginStep(const QString& step, const QString& file)
{
    steps.append(Step{step, file, true, QString()});
}

void LoadReport::setStepFile(const QString& file)
{
    if (!steps.isEmpty())
        steps.last().file = file;
}

void LoadReport::failStep(const QString& message)
{
    if (steps.isEmpty())
        steps.append(Step());
    steps.last().ok = false;
    if (!steps.last().message.isEmpty())
        steps.last().message += QLatin1String("; ");
    steps.last().message += message;
}

} // namespace orvan
