// The parser base: attribute access, the file check, schema validation with its warnings and
// return values, the validation message line, and what bad input does to validation and loading.

#include "LegacyBaseFileParser.h"
#include "ProjectFile.h"
#include "XmlValidationMessageHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSourceLocation>
#include <QTemporaryDir>
#include <QtTest>

#include "ParserTestSupport.h"

#include <cstdio>
#include <unistd.h>

using orvan::LegacyBaseFileParser;
using orvan::XmlValidationMessageHandler;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QLatin1String("base"), name);
}

// What thrownMessage gives for a call that throws nothing.
const QString Parsed = QStringLiteral("<nothing thrown>");

// A parser of the small "doc" kind whose schema path the test chooses.
class DocParser : public LegacyBaseFileParser
{
public:
    // The default suits the tests that need a working schema. Tests of a missing or broken schema
    // pass their own path, and the parser asks for it through getXSDFilePath.
    explicit DocParser(const QString& schema = fixture(QStringLiteral("doc.xsd")))
        : schemaPath(schema)
    {
    }

    // Validation comes first, so a rejected file throws before any document is loaded. With the
    // skip-validation property on, validateOrThrow lets the same file through, and that is how the
    // tests bring bad input to loadDocument.
    void parse(const QString& filePath) override
    {
        validateOrThrow(filePath);
        // The file is handed over unopened. Opening it, or refusing to, is left to loadDocument.
        QFile file(filePath);
        loadDocument(file);
    }
    QString getXSDFilePath() override { return schemaPath; }

    using LegacyBaseFileParser::document;
    using LegacyBaseFileParser::loadDocument;
    using LegacyBaseFileParser::firstElement;
    using LegacyBaseFileParser::forEachChildElement;

    QString schemaPath;
};

// The handler with its message entry point reachable from the test.
class Handler : public XmlValidationMessageHandler
{
public:
    using XmlValidationMessageHandler::handleMessage;
};

// Redirects the process's standard output into a file while it lives.
class StdoutCapture
{
public:
    // Works on the file descriptor and not on a stream object, so it catches output from any code
    // in the process that writes to standard output, whatever API it uses.
    StdoutCapture()
    {
        // Text already buffered belongs to the real output. Without this flush it would be written
        // after the switch and turn up in the captured file.
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        captured = std::tmpfile();
        dup2(fileno(captured), STDOUT_FILENO);
    }
    // A failing QVERIFY or QCOMPARE returns from the test at once, so the destructor has to put
    // standard output back when finish was never reached.
    ~StdoutCapture() { finish(); }

    // Ends the capture and returns its text. It may be called again: the first call sets saved to
    // -1, and later calls, the destructor's included, just return the stored text.
    QString finish()
    {
        if (saved >= 0) {
            // This flush must come before the descriptor is switched back, or the last captured
            // lines would go to the real output.
            fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            saved = -1;
            // Descriptors made with dup2 share one file offset, so after the writes it stands at
            // the end of the file. Reading without the rewind would give nothing.
            std::rewind(captured);
            QFile file;
            file.open(captured, QIODevice::ReadOnly);
            text = QString::fromUtf8(file.readAll());
            file.close();
            // A QFile opened on an existing FILE* leaves that handle open when it closes, so it is
            // closed here, which also removes the temporary file.
            std::fclose(captured);
        }
        return text;
    }

private:
    // Copy of the original standard output descriptor, or -1 once it has been restored.
    int saved = -1;
    FILE* captured = nullptr;
    QString text;
};

// Collects the messages of one logging category while it lives.
class CategoryCapture
{
public:
    // Keeps the category pointer without copying the text, so the string must outlive the capture.
    // Only one capture may be alive at a time, because they share the static active pointer; tests
    // that need two put the first in its own block.
    explicit CategoryCapture(const char* category) : category(category)
    {
        // Set before the handler is installed, so that the first message to arrive already finds
        // its collector.
        active = this;
        previous = qInstallMessageHandler(&CategoryCapture::handle);
    }
    ~CategoryCapture()
    {
        // The old handler goes back before active is cleared, the reverse of the order in the
        // constructor.
        qInstallMessageHandler(previous);
        active = nullptr;
    }

