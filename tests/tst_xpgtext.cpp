// Text and value display objects of a page: alignment bits, the weight table, style, the
// background rule, initial texts and the multi-language strings, on a real page offscreen.

#include "XPGTestHarness.h"

#include "gui/dataviews/AlarmSummary.h"
#include "gui/DateTime.h"
#include "gui/DynamicTag.h"
#include "gui/Text.h"
#include "subscriptions/MultiLanguageStringColumnSubscription.h"

#include <QColor>

using namespace orvan;

namespace {

// texts.XPG.xml with a string table whose group 1 has two languages and group 2 one.
class TextPage : public XPGTestHarness
{
public:
    // The string table and the selector tag name are set before the page is parsed, because the
    // parse reads both: it gives texts their initial strings and decides which of them follow a
    // tag. An empty selector tag means that no text does.
    explicit TextPage(const QString& selectorTag)
    {
        // The arguments of insertString() are text, group, row and column. Group 1 gets one row,
        // number 2, with a text in columns 0 and 1, one column per language.
        stringTable.createStringGroup(1, false);
        stringTable.insertString(QStringLiteral("Hello"), 1, 2, 0);
        stringTable.insertString(QStringLiteral("Hallo"), 1, 2, 1);
        // True makes the group single-column, so its one text sits in column 0 and no language can
        // be chosen.
        stringTable.createStringGroup(2, true);
        stringTable.insertString(QStringLiteral("bar"), 2, 0, 0);
        parser->setMultiLanguageSelectorTagName(selectorTag);
        // The result is kept instead of checked here, since a failing QCOMPARE would leave only
        // the constructor and the test would carry on with a broken page.
        error = parseError(QStringLiteral("texts.XPG.xml"));
    }

    // Empty after a successful parse. Tests compare it first, so a parse failure is reported with
    // its message and not as a missing object.
    QString error;
};

// The shared text helper, called as the input, table and alarm handlers call it.
class TextHelperParser : public LegacyXPGParser
{
public:
    using LegacyXPGParser::parseBaseTextHelper;
};

} // namespace

class tst_XPGText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void alignment_data();
    void alignment();
    void weight_data();
    void weight();
    void fontAndBackground();
    void valueDisplays();
    void multiLanguageString();
    void multiStringWithoutSelectorTag();
    void alarmSummaryKeepsItsFontColor();
};

void tst_XPGText::initTestCase()
{
    // The property sits on the application object, so this one call holds for all the tests that
    // follow; none of them changes it.
    QCoreApplication::instance()->setProperty("skip-validation", false);
}

// The number opening each row name is the format value. Its lowest two bits select the horizontal
// alignment and the next two the vertical: 0 is left or top, 1 centre, 2 right or bottom. For
// example, 10 is binary 1010, so both selectors are 2, giving right and bottom.
void tst_XPGText::alignment_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");

    QTest::addRow("5: centre, centre") << 1 << int(Qt::AlignHCenter) << int(Qt::AlignVCenter);
    QTest::addRow("15: both selectors 3 give left, top") << 2 << int(Qt::AlignLeft) << int(Qt::AlignTop);
    // 37 is 32 + 4 + 1, so its low four bits equal those of 5.
    QTest::addRow("37: higher bits ignored, as 5") << 3 << int(Qt::AlignHCenter) << int(Qt::AlignVCenter);
    QTest::addRow("10: right, bottom") << 4 << int(Qt::AlignRight) << int(Qt::AlignBottom);
    QTest::addRow("0: left, top") << 5 << int(Qt::AlignLeft) << int(Qt::AlignTop);
    // Only the horizontal selector is set here, which would expose a swap of the two selectors
    // that symmetric values such as 5 and 10 cannot.
    QTest::addRow("2: right, top") << 6 << int(Qt::AlignRight) << int(Qt::AlignTop);
}

void tst_XPGText::alignment()
{
    QFETCH(int, index);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);

    TextPage page { QString() };
    QCOMPARE(page.error, QString());
    Text* text = page.object<Text>(index);
    // QVERIFY returns from the test on a null pointer, so the getters below are not reached
    // without an object.
    QVERIFY(text);
    QCOMPARE(text->getHorizontalAlignment(), horizontal);
    QCOMPARE(text->getVerticalAlignment(), vertical);
}

void tst_XPGText::weight_data()
{
    // The expected weights are on QFont's 0 to 99 scale, where 0 is thin, 50 normal, 75 bold and
    // 87 black.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("weight");

    QTest::addRow("7 is bold") << 11 << 75;
    QTest::addRow("0 is normal") << 12 << 50;
    QTest::addRow("4 is normal") << 13 << 50;
    QTest::addRow("9 is the heaviest") << 14 << 87;
    QTest::addRow("1 is the thinnest") << 15 << 0;
    // A value without a table entry falls back to 50 and is not an error, as weight() also
    // requires an empty parse error.
    QTest::addRow("outside the table: normal") << 16 << 50;
}

void tst_XPGText::weight()
{
    QFETCH(int, index);
    QFETCH(int, weight);

    TextPage page { QString() };
    QCOMPARE(page.error, QString());
    Text* text = page.object<Text>(index);
    QVERIFY(text);
    QCOMPARE(text->getFontWeight(), weight);
}

