/*
 * Chooses the translation of the panel's own texts and exchanges it while the application runs.
 * The system's language at the start and the selector tag later both end in setLocale(), which
 * loads the new translator before giving up the old one. A column without a translated language
 * changes nothing.
 */
#include "gui/PanelLanguage.h"

#include "strings/StringTable.h"
#include "tags/Tag.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTranslator>

namespace orvan {

namespace {

// The languages the i18n bundle has translations for; English is the source language.
const QLocale::Language translated[] = { QLocale::English, QLocale::German };

} // namespace

PanelLanguage::PanelLanguage(QQmlEngine* qmlEngine, QObject* parent)
    : QObject(parent)
    , engine(qmlEngine)
{
    setLocale(QLocale::system());
}

PanelLanguage::~PanelLanguage()
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
}

bool PanelLanguage::setLocale(const QLocale& locale)
{
    if (locale.language() == current)
        return true;
    std::unique_ptr<QTranslator> next;
    if (locale.language() != QLocale::English) {
        next.reset(new QTranslator);
        // Only the language is passed on, so Austrian German loads the German translation. Failure
        // returns before anything has been changed.
        if (!next->load(QLocale(locale.language()), QStringLiteral("orvan"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
            return false;
    }
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    // Destroys the old translator, which is why it was removed from the application first.
    translator = std::move(next);
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    current = locale.language();
    if (engine)
        engine->retranslate();
    return true;
}

bool PanelLanguage::languageForName(const QString& name, QLocale* locale)
{
    const QString wanted = name.trimmed();
    for (const QLocale::Language language : translated) {
        const QLocale candidate(language);
        // The last test takes the code from the locale's name, "de" from "de_DE". The result is
        // written only on a match.
        if (wanted.compare(QLocale::languageToString(language), Qt::CaseInsensitive) == 0
            || wanted.compare(candidate.nativeLanguageName(), Qt::CaseInsensitive) == 0
            || wanted.compare(candidate.name().section(QLatin1Char('_'), 0, 0), Qt::CaseInsensitive) == 0) {
            *locale = candidate;
            return true;
        }
    }
    return false;
}

void PanelLanguage::followSelector(Tag& selector, const StringTable& table)
{
    // Only the address is kept, so the table has to outlive its use here.
    strings = &table;
    // Tag values may change on any thread: the language changes on this one.
    connect(&selector, &Tag::valueChanged, this, [this](const QVariant& value) { selectColumn(value.toInt()); },
            Qt::QueuedConnection);
    // Read after connecting, so a change in between is not missed. A value that is no number
    // selects column 0.
    selectColumn(selector.getValue().toInt());
}

void PanelLanguage::selectColumn(int column)
{
    QLocale locale;
    if (strings && languageForName(strings->getColumnName(column), &locale))
        setLocale(locale);
}

} // namespace orvan