    QStringList warnings;

private:
    // Qt takes a plain function pointer as message handler, so this is static and finds its object
    // through active. Warnings of the chosen category are collected and go no further; the rest is
    // passed to the handler that was there before, so test output and other categories still show.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The category names are compared by content, since equal names need not share an address.
        // qstrcmp also accepts a null category.
        if (active && type == QtWarningMsg && qstrcmp(context.category, active->category) == 0)
            active->warnings << message;
        else if (active && active->previous)
            active->previous(type, context, message);
    }

    const char* category;
    QtMessageHandler previous = nullptr;
    static CategoryCapture* active;
};
CategoryCapture* CategoryCapture::active = nullptr;

// The logging category under which the tests expect the parser's warnings.
const char* const ParserCategory = "orvan.parser";

// Matches a date, a time with milliseconds and the blank after them, 24 characters in all. The
// length of the match therefore gives the position where the level tag starts.
const QRegularExpression TimeStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));

} // namespace

// Each test builds its own parser. What the tests share is the application's skip-validation
// property, which init and cleanup reset, and the temporary directory.
class tst_BaseParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseAttribute_data();
    void parseAttribute();
    void checkFileSuccessful();
    void checkFileSuccessfulThrows_data();
    void checkFileSuccessfulThrows();

    void validDocumentValidates();
    void violatingDocumentFailsWithMessageLines();
    void skipValidationAcceptsAnything();
    void skipValidationParsesViolatingFile();
    void missingSchemaResource();
    void brokenSchemaFailsSilently();
    void missingXmlFile();

    void messageLineOnConsole_data();
    void messageLineOnConsole();
    void fileOutputSplitsByLevel();
    void plainTextOfRichDescription_data();
    void plainTextOfRichDescription();

    void hostileInputIsRefused_data();
    void hostileInputIsRefused();
    void hostileInputLoadsNothingFromOutside();
    void scanRefusesADoctypeItCannotRead_data();
    void scanRefusesADoctypeItCannotRead();
    void documentCannotNameItsOwnSchema_data();
    void documentCannotNameItsOwnSchema();
    void extremeNestingDoesNotExhaustTheStack();
    void unopenableFileIsRefusedUnread_data();
    void unopenableFileIsRefusedUnread();
    void brokenFileWithoutValidationWarnsWhere();
    void utf16WithCrlfReadsTheValidatedBytes();
    void fileChangedAfterValidationLoadsTheValidatedBytes();

private:
    // Lives as long as the test object, so files of one test are still there in the next. The
    // tests use different file names in it to keep apart.
    QTemporaryDir temp;
};

// Runs before every test function and every data row, so each starts with validation on.
void tst_BaseParser::init()
{
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_BaseParser::cleanup()
{
    // An invalid QVariant removes a dynamic property altogether, which is a different state from
    // setting it to false. Doing it here covers tests that returned early after switching
    // validation off.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_BaseParser::parseAttribute_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");

    QTest::addRow("present") << "<e Name=\"Motor\"/>" << "Name" << "Motor" << Parsed;
    // An attribute that is there but empty is a valid result. Together with the "missing" row this
    // shows that the parser tests for presence, not for an empty value.
    QTest::addRow("present but empty") << "<e Name=\"\"/>" << "Name" << "" << Parsed;
    QTest::addRow("blanks kept") << "<e Name=\" 1 \"/>" << "Name" << " 1 " << Parsed;
    QTest::addRow("missing") << "<e Other=\"x\"/>" << "Name" << "" << "Name is NULL";
    QTest::addRow("case-sensitive name") << "<e name=\"x\"/>" << "Name" << "" << "Name is NULL";
    // Empty XML stands for a null node. The expected message carries the name that was asked for,
    // here Width, and not a fixed text.
    QTest::addRow("null node") << "" << "Width" << "" << "Width is NULL";
}

void tst_BaseParser::parseAttribute()
{
    QFETCH(QString, xml);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, error);

    QDomDocument document;
    QDomNode node;
    // For the null-node row the node stays default-constructed, and parseAttribute must report it
    // like a missing attribute.
    if (!xml.isEmpty()) {
        QVERIFY(document.setContent(xml));
        node = document.documentElement();
    }
    DocParser parser;
    QString result;
    // When the call throws, the assignment never happens and result stays a null string, which
    // compares equal to the empty value of the error rows.
    QCOMPARE(thrownMessage([&] { result = parser.parseAttribute(node, name); }), error);
    QCOMPARE(result, value);
}

