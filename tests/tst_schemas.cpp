// Every carried schema must compile in Qt, in libxml2's xmllint and in the library's own engine,
// and all three must give the same verdict on every schema fixture: the library validates with
// libxml2 in place of Qt XmlPatterns, so this is the proof that no verdict changed.
// tests/fixtures/<kind>/*.<KIND>.xml validates, "invalid-*" does not.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlSchema>
#include <QXmlSchemaValidator>
#include <QAbstractMessageHandler>
#include <QtTest>

#include "SchemaValidator.h"
#include "XmlValidationMessageHandler.h"

namespace {

// Swallows validator messages: the verdict is what is compared here.
class SilentHandler : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType, const QString&, const QUrl&, const QSourceLocation&) override {}
};

// The path is fixed at build time by joining two string literals, so the source tree must still be
// there when the test runs.
QString xsdDirectory()
{
    return QStringLiteral(ORVAN_SOURCE_DIR "/parser/xsd");
}

} // namespace

// Qt Test runs initTestCase() first. It then calls each test once per row built by the slot of the
// same name with "_data" added, so renaming one of a pair means renaming both.
class tst_Schemas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceMatchesSource_data();
    void resourceMatchesSource();
    void schemaCompiles_data();
    void schemaCompiles();
    void fixtureVerdictAgrees_data();
    void fixtureVerdictAgrees();

private:
    QString xmllint;
    // Holds the small document that schemaCompiles() writes, and is deleted with its contents when
    // the test object is destroyed.
    QTemporaryDir schemaCopies;
};

void tst_Schemas::initTestCase()
{
    // The schemas are resources of the parser library, registered when it is loaded.
    orvan::XmlValidationMessageHandler keepLibraryLinked;
    Q_UNUSED(keepLibraryLinked);
    // findExecutable() searches PATH and returns an empty string when it finds nothing. A failure
    // in this slot stops the other tests from running.
    xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is needed to cross-check the schemas");
    QVERIFY(schemaCopies.isValid());
}

void tst_Schemas::resourceMatchesSource_data()
{
    QTest::addColumn<QString>("name");
    const QStringList schemas = QDir(xsdDirectory()).entryList({QStringLiteral("*.xsd")}, QDir::Files);
    QVERIFY(!schemas.isEmpty());
    // The file name serves as both row label and data, so a schema added to the directory is
    // tested without a change here.
    for (const QString& name : schemas)
        QTest::newRow(qPrintable(name)) << name;
}

// The library carries each schema under :/xsd/ with the same bytes as the source tree.
void tst_Schemas::resourceMatchesSource()
{
    QFETCH(QString, name);
    QFile resource(QStringLiteral(":/xsd/") + name);
    QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(resource.fileName()));
    QFile source(xsdDirectory() + QLatin1Char('/') + name);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(resource.readAll(), source.readAll());
}

void tst_Schemas::schemaCompiles_data()
{
    // Both tests fetch the same "name" column, so they cover the same set of schemas.
    resourceMatchesSource_data();
}

void tst_Schemas::schemaCompiles()
{
    QFETCH(QString, name);
    const QString path = xsdDirectory() + QLatin1Char('/') + name;

    QXmlSchema schema;
    SilentHandler handler;
    // Set before load(), because load() already reports schema errors through the handler.
    schema.setMessageHandler(&handler);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file URL is the base against which relative includes and imports in the schema are
    // resolved.
    QVERIFY2(schema.load(&file, QUrl::fromLocalFile(path)) && schema.isValid(), "Qt rejects the schema");
    // The library compiles the embedded copy while Qt and xmllint read the source file;
    // resourceMatchesSource() checks that the two are the same.
    QCOMPARE(orvan::SchemaValidator::compileSchema(QStringLiteral(":/xsd/") + name), orvan::SchemaValidator::Valid);

    // Validating an empty document compiles the schema; a broken schema fails with exit code 5.
    const QString empty = schemaCopies.filePath(QStringLiteral("empty.xml"));
    QFile emptyFile(empty);
    // WriteOnly truncates, so every row can reuse this one path. The close() below flushes the
    // text to disk before xmllint opens it.
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.write("<compile-check/>\n");
    emptyFile.close();
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), path, empty});
    QVERIFY(lint.waitForFinished(30000));
    // A root element the schema does not declare gives exit code 3, which passes here because it
    // shows the schema was compiled. Testing for 0 would reject good schemas.
    QVERIFY2(lint.exitCode() != 5 && lint.exitCode() != 4,
             qPrintable(QString::fromUtf8(lint.readAllStandardError())));
}

