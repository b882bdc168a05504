#pragma once

#include <orvan/OrvanExport.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

namespace orvan {

class RetainedTagStore;
class Tag;

// The tag registry: every tag of the project by its full lower-case name. It is filled once
// at load time on the GUI thread and only read afterwards, so lookups take no lock.
class ORVAN_EXPORT TagManager : public QObject
{
    Q_OBJECT

public:
    explicit TagManager(QObject* parent = nullptr);
    ~TagManager() override;

    // Takes the tags over (they become children of the manager). Of two tags with the same
    // name the first is found; the second is warned about and kept. With storage on, the
    // tags marked "save" take their last value back at once, before anything subscribes.
    void init(const QList<Tag*>& tags);

    // Null for a name that no tag has. A name with capitals is also tried lower-cased.
    Tag* getTag(const QString& name) const;
    QList<Tag*> getTags() const { return tags; }

    void setErrorTags(const QStringList& names) { errorTags = names; }
    QStringList getErrorTags() const { return errorTags; }

public slots:
    // The tags marked "save" that did not yet take their last value back do so, and keep it
    // from now on (also on StorageWatcher::initializing). Returns how many were restored.
    int attachStorage();

private:
    QList<Tag*> tags;
    QHash<QString, Tag*> byName;
    QStringList errorTags;
    RetainedTagStore* retainedTags = nullptr;
};

} // namespace orvan