void tst_BaseParser::checkFileSuccessful()
{
    QFile file(fixture(QStringLiteral("doc.xml")));
    DocParser parser;
    // The check has a side effect that callers can build on: on success the file is left open, for
    // reading only and in text mode.
    QVERIFY(parser.checkFileSuccessful(file));
    QVERIFY(file.isOpen());
    QVERIFY(file.openMode() & QIODevice::Text);
    QVERIFY(!file.isWritable());
    QVERIFY(file.readAll().contains("<doc"));
}

void tst_BaseParser::checkFileSuccessfulThrows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::addRow("missing") << fixture(QStringLiteral("no-such-file.xml"))
                             << "Project file does not exist";
    // A directory exists but cannot be opened as a file, even by root.
    QTest::addRow("not a file") << QStringLiteral(ORVAN_FIXTURES "/base")
                                << "Cannot open project file";
}

void tst_BaseParser::checkFileSuccessfulThrows()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    QFile file(path);
    DocParser parser;
    QCOMPARE(thrownMessage([&] { parser.checkFileSuccessful(file); }), error);
}

void tst_BaseParser::validDocumentValidates()
{
    // The log name passed below is relative, so the working directory is moved to an empty one. An
    // output.log left elsewhere by another run cannot then disturb the check.
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    DocParser parser;
    const bool valid = parser.validateXmlSchema(fixture(QStringLiteral("doc.xml")), false,
                                                QStringLiteral("output.log"));
    parser.parse(fixture(QStringLiteral("doc.xml")));
    // Validation with file output off writes no file.
    const bool logWritten = QFile::exists(QStringLiteral("output.log"));
    // The directory is restored before the checks, because a failing check leaves the function and
    // later tests would run in a directory that has been deleted.
    QDir::setCurrent(previous);

    QVERIFY(valid);
    QVERIFY(!logWritten);
    QCOMPARE(parser.document.documentElement().attribute(QStringLiteral("name")),
             QStringLiteral("plain"));
}

void tst_BaseParser::violatingDocumentFailsWithMessageLines()
{
    const QString path = fixture(QStringLiteral("invalid-doc.xml"));
    DocParser parser;
    // Covers both the direct validation and the one inside parse, so the violations are expected
    // to be printed by each of them.
    StdoutCapture capture;
    const bool valid = parser.validateXmlSchema(path, false, QStringLiteral("output.log"));
    const QString thrown = thrownMessage([&] { parser.parse(path); });
    // The capture ends before the first check, so that a failure report from the test library
    // reaches the real output and not the captured file.
    const QStringList lines = capture.finish().split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QVERIFY(!valid);
    QCOMPARE(thrown, path + QStringLiteral(" is not valid"));
    QVERIFY(!lines.isEmpty());
    // The first fault is the value "one" on line 3 (the element "extra" on line 4 is another).
    QVERIFY2(lines.first().contains(QStringLiteral(", at line 3, column ")), qPrintable(lines.first()));
    // The path is escaped because its dots would otherwise match any character. The class [34]
    // allows the two faulty lines of the fixture and no others.
    const QRegularExpression place(QStringLiteral(" Error in file:%1, at line [34], column \\d+: ")
                                           .arg(QRegularExpression::escape(path)));
    for (const QString& line : lines) {
        QVERIFY2(TimeStamp.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(place.match(line).hasMatch(), qPrintable(line));
        // The description arrives as markup; only its text is printed.
        QVERIFY2(!line.contains(QLatin1Char('<')), qPrintable(line));
    }
}

void tst_BaseParser::skipValidationAcceptsAnything()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    // The schema is not even opened: a path naming nothing gives no warning.
    DocParser parser(QStringLiteral(":/xsd/MBS.xsd"));
    CategoryCapture warnings(ParserCategory);
    QVERIFY(parser.validateXmlSchema(fixture(QStringLiteral("invalid-doc.xml")), false,
                                     QStringLiteral("output.log")));
    QVERIFY(warnings.warnings.isEmpty());

    QCoreApplication::instance()->setProperty("skip-validation", false);
    // The schema path still names nothing, so a false result here shows that validation ran again
    // and was not skipped.
    QVERIFY(!parser.validateXmlSchema(fixture(QStringLiteral("invalid-doc.xml")), false,
                                      QStringLiteral("output.log")));
    // Only a value that converts to true skips.
    QCoreApplication::instance()->setProperty("skip-validation", QStringLiteral("false"));
    // QVariant converts the string "false" to the boolean false, so a property set as text behaves
    // like the boolean set above.
    QVERIFY(!parser.validateXmlSchema(fixture(QStringLiteral("invalid-doc.xml")), false,
                                      QStringLiteral("output.log")));
}

