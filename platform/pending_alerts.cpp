/*
 * Carries an alert to the owner's thread by a queued call, counted from the request until it has
 * sounded or been passed over.
 */
#include "platform/pending_alerts.h"

#include <QMetaObject>
#include <QTimer>

namespace platform {

void PendingAlerts::alertLater(std::chrono::steady_clock::time_point at, std::uint64_t ticket)
{
    add();
    QMetaObject::invokeMethod(
        &context_,
        [this, at, ticket] {
            // Rounded up: 0.4 ms cut to 0 would sound before `at`. The default `at` is long past,
            // so it sounds at once.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
            if (wait.count() <= 0) {
                give(ticket);
                return;
            }
            QTimer::singleShot(wait, Qt::PreciseTimer, &context_, [this, ticket] { give(ticket); });
        },
        Qt::QueuedConnection);
}

void PendingAlerts::give(std::uint64_t ticket)
{
    if (ticket == 0 || ticket == latest_.load())
        sound_();
    // Dropped last, so any() stays true while sound_ runs.
    drop();
}

} // namespace platform
