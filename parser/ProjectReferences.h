#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class QRegularExpression;
class QXmlStreamAttributes;

namespace orvan {

// Lists what the files of a project name in one another and is not there: tags the tag
// database lacks, pages without a file and page files the page list lacks, command indexes
// without a script, missing image files, string groups, switch-lamp images, key names and
// linked pages that do not exist, and, as information, tags that no file uses. It reads the
// files itself, with a streaming reader, so it sees every file even when the load stopped
// early; files that are not well-formed XML are read up to their first error.
class ProjectReferences
{
public:
    struct Reference
    {
        // "tag", "tag index" (a page's control naming no entry of the page's tag list),
        // "command", "image", "string group", "lamp image" (a lamp state's image number the
        // switch-lamp library lacks), "key" (a key name the key table lacks), "page",
        // "page link", "page file" (a listed page without one), "page list" (a page file the
        // list lacks), "unused tag"
        QString kind;
        QString name;
        QString file; // relative to the project directory
        int line = 0;
        QString severity; // "warning" for what is missing, "information" for what is unused
        QString message;
    };

    explicit ProjectReferences(const QString& projectDirectory);

    QList<Reference> check();
    // After check: the lower-cased names of the pages that page links show inside other pages.
    QSet<QString> embeddedPages() const;

private:
    struct Use
    {
        QString name;
        QString file;
        int line = 0;
    };
    // What each file defines and names, gathered in one pass over every file.
    struct Definitions
    {
        QMap<QString, Use> tags; // tag name → where it is defined
        bool hasTagDatabase = false;
        QSet<int> commands;
        bool hasScriptFile = false;
        QSet<int> stringGroups;
        bool hasStringTable = false;
        QSet<int> lampImages;
        bool hasLampLibrary = false;
        QHash<int, Use> basePages; // page number → name in the page list
        QHash<int, Use> popupPages;
        bool hasPageList = false;
        QMap<QString, QString> pageFiles; // lower-cased page name → file
        QHash<QString, int> pageRootLines; // lower-cased page name → line of its root element
    };

    void readFile(const QString& fileName);
    void readElement(const QString& fileName, const QString& element, const QXmlStreamAttributes& attributes,
                     int line);
    void readScriptText(const QString& fileName, const QString& text, int line);
    // Calls use(name, line) for the first capture of every match of pattern in a script.
    template<typename Use>
    static void forEachScriptMatch(const QRegularExpression& pattern, const QString& text, int line, Use use);
    void readPageLink(const Use& where, const QXmlStreamAttributes& attributes);
    void useCommand(const Use& where, const QString& index);
    static QString imagePath(const QString& pageFile, const QString& relativePath);
    void useImage(const QString& pageFile, const QString& relativePath, int line);
    // The frames of the animation being read: each run of frames without a file is one reference.
    void useAnimationFrames(const QString& pageFile, int frames, int line);
    // The tag indexes a page's controls name, against the page's own tag list.
    void resolveTagIndexes();

    void addMissing(const QString& kind, const Use& use, const QString& message);
    // Reports each use whose number the file that defines them lacks, when there is that file.
    void resolveNumbers(bool hasDefinitions, const QList<Use>& uses, const QSet<int>& numbers, const QString& kind,
                        const QString& message);
    void resolveTags();
    void resolvePages();

    QString directory;
    Definitions defined;
    // Names used, by kind, in file order.
    QList<Use> tagUses;
    QList<Use> commandUses;
    QList<Use> stringGroupUses;
    QList<Use> lampImageUses;
    QList<Use> pageUses;
    QList<QPair<Use, QPair<bool, int>>> pageLinkUses; // base list?, page number
    // The page lists (base?) that multi page links show whole.
    QSet<bool> multiLinkLists;
    // Per element being read: the groups of the tag database and the objects of a page.
    QStringList groupPath;
    QString objectText;
    QString objectIndex;
    int pageListKind = 0; // 1 inside the base page list, 2 inside the popup list
    // Of the page file being read: its tag list's indexes and the indexes its controls name.
    QSet<int> pageTagIndexes;
    QList<Use> tagIndexUses;
    QList<Reference> references;
};

} // namespace orvan