void tst_BaseParser::skipValidationParsesViolatingFile()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    DocParser parser;
    parser.parse(fixture(QStringLiteral("invalid-doc.xml")));
    QStringList values;
    // Visits the children named "item" and passes over the fixture's "extra" element. The value
    // "one" breaks the schema but is returned as it stands, since loading does not check types.
    DocParser::forEachChildElement(parser.firstElement(QStringLiteral("doc")), QStringLiteral("item"),
                                   [&](const QDomElement& item) {
                                       values << parser.parseAttribute(item, QStringLiteral("value"));
                                   });
    QCOMPARE(values, QStringList{QStringLiteral("one")});
}

void tst_BaseParser::missingSchemaResource()
{
    DocParser parser(QStringLiteral(":/xsd/MBS.xsd"));
    bool valid = true;
    {
        // The block ends this capture before the next one is made, as two must not be alive
        // together.
        CategoryCapture warnings(ParserCategory);
        valid = parser.validateXmlSchema(fixture(QStringLiteral("doc.xml")), false,
                                         QStringLiteral("output.log"));
        QCOMPARE(warnings.warnings, QStringList{QStringLiteral("Cannot open schema file")});
    }
    QVERIFY(!valid);

    // Keeps the expected warning of this second run out of the test output; its text was checked
    // above.
    CategoryCapture warnings(ParserCategory);
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("doc.xml"))); }),
             fixture(QStringLiteral("doc.xml")) + QStringLiteral(" is not valid"));
}

void tst_BaseParser::brokenSchemaFailsSilently()
{
    DocParser parser(fixture(QStringLiteral("broken.xsd")));
    CategoryCapture warnings(ParserCategory);
    QVERIFY(!parser.validateXmlSchema(fixture(QStringLiteral("doc.xml")), false,
                                      QStringLiteral("output.log")));
    // Unlike a schema that cannot be opened, one that opens but cannot be used gives no warning in
    // this category. The false return value is the caller's sign of it.
    QVERIFY(warnings.warnings.isEmpty());
}

void tst_BaseParser::missingXmlFile()
{
    DocParser parser;
    CategoryCapture warnings(ParserCategory);
    QVERIFY(!parser.validateXmlSchema(fixture(QStringLiteral("no-such-file.xml")), false,
                                      QStringLiteral("output.log")));
    QCOMPARE(warnings.warnings, QStringList{QStringLiteral("Cannot open XML file")});
}

void tst_BaseParser::messageLineOnConsole_data()
{
    // The level travels as an int, which needs no meta-type registration, and is cast back in the
    // test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::addRow("debug") << int(QtDebugMsg) << "[DBG] ";
    QTest::addRow("warning") << int(QtWarningMsg) << "[WRN] ";
    QTest::addRow("critical") << int(QtCriticalMsg) << "[CRT] ";
    // The fatal level is only a label here: the handler prints the line and returns, and does not
    // end the process as qFatal would.
    QTest::addRow("fatal") << int(QtFatalMsg) << "[FTL] ";
    QTest::addRow("info") << int(QtInfoMsg) << "[INF] ";
}