void tst_Schemas::fixtureVerdictAgrees_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("schemaPath");
    QTest::addColumn<bool>("expectedValid");

    QDirIterator it(QStringLiteral(ORVAN_FIXTURES), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int rows = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        if (fileName.startsWith(QLatin1String("hostile-")))
            continue;
        const QStringList parts = fileName.split(QLatin1Char('.'));
        if (parts.size() < 3)
            continue;
        // The kind is the second to last part: "invalid-a.abc.xml" splits into three parts, gives
        // "ABC" and selects ABC.xsd. A name such as "a.xml" has only two parts and was skipped
        // above.
        const QString kind = parts.at(parts.size() - 2).toUpper();
        const QString schemaPath = xsdDirectory() + QLatin1Char('/') + kind + QLatin1String(".xsd");
        if (!QFile::exists(schemaPath))
            continue;
        // The relative path keeps rows distinct when two subdirectories hold files of the same
        // name.
        const QString row = QDir(QStringLiteral(ORVAN_FIXTURES)).relativeFilePath(path);
        QTest::newRow(qPrintable(row)) << path << schemaPath
                                       << !fileName.startsWith(QLatin1String("invalid-"));
        ++rows;
    }
    if (rows == 0)
        QSKIP("no schema fixtures yet");
}

void tst_Schemas::fixtureVerdictAgrees()
{
    QFETCH(QString, fixture);
    QFETCH(QString, schemaPath);
    QFETCH(bool, expectedValid);

    QFile schemaFile(schemaPath);
    QVERIFY(schemaFile.open(QIODevice::ReadOnly));
    QXmlSchema schema;
    SilentHandler handler;
    schema.setMessageHandler(&handler);
    QVERIFY(schema.load(&schemaFile, QUrl::fromLocalFile(schemaPath)));
    QXmlSchemaValidator validator(schema);
    validator.setMessageHandler(&handler);
    QFile xml(fixture);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const bool qtValid = validator.validate(&xml, QUrl::fromLocalFile(fixture));

    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                         QStringLiteral("--schema"), schemaPath, fixture});
    QVERIFY(lint.waitForFinished(30000));
    // The exit code means nothing after a crash, so a crash counts as a refusal.
    const bool lintValid = lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;

    // Qt's validator has consumed the file; without rewinding, readAll() would not return the
    // whole document to the library.
    xml.seek(0);
    // Must end up empty for a valid fixture and filled for a refused one, so a single message on a
    // valid fixture also fails the test.
    QVector<orvan::ValidationMessage> messages;
    const bool libraryValid = orvan::SchemaValidator::validate(schemaPath, xml.readAll(), &messages)
            == orvan::SchemaValidator::Valid;

    // Disagreement is tested before the expected verdict, so the failure text shows which engine
    // differs, with 1 for valid and 0 for refused.
    QVERIFY2(qtValid == lintValid && qtValid == libraryValid,
             qPrintable(QStringLiteral("Qt says %1, xmllint says %2, the library says %3: %4")
                        .arg(qtValid).arg(lintValid).arg(libraryValid)
                        .arg(QString::fromUtf8(lint.readAllStandardError()))));
    // The three verdicts are equal by now, so comparing one of them with the file name's prefix
    // covers all.
    QCOMPARE(qtValid, expectedValid);
    // A refusal always says why.
    QCOMPARE(messages.isEmpty(), libraryValid);
}

QTEST_GUILESS_MAIN(tst_Schemas)
#include "tst_schemas.moc"
