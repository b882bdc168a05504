#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace orvan {

// A list of notifications, newest first, for the panel window: the operator's (in plain words)
// or the author's log. The same notification again is counted on its row, which moves to the
// top, not added twice; one the operator dismissed stays dismissed, its repeats only counted.
// GUI thread only: post from elsewhere through a queued call.
class Notifications : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, KindRole, FirstTimeRole, LastTimeRole, RepeatsRole, UnreadRole };

    explicit Notifications(int capacity = 500, QObject* parent = nullptr);

    // Adds the text, or counts it again when a notification of that key (the text when the key
    // is empty) is already there or was dismissed.
    void post(const QString& text, const QString& kind = QString(), const QString& key = QString());
    Q_INVOKABLE void dismiss(int row);
    Q_INVOKABLE void markAllRead();

    int unreadCount() const { return unread; }
    // How often the notification of that key came: 0 when it never did.
    int repeats(const QString& key) const;
    bool isDismissed(const QString& key) const { return dismissed.contains(key); }
    QString textAt(int row) const { return row >= 0 && row < entries.size() ? entries.at(row).text : QString(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void unreadCountChanged();
    void countChanged();

private:
    struct Entry
    {
        QString key;
        QString text;
        QString kind;
        QDateTime first;
        QDateTime last;
        int repeats = 1;
        bool unread = true;
    };
    int rowOf(const QString& key) const;
    void countAgain(int row);
    void setUnread(int value);

    const int capacity;
    QList<Entry> entries;
    // Dismissed notifications by key, with how often they came in all.
    QHash<QString, int> dismissed;
    int unread = 0;
};

} // namespace orvan