void tst_BaseParser::messageLineOnConsole()
{
    QFETCH(int, type);
    QFETCH(QString, tag);

    Handler handler;
    // The path has a blank in it, which the line must show as a blank and not in the encoded form
    // of a URL.
    const QSourceLocation location(QUrl::fromLocalFile(QStringLiteral("/panel/My Project/Main.XPR.xml")),
                                   12, 34);
    StdoutCapture capture;
    // This is the public entry of Qt's message handler base class, which passes its arguments on
    // to handleMessage.
    handler.message(QtMsgType(type),
                    QStringLiteral("<html xmlns='http://www.w3.org/1999/xhtml/'><body><p>Attribute "
                                   "<span class='XQuery-keyword'>Width</span> is missing.</p></body></html>"),
                    QUrl(QStringLiteral("http://www.w3.org/2005/xqt-errors#XSDError")), location);
    const QString output = capture.finish();

    // One message must give exactly one line, because users of the output, such as the tests
    // above, split it at line ends.
    QVERIFY2(output.endsWith(QLatin1Char('\n')) && output.count(QLatin1Char('\n')) == 1,
             qPrintable(output));
    const QString line = output.chopped(1);
    const QRegularExpressionMatch stamp = TimeStamp.match(line);
    QVERIFY2(stamp.hasMatch(), qPrintable(line));
    // Behind the stamp come the tag, the fragment of the identifier URL, the local path, the place
    // and the plain text. For the warning row the line starts with "[WRN] Error XSDError Error in
    // file:/panel/My Project/".
    QCOMPARE(line.mid(stamp.capturedLength()),
             tag + QStringLiteral("Error XSDError Error in file:/panel/My Project/Main.XPR.xml, "
                                  "at line 12, column 34: Attribute Width is missing."));
}

void tst_BaseParser::fileOutputSplitsByLevel()
{
    QVERIFY(temp.isValid());
    const QString logPath = temp.filePath(QStringLiteral("validation.log"));
    {
        // Old content makes the difference between replacing and appending visible: the log must
        // hold two lines at the end, not three.
        QFile old(logPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("left over from an earlier run\n");
    }

    const QSourceLocation location(QUrl::fromLocalFile(QStringLiteral("/p/a.xml")), 1, 2);
    const QUrl identifier(QStringLiteral("http://www.w3.org/2005/xqt-errors#XSDError"));
    QString console;
    {
        // The handler is gone before the log is read back, so the check does not depend on when it
        // writes its lines out.
        Handler handler;
        handler.setFileName(logPath);
        handler.setFileOutput(true);
        StdoutCapture capture;
        // With file output on, a debug message goes to the file alone, while the warning after it
        // goes to both the file and the console.
        handler.message(QtDebugMsg, QStringLiteral("<p>only in the file</p>"), identifier, location);
        handler.message(QtWarningMsg, QStringLiteral("<p>in both</p>"), identifier, location);
        console = capture.finish();
    }

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList fileLines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(fileLines.size(), 2);
    QVERIFY(fileLines.at(0).contains(QStringLiteral("[DBG] Error XSDError Error in file:/p/a.xml, at line 1, column 2: only in the file")));
    QVERIFY(fileLines.at(1).contains(QStringLiteral("[WRN] Error XSDError Error in file:/p/a.xml, at line 1, column 2: in both")));

    const QStringList consoleLines = console.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(consoleLines.size(), 1);
    QVERIFY(TimeStamp.match(consoleLines.at(0)).hasMatch());
    QVERIFY(consoleLines.at(0).contains(QStringLiteral("[WRN] ")));
    QVERIFY(consoleLines.at(0).endsWith(QStringLiteral(": in both")));
}

void tst_BaseParser::plainTextOfRichDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::addRow("nested markup") << "<html><p>Value <span>abc</span> of <b>Width</b>.</p></html>"
                                   << "Value abc of Width.";
    // Tags must be removed before the entities are decoded. In the other order "&lt;Fonts&gt;"
    // would become a tag and vanish from the text.
    QTest::addRow("escaped characters") << "<p>&lt;Fonts&gt; &amp; more</p>" << "<Fonts> & more";
    QTest::addRow("no markup") << "plain words" << "plain words";
}

