#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QTranslator;

namespace orvan {

class StringTable;
class Tag;

// The language of the panel's own texts (the keys and refusals of keypads and keyboards):
// the translation of the i18n bundle for a locale, installed in the application and applied
// to the QML engine at once. English needs none. It starts with the system's language and,
// once following a project's language selector, takes the language of the selected string
// table column wherever a translation for it exists.
class PanelLanguage : public QObject
{
    Q_OBJECT

public:
    explicit PanelLanguage(QQmlEngine* engine, QObject* parent = nullptr);
    ~PanelLanguage() override;

    // False, keeping the current language, when there is no translation for the locale's.
    bool setLocale(const QLocale& locale);
    QLocale::Language language() const { return current; }

    // The translated language a column name stands for: its English or native name
    // ("German", "Deutsch") or its code ("de"), in any letter case.
    static bool languageForName(const QString& name, QLocale* locale);

    // Follows the selector tag's value (a string table column), now and on every change.
    void followSelector(Tag& selector, const StringTable& strings);

private:
    void selectColumn(int column);

    QPointer<QQmlEngine> engine;
    std::unique_ptr<QTranslator> translator;
    QLocale::Language current = QLocale::English;
    const StringTable* strings = nullptr;
};

} // namespace orvan
