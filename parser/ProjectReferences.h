#pragma once

#include "SchemaValidator.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>

class QRegularExpression;
class QXmlStreamAttributes;

namespace orvan {

// Lists what the files of a project name in one another and is not there: tags the tag
// database lacks, pages without a file and page files the page list lacks, command indexes
// without a script, missing image files, string groups, switch-lamp images, key names and
// linked pages that do not exist, and, as information, tags that no file uses. It sees every
// file even when the load stopped early: beside a load, it takes what each file names from the
// pass that validates it, and reads the files the load did not validate itself, with a
// streaming reader; files that are not well-formed XML are read up to their first error.
class ProjectReferences
{
public:
    // What one file names, gathered from its validation pass, on the validating thread.
    class FileReader : public ValidationObserver
    {
    public:
        FileReader(const QString& directory, const QString& fileName);
        ~FileReader() override;
        bool startElement(const XmlStartTag& tag) override;
        void endElement() override;
        void characterData(const QString& text, int line) override;
        // The pass has ended with these messages: hands the file to the check collecting.
        void finish(const QVector<ValidationMessage>& messages);

    private:
        std::unique_ptr<ProjectReferences> file;
        const QSet<QString>* wanted;
        bool sawElement = false;
    };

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

    // The kind of a project file, by its name.
    enum FileKind { TagDatabase, ScriptFile, StringTable, PageList, LampLibrary, PageFile, OtherFile };
    static FileKind kindOf(const QString& fileName);

    explicit ProjectReferences(const QString& projectDirectory);
    ~ProjectReferences();

    ProjectReferences(const ProjectReferences&) = delete;
    ProjectReferences& operator=(const ProjectReferences&) = delete;

    // Reads every file now.
    QList<Reference> check();
    // For a check beside a load of the project, before it starts: collects what the files the
    // load validates name as it validates them (without validation, reads the files on another
    // thread meanwhile). finish(), once the load is done, reads the others and gives the list.
    // One check collects at a time.
    void startBesideLoad();
    QList<Reference> finish();
    // How long the check's own reading and resolving took.
    double milliseconds() const { return checkMilliseconds; }
    // The reader for the validation pass of the file at that path: null unless a check is
    // collecting and the file is one of its project's. Thread-safe.
    static std::unique_ptr<FileReader> readerFor(const QString& path);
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
    // One file read, by the streaming reader or a validation pass.
    void beginFile(const QString& fileName);
    void startElement(const QString& element, const QXmlStreamAttributes& attributes, int line);
    void endElement();
    void characterData(const QString& text, int line);
    void endFile();
    // The attributes the check reads in a file of that name (null: all of them).
    static const QSet<QString>* attributesRead(const QString& fileName);
    // Adds what one file read alone named, as if it had been read here.
    void absorb(const ProjectReferences& file);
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
    // Files read during the load, by name.
    std::map<QString, std::unique_ptr<ProjectReferences>> readDuringLoad;
    QFuture<QList<Reference>> concurrentCheck;
    double checkMilliseconds = 0;
    bool collects = false;
    bool checksConcurrently = false;
    // Of the file being read: its name and the elements open.
    QString currentFile;
    FileKind currentKind = OtherFile;
    QStringList elements;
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