void tst_BaseParser::plainTextOfRichDescription()
{
    QFETCH(QString, description);
    QFETCH(QString, text);
    QCOMPARE(XmlValidationMessageHandler::plainText(description), text);
}

void tst_BaseParser::hostileInputIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("truncated") << "hostile-truncated.xml";
    QTest::addRow("not XML") << "hostile-not-xml.xml";
    QTest::addRow("not UTF-8") << "hostile-not-utf8.xml";
    QTest::addRow("deep nesting") << "hostile-deep-nesting.xml";
    QTest::addRow("entity expansion") << "hostile-entity-expansion.xml";
    QTest::addRow("external entity") << "hostile-external-entity.xml";
    QTest::addRow("DOCTYPE outside") << "hostile-outside-doctype.xml";
}

// Each of these fails validation and, loaded anyway, leaves no usable document.
void tst_BaseParser::hostileInputIsRefused()
{
    QFETCH(QString, file);
    const QString path = fixture(file);
    DocParser parser;
    {
        // The validator reports these files on standard output, and this keeps its lines out of
        // the test log.
        StdoutCapture quiet;
        CategoryCapture warnings(ParserCategory);
        QVERIFY(!parser.validateXmlSchema(path, false, QStringLiteral("output.log")));
        QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + QStringLiteral(" is not valid"));
    }

    QCoreApplication::instance()->setProperty("skip-validation", true);
    CategoryCapture warnings(ParserCategory);
    // With validation skipped, bad content does not make parse throw. The failure shows
    // afterwards, when the element looked up is null and reading its attribute reports "name is
    // NULL".
    parser.parse(path);
    const QDomNode doc = parser.firstElement(QStringLiteral("doc"));
    QCOMPARE(thrownMessage([&] { parser.parseAttribute(doc, QStringLiteral("name")); }),
             QStringLiteral("name is NULL"));
}

void tst_BaseParser::scanRefusesADoctypeItCannotRead_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("safe");

    // The stream reader stops at the NUL inside the DOCTYPE, where the validator has already
    // read the entity declarations before it.
    const QString brokenDoctype = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE doc [\n"
                                                 " <!ENTITY a \"aaaaaaaaaa\">\n"
                                                 " <!ENTITY b \"&a;&a;&a;&a;\u0001\">\n]>\n"
                                                 "<doc name=\"&b;\"/>\n");
    QByteArray utf8 = brokenDoctype.toUtf8();
    // The character U+0001 only marks the place; it becomes a real NUL here, once the text has
    // been encoded.
    utf8.replace('\x01', QByteArray(1, '\0'));
    // Takes two bytes for each character in the byte order of the machine, with no byte order
    // mark. The search for 01 00 below fits little-endian order.
    QByteArray utf16(reinterpret_cast<const char*>(brokenDoctype.utf16()), brokenDoctype.size() * 2);
    const int nul = utf16.indexOf(QByteArray("\x01\0", 2));
    // The high byte of the marker is already zero, so clearing the low one turns the pair into a
    // UTF-16 NUL.
    utf16[nul] = '\0';
    QTest::addRow("broken DOCTYPE") << utf8 << false;
    QTest::addRow("broken DOCTYPE in UTF-16") << utf16 << false;
    QTest::addRow("broken before the root, no DOCTYPE") << QByteArray("<?xml version=\"1.0\"?>\n<doc name=") << true;
    // Inside CDATA the word is plain text. A mere search for the letters would refuse this
    // well-formed document.
    QTest::addRow("the word in a CDATA section") << QByteArray("<doc><![CDATA[<!DOCTYPE html>]]></doc>") << true;
    QTest::addRow("broken after the root") << QByteArray("<doc>&lt;!DOCTYPE<b></doc>") << true;
}

