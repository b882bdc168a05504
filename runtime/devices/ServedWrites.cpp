#include "devices/ServedWrites.h"

#include "devices/ThreadMailbox.h"
#include "security/AuditTrail.h"
#include "security/WriteOrigin.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>

namespace orvan {

namespace {

class Collector;

// What the writes' callbacks, on the devices' threads, share with the collector.
struct Outcome
{
    std::mutex mutex;
    Collector* collector = nullptr; // null once the context is gone
    ThreadMailbox* mailbox = nullptr; // of the collector's thread
    QVector<Tag::WriteResult> results;
    int remaining = 0;
};

// A child of the context: it goes with it, and the callbacks then no longer reach it.
class Collector : public QObject
{
public:
    Collector(QObject* context, const std::shared_ptr<Outcome>& outcome, const ServedWrites::Finished& finished)
        : QObject(context)
        , outcome(outcome)
        , finished(finished)
    {
    }
    ~Collector() override
    {
        std::lock_guard<std::mutex> locker(outcome->mutex);
        outcome->collector = nullptr;
    }
    void finish()
    {
        QVector<Tag::WriteResult> results;
        {
            std::lock_guard<std::mutex> locker(outcome->mutex);
            results = outcome->results;
        }
        finished(results);
        deleteLater();
    }

private:
    const std::shared_ptr<Outcome> outcome;
    const ServedWrites::Finished finished;
};

// Stores the result of write `index` (none for -1, the hand-on), and has the collector finish
// after the last one.
void record(const std::shared_ptr<Outcome>& outcome, int index, const Tag::WriteResult& result)
{
    std::lock_guard<std::mutex> locker(outcome->mutex);
    if (index >= 0)
        outcome->results[index] = result;
    if (--outcome->remaining > 0 || !outcome->collector)
        return;
    // The collector is checked again on its own thread, where it may have gone meanwhile.
    outcome->mailbox->post([outcome] {
        Collector* collector = nullptr;
        {
            std::lock_guard<std::mutex> locker(outcome->mutex);
            collector = outcome->collector;
        }
        if (collector)
            collector->finish();
    });
}

} // namespace

void ServedWrites::submit(const QVector<Write>& writes, const QString& source, QObject* context, const Finished& finished)
{
    auto outcome = std::make_shared<Outcome>();
    outcome->results.resize(writes.size());
    outcome->remaining = writes.size() + 1; // and one until all are handed on
    outcome->collector = new Collector(context, outcome, finished);
    outcome->mailbox = ThreadMailbox::ofCurrentThread();
    for (int i = 0; i < writes.size(); ++i) {
        const QPointer<Tag> target = writes.at(i).tag;
        const QVariant value = writes.at(i).value;
        const auto write = [target, value, source, outcome, i] {
            Tag* tag = target.data();
            if (!tag) { // gone with its project
                record(outcome, i, Tag::WriteResult { false, Tag::Refused, false });
                return;
            }
            const QVariant oldValue = tag->getValue();
            tag->write(value, [tag, source, outcome, i, oldValue](const Tag::WriteResult& result) {
                if (result.written)
                    AuditTrail::instance()->recordWrite(WriteOrigin::server(source), tag->getName(), oldValue, tag->getValue());
                record(outcome, i, result);
            });
        };
        // A tag's thread without a mailbox runs no event loop of ours: its write is thread-safe.
        if (ThreadMailbox* mailbox = ThreadMailbox::of(target->thread()))
            mailbox->post(write);
        else
            write();
    }
    record(outcome, -1, {});
}

} // namespace orvan
