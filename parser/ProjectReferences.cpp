/*
 * Cross-checks the XML files of one project directory: it gathers what they define (tags,
 * commands, string groups, lamp images, pages) and what they name, and reports names without a
 * definition and tags without a use. Files arrive either through a FileReader, fed while the load
 * validates them, or through readFile(), which parses them here; both drive beginFile(),
 * startElement(), characterData(), endElement() and endFile() in that order. check() merges the
 * results and compares uses with definitions once the files are read, since a definition may lie
 * in a later file. startBesideLoad() comes before the load and finish() after it. The collecting
 * pointer is shared between threads and guarded by collectingMutex.
 */
#include "ProjectReferences.h"

#include "KeyCodes.h"
#include "LoadReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <algorithm>
#include <mutex>

namespace orvan {

namespace {
// Warning marks a name that nothing defines; Information marks a tag that is defined but that no
// file uses.
const QString Warning = QStringLiteral("warning");
const QString Information = QStringLiteral("information");

bool hasSuffix(const QString& fileName, const char* kind)
{
    // The kind is the second-last part of the name: "Main.XPG.xml" and "main.xpg.XML" both match
    // "XPG", while "MainXPG.xml" does not, because the dot before the kind is part of the match.
    return fileName.endsWith(QLatin1Char('.') + QLatin1String(kind) + QLatin1String(".xml"), Qt::CaseInsensitive);
}

// The page name of a page file, as the page manager knows it: the text before the first dot.
QString pageNameOf(const QString& fileName)
{
    // "Main.XPG.xml" gives "main". Uses of page names are lowercased too, so the lookups in
    // resolvePages() ignore case.
    return fileName.section(QLatin1Char('.'), 0, 0).toLower();
}

// The loader reads the switch-lamp images from this file only.
bool isLampLibrary(const QString& fileName)
{
    // Unlike hasSuffix(), this compares the whole name and its case.
    return fileName == QLatin1String("SwitchLamp.GLB.xml");
}
} // namespace

// The kind decides which elements readElement() looks at and which attributes a FileReader copies.
// OtherFile does not mean ignored: such a file defines nothing here, but the tags, commands and
// images it names are still checked.
ProjectReferences::FileKind ProjectReferences::kindOf(const QString& fileName)
{
    if (hasSuffix(fileName, "DBX"))
        return TagDatabase;
    if (hasSuffix(fileName, "SIF"))
        return ScriptFile;
    if (hasSuffix(fileName, "XSF"))
        return StringTable;
    if (hasSuffix(fileName, "PGS"))
        return PageList;
    if (isLampLibrary(fileName))
        return LampLibrary;
    return hasSuffix(fileName, "XPG") ? PageFile : OtherFile;
}

namespace {

// Attributes that hold the index of a command script. An index of 0 or less names none.
const QStringList& commandAttributes()
{
    // Built on the first call. The language guarantees one initialization of a local static even
    // when several threads arrive together, which matters because files can be read on more than
    // one thread.
    static const QStringList names = {
        QStringLiteral("OpenCommandIndex"), QStringLiteral("CloseCommandIndex"), QStringLiteral("CommandIndex"),
        QStringLiteral("ControlConditionID"), QStringLiteral("TouchCondition"), QStringLiteral("LoginAction"),
        QStringLiteral("LogoutAction"), QStringLiteral("AlarmOffActOffset"), QStringLiteral("AlarmAckActOffset"),
    };
    return names;
}

// Attributes of page controls and lamps that hold an index into the page's tag list; a
// negative index names none.
bool isTagIndexAttribute(const QStringRef& name)
{
    // "PointIdx", "PointVisible" and "Point12Index" match; "PointColor" does not, and neither does
    // "PointIndex2", as the pattern is anchored at both ends.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:Point(?:Idx|Index|PageNum|PosX|PosY|Visible)|Point[0-9]+Index|OffsetPointIndex)$"));
    // Most attributes are told apart by their first letters, without the pattern.
    return (name.startsWith(QLatin1String("Point")) || name.startsWith(QLatin1String("OffsetPoint")))
            && pattern.match(name).hasMatch();
}

// The tag names a script reads or writes.
const QRegularExpression& scriptTagPattern()
{
    // Captures Tank.Level from tag.getTag("Tank.Level"). The name has to be a quoted literal: a
    // call with a variable, such as tag.getTag(name), does not match and adds no use.
    static const QRegularExpression pattern(
        QStringLiteral("tag\\s*\\.\\s*(?:getTag|setTag)\\s*\\(\\s*[\"']([a-zA-Z0-9_.]+)[\"']"));
    return pattern;
}
// The page names a script opens or closes.
const QRegularExpression& scriptPagePattern()
{
    // Takes whatever stands between the quotes, so unlike a tag name a page name may hold blanks
    // or other characters.
    static const QRegularExpression pattern(
        QStringLiteral("page\\s*\\.\\s*(?:openPage|closePage)\\s*\\(\\s*[\"']([^\"']+)[\"']"));
    return pattern;
}
} // namespace

namespace {
// The check that collects what the files of a load name, as the load validates them.
std::mutex collectingMutex;
// Not owned. Read and written under collectingMutex, and reset by finish() or the destructor of
// the check it points to.
ProjectReferences* collecting = nullptr;
} // namespace

// The path is made absolute because readerFor() compares it with the absolute directory of the
// file being validated; a relative path would not match there.
ProjectReferences::ProjectReferences(const QString& projectDirectory)
    : directory(QDir(projectDirectory).absolutePath())
{
}

// Withdraws the check when finish() did not. If a later check has registered in the meantime, its
// pointer is left alone.
ProjectReferences::~ProjectReferences()
{
    if (!collects)
        return;
    std::lock_guard<std::mutex> lock(collectingMutex);
    if (collecting == this)
        collecting = nullptr;
}

// Picks one of two ways to read the files. With validation on, the check registers itself and lets
// the validating parser feed it, so those files need no second parse; with validation off there is
// no such parser, and check() runs on a thread of its own.
void ProjectReferences::startBesideLoad()
{
    // An application without this property yields an invalid QVariant, which counts as validation
    // being on.
    const QVariant skipValidation = QCoreApplication::instance()->property("skip-validation");
    if (skipValidation.isValid() && skipValidation.toBool()) {
        // Nothing is validated: the files are read on another thread while the load runs.
        checksConcurrently = true;
        // The task works on this object's own members, so the object has to outlive it, and
        // nothing else may touch those members until finish() has waited for the result.
        concurrentCheck = QtConcurrent::run([this] {
            QElapsedTimer timer;
            timer.start();
            QList<Reference> found = check();
            checkMilliseconds = double(timer.nsecsElapsed()) / 1e6;
            return found;
        });
        return;
    }
    // A check that starts while another is registered takes its place; from then on finished files
    // go to the new one.
    std::lock_guard<std::mutex> lock(collectingMutex);
    collecting = this;
    collects = true;
}

// Called once, after the load. In the concurrent mode it blocks until the other thread is done;
// otherwise the comparison runs here, on the calling thread.
QList<ProjectReferences::Reference> ProjectReferences::finish()
{
    if (checksConcurrently)
        return concurrentCheck.result();
    {
        // Unregistering comes before check(): a FileReader that finishes later then finds no
        // collector and cannot add to readDuringLoad while check() walks it without the lock. The
        // lock ends with this block, so it is not held during the long part.
        std::lock_guard<std::mutex> lock(collectingMutex);
        if (collecting == this)
            collecting = nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    QList<Reference> found = check();
    checkMilliseconds = double(timer.nsecsElapsed()) / 1e6;
    return found;
}

// Gives the validating parser something to feed, or null when nobody is collecting or the file is
// outside the check's directory. The lock covers the use of the collecting pointer; the reader
// gets the directory as a value and does not depend on the check staying alive.
std::unique_ptr<ProjectReferences::FileReader> ProjectReferences::readerFor(const QString& path)
{
    std::lock_guard<std::mutex> lock(collectingMutex);
    if (!collecting)
        return nullptr;
    const QFileInfo info(path);
    // The directory must be the same one, not a folder below it, because check() lists the *.xml
    // files of that directory alone and would not look up a result from elsewhere.
    if (info.absolutePath() != collecting->directory || !info.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return nullptr;
    return std::unique_ptr<FileReader>(new FileReader(collecting->directory, info.fileName()));
}

// A reader collects into a private ProjectReferences, so files can be read on several threads
// without a lock until finish(). That private object is not registered as a collector, so its
// destructor does not take the mutex. A null set of wanted attributes means that all are copied.
ProjectReferences::FileReader::FileReader(const QString& directory, const QString& fileName)
    : file(new ProjectReferences(directory))
    , wanted(attributesRead(fileName))
{
    file->beginFile(fileName);
}

ProjectReferences::FileReader::~FileReader() = default;

bool ProjectReferences::FileReader::startElement(const XmlStartTag& tag)
{
    QXmlStreamAttributes attributes;
    for (int index = 0; index < tag.attributeCount(); ++index) {
        const QString name = tag.attributeName(index);
        // Skipping unwanted attributes saves fetching and copying their values, which counts in a
        // tag database with very many tags.
        if (!wanted || wanted->contains(name))
            attributes.append(name, tag.attributeValue(index));
    }
    file->startElement(tag.name(), attributes, tag.line());
    sawElement = true;
    return true;
}

void ProjectReferences::FileReader::endElement()
{
    file->endElement();
}

void ProjectReferences::FileReader::characterData(const QString& text, int line)
{
    file->characterData(text, line);
}

// Hands the collected file to the registered check, or drops it so that check() reads the file
// itself. Violations of the schema do not matter here: such a file was still read to its end and
// what it names is complete.
void ProjectReferences::FileReader::finish(const QVector<ValidationMessage>& messages)
{
    // A file the parser gave up on, or did not read (a verdict it remembered), is read again by
    // the check itself, up to where its own reader stops.
    const bool notXml = std::any_of(messages.cbegin(), messages.cend(), [](const ValidationMessage& message) {
        // Messages with the code XSDError concern the schema; one with another code is taken to
        // mean that parsing broke off and the collection may be partial.
        return message.code != QLatin1String("XSDError");
    });
    if (notXml || !sawElement)
        return;
    // The page's tag indexes are settled before the handover, because absorb() does not carry the
    // per-file lists they are settled from.
    file->endFile();
    // A file read twice replaces what it named before; that goes once the lock is released.
    std::unique_ptr<ProjectReferences> replaced;
    // Declared after replaced, so it is destroyed first: the old collection is freed with the
    // mutex already released.
    std::lock_guard<std::mutex> lock(collectingMutex);
    // The collector may have been withdrawn or exchanged since readerFor() made this reader, so
    // both its presence and its directory are tested again.
    if (collecting && collecting->directory == file->directory) {
        // The first result for a file creates an empty entry, and replaced then stays null. After
        // the move the reader no longer has a collection and must not be fed again.
        std::unique_ptr<ProjectReferences>& read = collecting->readDuringLoad[file->currentFile];
        replaced = std::move(read);
        read = std::move(file);
    }
}

// These sets have to cover what readElement() looks up for the same kind. An attribute read there
// but absent here would be found when readFile() parses the file and be missing when the
// validating parser feeds it, so results would depend on the mode.
const QSet<QString>* ProjectReferences::attributesRead(const QString& fileName)
{
    // The files that define what others name are read for a few attributes; every other file
    // for all of them.
    static const QSet<QString> tagDatabase{QStringLiteral("Name")};
    static const QSet<QString> scripts{QStringLiteral("index")};
    static const QSet<QString> strings{QStringLiteral("GroupIndex")};
    static const QSet<QString> pageList{QStringLiteral("key"), QStringLiteral("value")};
    switch (kindOf(fileName)) {
    case TagDatabase:
        return &tagDatabase;
    case ScriptFile:
        return &scripts;
    case StringTable:
        return &strings;
    case PageList:
        return &pageList;
    // The lamp library and page files land here too: they name tags, commands and images through
    // many attributes.
    default:
        return nullptr;
    }
}

// Adds one file's collection to this one. Definitions with the same key are replaced by those of
// the later file, as they would be if the file were read directly; uses and ready-made references
// are appended. pageFiles is not merged because check() fills it from the directory listing.
void ProjectReferences::absorb(const ProjectReferences& file)
{
    const Definitions& more = file.defined;
    for (auto it = more.tags.cbegin(); it != more.tags.cend(); ++it)
        defined.tags.insert(it.key(), it.value());
    defined.hasTagDatabase = defined.hasTagDatabase || more.hasTagDatabase;
    defined.commands.unite(more.commands);
    defined.hasScriptFile = defined.hasScriptFile || more.hasScriptFile;
    defined.stringGroups.unite(more.stringGroups);
    defined.hasStringTable = defined.hasStringTable || more.hasStringTable;
    defined.lampImages.unite(more.lampImages);
    defined.hasLampLibrary = defined.hasLampLibrary || more.hasLampLibrary;
    for (auto it = more.basePages.cbegin(); it != more.basePages.cend(); ++it)
        defined.basePages.insert(it.key(), it.value());
    for (auto it = more.popupPages.cbegin(); it != more.popupPages.cend(); ++it)
        defined.popupPages.insert(it.key(), it.value());
    defined.hasPageList = defined.hasPageList || more.hasPageList;
    for (auto it = more.pageRootLines.cbegin(); it != more.pageRootLines.cend(); ++it)
        defined.pageRootLines.insert(it.key(), it.value());
    tagUses += file.tagUses;
    commandUses += file.commandUses;
    stringGroupUses += file.stringGroupUses;
    lampImageUses += file.lampImageUses;
    pageUses += file.pageUses;
    pageLinkUses += file.pageLinkUses;
    multiLinkLists.unite(file.multiLinkLists);
    references += file.references;
}

// Reads or merges the files in the order of the listing, then resolves. Results accumulate in the
// members, so it is meant to run once per object.
QList<ProjectReferences::Reference> ProjectReferences::check()
{
    const QStringList files = QDir(directory).entryList({QStringLiteral("*.xml")}, QDir::Files);
    for (const QString& fileName : files) {
        // Page files are known by their names alone, so a page whose content cannot be read still
        // counts as present.
        if (hasSuffix(fileName, "XPG"))
            defined.pageFiles.insert(pageNameOf(fileName), fileName);
    }
    for (const QString& fileName : files) {
        const auto read = readDuringLoad.find(fileName);
        // Merging here, at the file's place in the listing, keeps the order of duplicates the same
        // whether a file was collected during the load or is read now.
        if (read != readDuringLoad.end())
            absorb(*read->second);
        else
            readFile(fileName);
    }
    // The merged collections are copies by now and are dropped before the comparison.
    readDuringLoad.clear();
    resolveTags();
    resolvePages();
    resolveNumbers(defined.hasScriptFile, commandUses, defined.commands, QStringLiteral("command"),
                   QStringLiteral("Command %1 is not in the script file"));
    resolveNumbers(defined.hasStringTable, stringGroupUses, defined.stringGroups, QStringLiteral("string group"),
                   QStringLiteral("String group %1 is not in the string table"));
    resolveNumbers(defined.hasLampLibrary, lampImageUses, defined.lampImages, QStringLiteral("lamp image"),
                   QStringLiteral("Switch-lamp image %1 is not in the switch-lamp library"));
    // A stable sort keeps references of the same file and line in the order they were found: those
    // made while reading, then tags, pages, commands, string groups and lamp images.
    std::stable_sort(references.begin(), references.end(), [](const Reference& a, const Reference& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return references;
}

void ProjectReferences::readFile(const QString& fileName)
{
    QFile file(directory + QLatin1Char('/') + fileName);
    // A file that cannot be opened is skipped before beginFile(), so its kind does not count as
    // present. With an unreadable tag database as the sole one, tag uses are not checked at all
    // instead of being reported one by one.
    if (!file.open(QIODevice::ReadOnly))
        return;
    beginFile(fileName);
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    // A token starts where the previous one ended: that is the line of a start tag's "<".
    int line = 1;
    // The loop also ends at a syntax error; what was read before it is kept.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The reader reports no blanks before the root element: its line is read back.
            if (elements.isEmpty())
                line = LoadReport::startTagPosition(file.fileName(), int(reader.lineNumber()),
                                                    int(reader.columnNumber())).first;
            startElement(reader.name().toString(), reader.attributes(), line);
        } else if (token == QXmlStreamReader::EndElement) {
            endElement();
        } else if (token == QXmlStreamReader::Characters && reader.isCDATA()) {
            // Script text is taken from CDATA sections; ordinary character data is passed over.
            // The line is where the section starts, and readScriptText() counts on from it.
            characterData(reader.text().toString(), line);
        }
        line = int(reader.lineNumber());
    }
    endFile();
}

// Resets what belongs to a single file and leaves the definitions and uses to grow. The presence
// flags are set as soon as a file of the kind is begun, even if it turns out to define nothing:
// with an empty tag database every tag used is reported.
void ProjectReferences::beginFile(const QString& fileName)
{
    currentFile = fileName;
    currentKind = kindOf(fileName);
    defined.hasTagDatabase = defined.hasTagDatabase || currentKind == TagDatabase;
    defined.hasScriptFile = defined.hasScriptFile || currentKind == ScriptFile;
    defined.hasStringTable = defined.hasStringTable || currentKind == StringTable;
    defined.hasPageList = defined.hasPageList || currentKind == PageList;
    defined.hasLampLibrary = defined.hasLampLibrary || currentKind == LampLibrary;
    // A file that broke off leaves open elements behind; without this the next file's root would
    // not be recognized as one.
    elements.clear();
    groupPath.clear();
    objectText.clear();
    objectIndex.clear();
    // 0 stands for outside a page list, 1 for the base list and 2 for the popup list.
    pageListKind = 0;
    pageTagIndexes.clear();
    tagIndexUses.clear();
}

void ProjectReferences::startElement(const QString& element, const QXmlStreamAttributes& attributes, int line)
{
    // With no element open, this is the root. Its line is kept for a page file that the page list
    // lacks, since that report has no other place to point to.
    if (elements.isEmpty() && currentKind == PageFile)
        defined.pageRootLines.insert(pageNameOf(currentFile), line);
    elements.append(element);
    readElement(currentFile, element, attributes, line);
}

void ProjectReferences::endElement()
{
    // The order of the tests matters: takeLast() has to run for each closing element, not just for
    // a Group, or the stack would drift. groupPath is filled in tag databases only, hence the last
    // test.
    if (!elements.isEmpty() && elements.takeLast() == QLatin1String("Group") && !groupPath.isEmpty())
        groupPath.removeLast();
}

void ProjectReferences::characterData(const QString& text, int line)
{
    if (currentKind == ScriptFile)
        readScriptText(currentFile, text, line);
}

// Tag indexes refer to the page's own list, which may come after the controls that use it, so they
// can be settled only at the end of the file and not in check().
void ProjectReferences::endFile()
{
    if (currentKind == PageFile)
        resolveTagIndexes();
}

void ProjectReferences::resolveTagIndexes()
{
    // With TagInfo entries 0, 1 and 2, a control that uses index 3 is reported and one that uses 2
    // is not. Uses gathered in files that are not pages are discarded by the next beginFile().
    for (const Use& use : qAsConst(tagIndexUses)) {
        if (!pageTagIndexes.contains(use.name.toInt()))
            addMissing(QStringLiteral("tag index"), use,
                       QStringLiteral("Tag index %1 is not in the page's tag list").arg(use.name));
    }
}

// Sorts one start tag into definitions and uses. The four defining kinds return early; the rest
// runs for pages, the lamp library and other files. A missing attribute reads as an empty string
// and, as a number, as 0.
void ProjectReferences::readElement(const QString& fileName, const QString& element,
                                    const QXmlStreamAttributes& attributes, int line)
{
    const auto value = [&](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
    const auto has = [&](const char* name) { return attributes.hasAttribute(QLatin1String(name)); };
    // Carries only the place; the helpers that receive it supply the name.
    const Use where{QString(), fileName, line};

    if (currentKind == TagDatabase) {
        if (element == QLatin1String("Group")) {
            groupPath.append(value("Name"));
        } else if (element == QLatin1String("Tag") && has("Name")) {
            // Groups nest into a dotted name: Tag "Level" in Group "Tank" in Group "Plant" becomes
            // "plant.tank.level", the lowercase form in which uses are stored as well.
            const QString name = (groupPath + QStringList(value("Name"))).join(QLatin1Char('.')).toLower();
            defined.tags.insert(name, Use{name, fileName, line});
        }
        return;
    }
    if (currentKind == ScriptFile) {
        // A Command without an index is entered as 0, which has no effect because useCommand()
        // drops indexes of 0 or less.
        if (element == QLatin1String("Command"))
            defined.commands.insert(value("index").toInt());
        return;
    }
    if (currentKind == StringTable) {
        if (element == QLatin1String("TableGroup"))
            defined.stringGroups.insert(value("GroupIndex").toInt());
        return;
    }
    if (currentKind == PageList) {
        if (element == QLatin1String("Page")) {
            // The page list element this entry is in decides its map.
            auto& pages = pageListKind == 1 ? defined.basePages : defined.popupPages;
            // An entry outside both lists is dropped; without this test it would fall into the
            // popup map. When a key occurs twice, the later entry wins.
            if (pageListKind != 0)
                pages.insert(value("key").toInt(), Use{value("value"), fileName, line});
        } else {
            // The list is switched by the start of an element, not by its end: an element that is
            // neither Page nor one of the two lists sets it back to 0.
            pageListKind = element == QLatin1String("BasePageList") ? 1
                    : element == QLatin1String("PopupPageList") ? 2 : 0;
        }
        return;
    }

    // No return here: the library both defines images and names things itself, so it goes through
    // the checks below too.
    if (currentKind == LampLibrary && element == QLatin1String("Object"))
        defined.lampImages.insert(value("index").toInt());
    if (!value("TagName").isEmpty())
        tagUses.append(Use{value("TagName").toLower(), fileName, line});
    if (element == QLatin1String("TagInfo"))
        pageTagIndexes.insert(value("index").toInt());
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (isTagIndexAttribute(attribute.name()) && attribute.value().toInt() >= 0)
            tagIndexUses.append(Use{attribute.value().toString(), fileName, line});
    }
    for (const QString& attribute : commandAttributes()) {
        if (attributes.hasAttribute(attribute))
            useCommand(where, attributes.value(attribute).toString());
    }

    if (element == QLatin1String("ObjectBase")) {
        // Remembered for the BitmapDetails and AnimationDetails that follow, whose image names are
        // built from the object's text and index. The values stay until the next ObjectBase.
        objectText = value("ObjectText");
        objectIndex = value("index");
        // The switch-lamp library names its images directly.
        if (has("img"))
            useImage(fileName, value("img"), line);
    } else if (element == QLatin1String("BitmapDetails") && currentKind == PageFile) {
        // For text "Button" and index 3 in Main.XPG.xml the file looked for is
        // img/Main/Button_3.bmp.
        useImage(fileName, objectText + QLatin1Char('_') + objectIndex + QLatin1String(".bmp"), line);
    } else if (element == QLatin1String("AnimationDetails")) {
        useAnimationFrames(fileName, value("NumberOfImages").toInt(), line);
    } else if (element == QLatin1String("Status") && currentKind == PageFile) {
        // A lamp state and its image number in the switch-lamp library.
        lampImageUses.append(Use{QString::number(value("value").toInt()), fileName, line});
    } else if (element == QLatin1String("KeyInputDetails") && has("KeyCode")
               && !keyCodesByName().contains(value("KeyCode"))) {
        // The key table is built in, so a missing key can be reported at once without waiting for
        // other files.
        addMissing(QStringLiteral("key"), Use{value("KeyCode"), fileName, line},
                   QStringLiteral("Key %1 is not in the key table").arg(value("KeyCode")));
    } else if (element == QLatin1String("PageLinkDetails")) {
        readPageLink(where, attributes);
    } else if (element == QLatin1String("OpenPageDetails") || element == QLatin1String("ClosePageDetails")) {
        // The text may be a file name: "Main.XPG.xml" and "main" both become "main".
        pageUses.append(Use{value("Text").section(QLatin1Char('.'), 0, 0).toLower(), fileName, line});
    } else if (element == QLatin1String("tag") && value("AlarmAction") == QLatin1String("CommandScripts")) {
        useCommand(where, value("Handle"));
    } else if (element == QLatin1String("tag") && value("AlarmAction") == QLatin1String("OpenPages")) {
        pageUses.append(Use{value("PageName").section(QLatin1Char('.'), 0, 0).toLower(), fileName, line});
    } else if (element == QLatin1String("Alarm") && value("UseStrTbl") == QLatin1String("true")) {
        stringGroupUses.append(Use{value("RefTableIndex"), fileName, line});
    }
    // Outside the chain above, because the attributes decide here as well: an element handled
    // there may also carry a StringGroupNo.
    if ((element == QLatin1String("MultistringValueDetails") || element == QLatin1String("StringValueControlDetails"))
        && has("GroupNo"))
        stringGroupUses.append(Use{value("GroupNo"), fileName, line});
    // A negative number names no group.
    if (has("StringGroupNo") && value("StringGroupNo").toInt() >= 0)
        stringGroupUses.append(Use{value("StringGroupNo"), fileName, line});
}

template<typename UseMatch>
void ProjectReferences::forEachScriptMatch(const QRegularExpression& pattern, const QString& text, int line,
                                           UseMatch use)
{
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        use(match.captured(1).toLower(), line + text.leftRef(match.capturedStart()).count(QLatin1Char('\n')));
    }
}

void ProjectReferences::readScriptText(const QString& fileName, const QString& text, int line)
{
    forEachScriptMatch(scriptTagPattern(), text, line,
                       [&](const QString& name, int at) { tagUses.append(Use{name, fileName, at}); });
    forEachScriptMatch(scriptPagePattern(), text, line,
                       [&](const QString& name, int at) { pageUses.append(Use{name, fileName, at}); });
}

// The lowercase names of pages shown inside others through page links. A multi link does not say
// which pages it shows, so all pages of its list are counted. Meaningful once check() has gathered
// the links and the page list.
QSet<QString> ProjectReferences::embeddedPages() const
{
    QSet<QString> embedded;
    for (const auto& link : pageLinkUses) {
        const QHash<int, Use>& pages = link.second.first ? defined.basePages : defined.popupPages;
        embedded.insert(pages.value(link.second.second).name.toLower());
    }
    for (const bool base : multiLinkLists) {
        for (const Use& page : base ? defined.basePages : defined.popupPages)
            embedded.insert(page.name.toLower());
    }
    // A link to a number that the list lacks yields an empty name, which is taken out here.
    embedded.remove(QString());
    return embedded;
}

// Records the page by number, as the page list that gives it a name may be read after this file.
// For a multi link only the list is noted, true for base and false for popup.
void ProjectReferences::readPageLink(const Use& where, const QXmlStreamAttributes& attributes)
{
    const QString control = attributes.value(QLatin1String("ControlType")).toString();
    const bool base = attributes.value(QLatin1String("PageType")) == QLatin1String("general");
    // Only single links name one page; a multi link embeds the pages of its own list.
    if (control != QLatin1String("SinglePageTag") && control != QLatin1String("AlwaysVisible")) {
        if (control == QLatin1String("MultiPageTag"))
            multiLinkLists.insert(base);
        return;
    }
    const int number = attributes.value(QLatin1String("PageNum")).toInt();
    pageLinkUses.append(qMakePair(where, qMakePair(base, number)));
}

void ProjectReferences::useCommand(const Use& where, const QString& index)
{
    // Rewrites the number in plain form, so "007" is stored as "7". Text that is not a number
    // converts to 0 and is dropped like any index that names no command.
    if (index.toInt() > 0)
        commandUses.append(Use{QString::number(index.toInt()), where.file, where.line});
}

// The page folder keeps the case of the file name, unlike the lowercase page names used for
// lookups, because it has to match a folder on disk.
QString ProjectReferences::imagePath(const QString& pageFile, const QString& relativePath)
{
    // Page bitmaps lie in img/<page>/ beside the page file; the library's are named as they lie.
    return hasSuffix(pageFile, "XPG")
            ? QLatin1String("img/") + pageFile.section(QLatin1Char('.'), 0, 0) + QLatin1Char('/') + relativePath
            : relativePath;
}

// Checked against the disk right away, as no other project file has a say in it. The path is taken
// from the project directory.
void ProjectReferences::useImage(const QString& pageFile, const QString& relativePath, int line)
{
    const QString path = imagePath(pageFile, relativePath);
    if (!QFileInfo::exists(directory + QLatin1Char('/') + path))
        addMissing(QStringLiteral("image"), Use{path, pageFile, line},
                   QStringLiteral("Image file %1 does not exist").arg(path));
}

// Lists the folder once instead of testing frame after frame. With 5 frames of which 0 and 2
// exist, it reports frame 1 alone and then frames 3 to 4 in one message. A count of 0 or less
// reports nothing.
void ProjectReferences::useAnimationFrames(const QString& pageFile, int frames, int line)
{
    // Frame n of object i is <text>_<n>_<i>.bmp. The frames found are those of the files the
    // folder holds, so a count of millions costs no more than the files that are there.
    const QString prefix = objectText + QLatin1Char('_');
    const QString suffix = QLatin1Char('_') + objectIndex + QLatin1String(".bmp");
    const auto frameName = [&](int frame) { return imagePath(pageFile, prefix + QString::number(frame) + suffix); };
    const QString folder = QFileInfo(directory + QLatin1Char('/') + frameName(0)).path();
    QVector<int> present;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        // The length test comes first because prefix and suffix can share their underscore: with
        // "A_" and "_1.bmp", the file "A_1.bmp" matches both yet has no frame number. The length
        // given to mid() would be -1, which Qt takes as "to the end".
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        const QString number = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        bool isNumber = false;
        const int frame = number.toInt(&isNumber);
        // Only the spelling the panel asks for: no sign, no leading zero.
        if (isNumber && frame >= 0 && frame < frames && QString::number(frame) == number)
            present.append(frame);
    }
    std::sort(present.begin(), present.end());
    // The count serves as an end mark, so the gap after the last frame present is found by the
    // same loop. When the folder is missing or empty it is the only entry, giving one run from 0
    // to the last frame.
    present.append(frames);
    // Each gap between frames that are there is one run of missing frames.
    int first = 0;
    for (const int next : qAsConst(present)) {
        if (next > first) {
            const QString firstPath = frameName(first);
            const QString message = next - 1 == first
                    ? QStringLiteral("Image file %1 does not exist").arg(firstPath)
                    : QStringLiteral("Image files %1 to %2 do not exist (frames %3 to %4)")
                          .arg(firstPath, frameName(next - 1)).arg(first).arg(next - 1);
            addMissing(QStringLiteral("image"), Use{firstPath, pageFile, line}, message);
        }
        first = next + 1;
    }
}

void ProjectReferences::addMissing(const QString& kind, const Use& use, const QString& message)
{
    references.append(Reference{kind, use.name, use.file, use.line, Warning, message});
}

// Without a file of the defining kind nothing is reported, since each use would otherwise count as
// missing. The comparison is by number, while the message shows the text as it was stored.
void ProjectReferences::resolveNumbers(bool hasDefinitions, const QList<Use>& uses, const QSet<int>& numbers,
                                       const QString& kind, const QString& message)
{
    if (!hasDefinitions)
        return;
    for (const Use& use : uses) {
        if (!numbers.contains(use.name.toInt()))
            addMissing(kind, use, message.arg(use.name));
    }
}

void ProjectReferences::resolveTags()
{
    if (!defined.hasTagDatabase)
        return;
    QSet<QString> used;
    for (const Use& use : qAsConst(tagUses)) {
        // Noted before the lookup; names that the database lacks do no harm here, as the set is
        // only asked about defined tags.
        used.insert(use.name);
        if (!defined.tags.contains(use.name))
            addMissing(QStringLiteral("tag"), use, QStringLiteral("Tag %1 is not in the tag database").arg(use.name));
    }
    for (const Use& tag : qAsConst(defined.tags)) {
        if (!used.contains(tag.name))
            references.append(Reference{QStringLiteral("unused tag"), tag.name, tag.file, tag.line, Information,
                                        QStringLiteral("Tag %1 is used by no file").arg(tag.name)});
    }
}

// Checks the page list against the page files in both directions, then the links by number, and
// finally the pages opened by name. The last step needs no page list, so it runs without one too.
void ProjectReferences::resolvePages()
{
    if (defined.hasPageList) {
        QSet<QString> listed;
        for (const QHash<int, Use>* pages : {&defined.basePages, &defined.popupPages}) {
            for (const Use& page : *pages) {
                listed.insert(page.name.toLower());
                if (!defined.pageFiles.contains(page.name.toLower()))
                    addMissing(QStringLiteral("page file"), page,
                               QStringLiteral("Page %1 of the page list has no page file").arg(page.name));
            }
        }
        for (auto it = defined.pageFiles.cbegin(); it != defined.pageFiles.cend(); ++it) {
            // The line falls back to 0 when no root element of the page was read.
            if (!listed.contains(it.key()))
                addMissing(QStringLiteral("page list"), Use{it.key(), it.value(), defined.pageRootLines.value(it.key())},
                           QStringLiteral("Page file %1 is not in the page list").arg(it.value()));
        }
        for (const auto& link : qAsConst(pageLinkUses)) {
            const QHash<int, Use>& pages = link.second.first ? defined.basePages : defined.popupPages;
            const QString list = link.second.first ? QStringLiteral("base") : QStringLiteral("popup");
            // An unlisted number gives a Use with an empty name, which tells the two failures
            // apart: a link to popup page 12 that is not listed is reported under the name "12", a
            // listed page without a file under its own name.
            const Use page = pages.value(link.second.second);
            Use use = link.first;
            use.name = page.name.isEmpty() ? QString::number(link.second.second) : page.name;
            if (page.name.isEmpty())
                addMissing(QStringLiteral("page link"), use,
                           QStringLiteral("Page link to %1 page %2, which the page list lacks")
                               .arg(list).arg(link.second.second));
            else if (!defined.pageFiles.contains(page.name.toLower()))
                addMissing(QStringLiteral("page link"), use,
                           QStringLiteral("Page link to page %1, which has no page file").arg(page.name));
        }
    }
    for (const Use& use : qAsConst(pageUses)) {
        // An element that opens or closes a page but gives no name leaves an empty use, which is
        // skipped.
        if (!use.name.isEmpty() && !defined.pageFiles.contains(use.name))
            addMissing(QStringLiteral("page"), use, QStringLiteral("Page %1 has no page file").arg(use.name));
    }
}

} // namespace orvan