// A DOCTYPE the safety scan's reader cannot read is refused all the same: the validator reads
// on its own terms. Other malformed input passes the scan, for the validator to report.
void tst_BaseParser::scanRefusesADoctypeItCannotRead()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, safe);
    bool wellFormed = true;
    QCOMPARE(orvan::ProjectFile::scan(data, &wellFormed), safe);
    // Well-formedness is compared only for data that passes the scan. Of the rows marked safe, the
    // CDATA one alone is well-formed; the other two break off or have tags that do not match.
    if (safe)
        QCOMPARE(wellFormed, QByteArray(QTest::currentDataTag()) == "the word in a CDATA section");
}

void tst_BaseParser::hostileInputLoadsNothingFromOutside()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    CategoryCapture warnings(ParserCategory);
    // A new parser for each file, so that a document left from one cannot hide the result of the
    // next.
    for (const char* name : {"hostile-external-entity.xml", "hostile-outside-doctype.xml",
                             "hostile-entity-expansion.xml"}) {
        DocParser parser;
        parser.parse(fixture(QLatin1String(name)));
        QVERIFY2(parser.document.documentElement().isNull(), name);
        // The serialised document is searched as well as the root, so that text kept anywhere in
        // it, a DOCTYPE included, would be found.
        QVERIFY(!parser.document.toString().contains(QLatin1String("SECRET")));
        QVERIFY(!parser.document.toString().contains(QLatin1String("from-outside")));
        QVERIFY(!parser.document.toString().contains(QLatin1String("lollol")));
    }
    QVERIFY(!warnings.warnings.isEmpty());
}

void tst_BaseParser::documentCannotNameItsOwnSchema_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    // The named schema declares the root; only the kind's schema may decide.
    QTest::addRow("root from its own schema") << "hostile-schema-location.xml" << false;
    // A hint that is not followed changes nothing for a valid document.
    QTest::addRow("valid with a hint") << "doc-with-schema-hint.xml" << true;
}

void tst_BaseParser::documentCannotNameItsOwnSchema()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    DocParser parser;
    // Swallows the lines the validator prints for the row that is expected to fail.
    StdoutCapture quiet;
    QCOMPARE(parser.validateXmlSchema(fixture(file), false, QStringLiteral("output.log")), valid);
}

void tst_BaseParser::extremeNestingDoesNotExhaustTheStack()
{
    QVERIFY(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("very-deep.xml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is well-formed, with every item closed again, so depth is what sets it apart.
        // Running out of stack would kill the whole test process, so reaching the last check is
        // itself part of the result.
        constexpr int depth = 200000;
        file.write("<?xml version=\"1.0\"?>\n<doc name=\"deep\">");
        for (int i = 0; i < depth; ++i)
            file.write("<item value=\"1\">");
        for (int i = 0; i < depth; ++i)
            file.write("</item>");
        file.write("</doc>\n");
    }
    DocParser parser;
    CategoryCapture warnings(ParserCategory);
    QVERIFY(!parser.validateXmlSchema(path, false, QStringLiteral("output.log")));
    // The first half tests the validator's path, and from here the same file goes to loading,
    // which must cope with the depth on its own and leave an empty document.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    parser.parse(path);
    QVERIFY(parser.document.documentElement().isNull());
}

void tst_BaseParser::unopenableFileIsRefusedUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::addRow("link to a device") << "device" << "is not a regular file";
    QTest::addRow("directory") << "directory" << "is not a regular file";
    // The kind becomes part of the file name, here "huge.XPG.xml", and the part before ".xml"
    // decides which limit applies.
    QTest::addRow("page above its limit") << "huge.XPG" << "is larger than 64 MiB, the limit for a project file";
    QTest::addRow("tag database above its limit")
        << "huge.DBX" << "is larger than 512 MiB, the limit for a tag database";
    QTest::addRow("string table above its limit")
        << "huge.XSF" << "is larger than 256 MiB, the limit for a string table";
}