void tst_XPGText::fontAndBackground()
{
    TextPage page { QString() };
    QCOMPARE(page.error, QString());

    Text* styled = page.object<Text>(20);
    QVERIFY(styled);
    QCOMPARE(styled->getTextContent(), QStringLiteral("Pump 1")); // the details' text, not the name
    QCOMPARE(styled->getFontFamily(), QStringLiteral("Serif"));
    QCOMPARE(styled->getPointSize(), 18);
    QVERIFY(styled->getItalic());
    QVERIFY(!styled->getUnderline()); // only exactly "true" is true, not "1"
    QCOMPARE(styled->getFontColor(), QColor("#aa0000"));
    // Without "BackgroundMode" a text is filled.
    QCOMPARE(styled->getBackgroundColor(), QColor("#00aa00"));
    // Packing the four getters into one QRect makes a failure print the position and size
    // together.
    QCOMPARE(QRect(styled->getX(), styled->getY(), styled->getWidth(), styled->getHeight()), QRect(200, 20, 80, 24));

    Text* clear = page.object<Text>(21);
    QVERIFY(clear);
    // QColor's comparison includes alpha, so an opaque black would not pass for transparent.
    QCOMPARE(clear->getBackgroundColor(), QColor(Qt::transparent));
}

void tst_XPGText::valueDisplays()
{
    TextPage page { QString() };
    QCOMPARE(page.error, QString());

    auto* clock = page.object<DateTime>(22);
    QVERIFY(clock);
    // Case matters in this pattern: MM is the month and mm the minutes, and hh counts to 23
    // because there is no AM/PM marker.
    QCOMPARE(clock->getDisplayFormat(), QStringLiteral("yy/MM/dd hh:mm:ss"));

    // Shows its initial text until a tag value control drives it.
    auto* level = page.object<DynamicTag>(23);
    QVERIFY(level);
    QCOMPARE(level->getTextContent(), QStringLiteral("----"));
    QCOMPARE(level->getFontColor(), QColor("#0000aa"));

    Text* state = page.object<Text>(24);
    QVERIFY(state);
    // A Text pointer could also hold a subclass. The meta-object names the object's real class, so
    // this proves it is a plain Text.
    QCOMPARE(QString::fromLatin1(state->metaObject()->className()), QStringLiteral("orvan::Text"));
    QCOMPARE(state->getTextContent(), QStringLiteral("Stopped"));
}

void tst_XPGText::multiLanguageString()
{
    TextPage page(QStringLiteral("lang"));
    QCOMPARE(page.error, QString());

    Text* greeting = page.object<Text>(25);
    Text* unit = page.object<Text>(26);
    Text* missing = page.object<Text>(27);
    QVERIFY(greeting && unit && missing);
    QCOMPARE(greeting->getTextContent(), QStringLiteral("Hello"));
    QCOMPARE(unit->getTextContent(), QStringLiteral("bar"));
    // A string that cannot be found leaves the text empty without making the parse fail.
    QCOMPARE(missing->getTextContent(), QString());

    // Only the multi-language group follows the selector tag.
    const QList<Subscription*>& subscriptions = page.parser->getSubscriptions();
    // Checked before first() is called, which must not be used on an empty list.
    QCOMPARE(subscriptions.size(), 1);
    auto* column = qobject_cast<MultiLanguageStringColumnSubscription*>(subscriptions.first());
    QVERIFY(column);
    QCOMPARE(column->getTagName(), QStringLiteral("lang"));
    QCOMPARE(column->getGUIObject(), greeting);
    QCOMPARE(column->getGroupIndex(), 1);
    QCOMPARE(column->getRowIndex(), 2);
    // The pointers are compared, so the subscription must use the page's own table and not a copy.
    QCOMPARE(column->getStringTable(), &page.stringTable);

    // The selector's value picks the language column.
    column->update(QVariant(1));
    // The text is compared only after the new value is set and the manager has run its pass. Value
    // 1 leads to group 1, row 2, column 1, which holds "Hallo".
    page.subscriptionManager.updateSubscriptions();
    QCOMPARE(greeting->getTextContent(), QStringLiteral("Hallo"));
}

void tst_XPGText::multiStringWithoutSelectorTag()
{
    TextPage page { QString() };
    QCOMPARE(page.error, QString());
    // Same object as in multiLanguageString(): it still starts with the column 0 text, but nothing
    // is subscribed to change it later.
    QCOMPARE(page.object<Text>(25)->getTextContent(), QStringLiteral("Hello"));
    QVERIFY(page.parser->getSubscriptions().isEmpty());
}

void tst_XPGText::alarmSummaryKeepsItsFontColor()
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<AlarmDetails FontName=\"Sans\" Italic=\"false\" Underline=\"true\" "
                                               "Weight=\"7\" FontSize=\"11\" Format=\"5\" FontColor=\"#ff0000\"/>")));
    const QDomElement details = document.documentElement();
    TextHelperParser parser;

    // The summary colours its rows by alarm state; the file's font colour is not applied.
    AlarmSummary summary;
    // The colour is read before the helper runs, so the test does not depend on what the default
    // is.
    const QColor before = summary.getFontColor();
    parser.parseBaseTextHelper(details, summary);
    QCOMPARE(summary.getFontColor(), before);
    QCOMPARE(summary.getFontFamily(), QStringLiteral("Sans"));
    // Weight 7 and format 5 map to the same values here as for the texts in weight() and
    // alignment().
    QCOMPARE(summary.getFontWeight(), 75);
    QVERIFY(summary.getUnderline());
    QCOMPARE(summary.getHorizontalAlignment(), int(Qt::AlignHCenter));

    // The counter-check: the same element does colour a plain Text, so the summary's unchanged
    // colour is not due to an unreadable attribute.
    Text text;
    parser.parseBaseTextHelper(details, text);
    QCOMPARE(text.getFontColor(), QColor(QStringLiteral("#ff0000")));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(tst_XPGText)
#include "tst_xpgtext.moc"
