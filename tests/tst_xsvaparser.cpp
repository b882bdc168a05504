// The system variable file parser: error alarm slots filled from the two tag lists and handed
// to the tag registry in slot order.

#include "LegacyXSVAParser.h"

#include "tags/TagManager.h"

#include <QtTest>

using orvan::LegacyXSVAParser;
using orvan::TagManager;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/xsva/") + name;
}

// Turns the parser's QString exception into a return value; an empty result means that the parse
// succeeded. Exceptions of other types are not caught and would end the test.
QString parse(LegacyXSVAParser& parser, const QString& file)
{
    try {
        parser.parse(file);
    } catch (const QString& error) {
        return error;
    }
    return QString();
}

} // namespace

class tst_XSVAParser : public QObject
{
    Q_OBJECT

private slots:
    void assignsSlots_data();
    void assignsSlots();
    void secondFileKeepsEarlierSlots();
    void noErrorTagsIsOnlyAWarning();
    void errors_data();
    void errors();
};

void tst_XSVAParser::assignsSlots_data()
{
    QTest::addColumn<QString>("file");
    // Only filled slots reach the registry, in slot order and without gaps: slots 0 and 2 give a
    // list of two tags with nothing in between for slot 1.
    QTest::addColumn<QStringList>("errorTags");
    // Slot 0 from the D list, slot 2 from the S list, which comes later; 30 and -1 ignored.
    QTest::addRow("both lists") << "errors.XSVA.xml" << QStringList{"line1.d0", "line1.s2"};
    // Large counts must not keep valid entries from being stored: slots 1 and 3 are still
    // expected.
    QTest::addRow("counts whose sum overflows an int")
        << "extreme-counts.XSVA.xml" << QStringList{"line1.d1", "line1.s3"};
}

void tst_XSVAParser::assignsSlots()
{
    QFETCH(QString, file);
    QFETCH(QStringList, errorTags);
    TagManager tags;
    LegacyXSVAParser parser;
    QCOMPARE(parser.getXSDFilePath(), QString(":/xsd/XSVA.xsd"));
    parser.setTagManager(&tags);
    QCOMPARE(parse(parser, fixture(file)), QString());
    QCOMPARE(tags.getErrorTags(), errorTags);
}

void tst_XSVAParser::secondFileKeepsEarlierSlots()
{
    TagManager tags;
    LegacyXSVAParser parser;
    parser.setTagManager(&tags);
    // The same parser reads both files, and its slots last from one parse to the next. The first
    // file fills 0 and 2, the second adds 1. The result follows slot numbers and not reading
    // order, so "second.s1" lands in the middle.
    QCOMPARE(parse(parser, fixture("errors.XSVA.xml")), QString());
    QCOMPARE(parse(parser, fixture("second.XSVA.xml")), QString());
    // The D list of the second file has "values" 0, so its entry at 5 is not read.
    QCOMPARE(tags.getErrorTags(), (QStringList{"line1.d0", "second.s1", "line1.s2"}));
}

void tst_XSVAParser::noErrorTagsIsOnlyAWarning()
{
    TagManager tags;
    // A list from before the parse, to show that a file without tags leaves the registry as it was
    // and does not clear it.
    tags.setErrorTags({"earlier"});
    LegacyXSVAParser parser;
    parser.setTagManager(&tags);
    QTest::ignoreMessage(QtWarningMsg, "No error alarm tags");
    QCOMPARE(parse(parser, fixture("none.XSVA.xml")), QString());
    QCOMPARE(tags.getErrorTags(), QStringList{"earlier"});
}

void tst_XSVAParser::errors_data()
{
    // This column holds full paths, as the rows call fixture themselves.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    QTest::addRow("both lists are required") << fixture("no-stag-list.XSVA.xml") << "values is NULL";
    QTest::addRow("TagName read also out of range") << fixture("out-of-range-without-name.XSVA.xml")
                                                    << "TagName is NULL";
    // Files that are not usable XML fail at the first attribute read, with the same message as a
    // missing list.
    QTest::addRow("not XML") << fixture("hostile-not-xml.XSVA.xml") << "values is NULL";
    QTest::addRow("truncated") << fixture("hostile-truncated.XSVA.xml") << "values is NULL";
    QTest::addRow("missing file") << fixture("no-such.XSVA.xml") << "Project file does not exist";
    QTest::addRow("no tag registry") << fixture("errors.XSVA.xml")
                                     << "LegacyXSVAParser not initialized correctly";
}

void tst_XSVAParser::errors()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    TagManager tags;
    // Present in every row, so that the last check proves that a failed parse hands nothing to the
    // registry, not even the slots it had already filled.
    tags.setErrorTags({"earlier"});
    LegacyXSVAParser parser;
    // The row about the missing registry is recognised by its expected message; changing that text
    // means changing this condition too.
    if (!message.contains("not initialized"))
        parser.setTagManager(&tags);
    QCOMPARE(parse(parser, file), message);
    QCOMPARE(tags.getErrorTags(), QStringList{"earlier"});
}

// No GUI is needed, so the tests run with a QCoreApplication.
QTEST_GUILESS_MAIN(tst_XSVAParser)
#include "tst_xsvaparser.moc"