// A file that is not a regular one, or is huge, is never read: validation says why and fails,
// and loading it takes the "cannot open" path.
void tst_BaseParser::unopenableFileIsRefusedUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QVERIFY(temp.isValid());
    const QString path = temp.filePath(kind + QStringLiteral(".xml"));
    if (kind == QLatin1String("device")) {
        // A read of this device never reaches an end, so a parser that followed the link and read
        // on would hang here.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        // One byte above the limit is the smallest size to be refused. For a page that is 64 MiB +
        // 1, or 67108865 bytes.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: the size is what counts, and the file is refused before a byte is read.
        QVERIFY(file.resize(orvan::ProjectFile::maximumSize(path) + 1));
    }

    DocParser parser;
    {
        CategoryCapture warnings(ParserCategory);
        QVERIFY(!parser.validateXmlSchema(path, false, QStringLiteral("output.log")));
        // Two warnings in this order: first the reason with the path, then the general one that
        // the validator also gives for a missing file.
        QCOMPARE(warnings.warnings, QStringList({path + QLatin1Char(' ') + problem,
                                                 QStringLiteral("Cannot open XML file")}));
    }
    QCoreApplication::instance()->setProperty("skip-validation", true);
    CategoryCapture warnings(ParserCategory);
    // With validation skipped, parse gets as far as loadDocument, which throws instead of
    // returning an empty document. The reason is logged once and the general warning does not
    // appear.
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), QStringLiteral("Cannot open project file"));
    QCOMPARE(warnings.warnings, QStringList{path + QLatin1Char(' ') + problem});
}

void tst_BaseParser::brokenFileWithoutValidationWarnsWhere()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    const QString path = fixture(QStringLiteral("hostile-truncated.xml"));
    DocParser parser;
    CategoryCapture warnings(ParserCategory);
    parser.parse(path);
    QVERIFY(parser.document.documentElement().isNull());
    // One broken file gives one warning, so the position checked below belongs to that file's own
    // fault.
    QCOMPARE(warnings.warnings.size(), 1);
    const QString warning = warnings.warnings.first();
    QVERIFY2(warning.startsWith(path + QStringLiteral(" is not well-formed XML and reads as empty: ")),
             qPrintable(warning));
    // The file stops inside a tag: the reader finds out at its very end.
    QVERIFY2(warning.endsWith(QStringLiteral("(line 5, column 0)")), qPrintable(warning));
}

// The DOM reads the very bytes the validator accepted, whatever their encoding and line ends.
void tst_BaseParser::utf16WithCrlfReadsTheValidatedBytes()
{
    const QString path = fixture(QStringLiteral("doc-utf16-crlf.xml"));
    DocParser parser;
    QVERIFY(parser.validateXmlSchema(path, false, QStringLiteral("output.log")));
    // Validates the file again and then builds the DOM from it. The values below would be garbled
    // or missing if the DOM step read the encoding differently from the validator.
    parser.parse(path);
    QCOMPARE(parser.document.documentElement().attribute(QStringLiteral("name")), QStringLiteral("plain"));
    QStringList values;
    DocParser::forEachChildElement(parser.firstElement(QStringLiteral("doc")), QStringLiteral("item"),
                                   [&](const QDomElement& item) { values << item.attribute(QStringLiteral("value")); });
    QCOMPARE(values, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

// One read: a file rewritten between its validation and its load is loaded as it was validated.
void tst_BaseParser::fileChangedAfterValidationLoadsTheValidatedBytes()
{
    QVERIFY(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("changing.xml"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("doc.xml")), path));
    DocParser parser;
    // From here on the parser holds the content it has validated, and the load below must use
    // that.
    QVERIFY(parser.validateXmlSchema(path, false, QStringLiteral("output.log")));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new content has another name and a value of "x", so a second read of the file would
        // show in the check at the end.
        file.write("<?xml version=\"1.0\"?>\n<doc name=\"changed\"><item value=\"x\"/></doc>\n");
    }
    QFile file(path);
    // Called directly because parse would validate first, and so would read the rewritten file.
    parser.loadDocument(file);
    QCOMPARE(parser.document.documentElement().attribute(QStringLiteral("name")), QStringLiteral("plain"));
}

// Creates a QCoreApplication without any GUI. The tests need that object, since the
// skip-validation property is set on it.
QTEST_GUILESS_MAIN(tst_BaseParser)
#include "tst_baseparser.moc"
