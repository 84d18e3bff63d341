#pragma once
// The count of what is on its way in the sound output and may still end in
// an alert, and the one way to give that alert later, on the owner's
// thread (the thread that made the object).

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// Counts what is on its way and may still end in an alert: the requests
// posted and not yet carried out, the failures reported and not yet looked
// at, and the alerts to be sounded. While it is not zero the output is
// busy. The alert is always sounded on the owner's thread.
class PendingAlerts {
public:
    explicit PendingAlerts(std::function<void()> sound) : sound_(std::move(sound)) {}

    // One more thing on its way (any thread).
    void add() { ++count_; }
    // It ended without an alert (any thread).
    void drop() { --count_; }
    bool any() const { return count_.load() > 0; }

    // The owner's thread: a request is made, in place of any earlier one;
    // returns its ticket.
    std::uint64_t newRequest() { return ++latest_; }

    // Any thread: sounds the alert later on the owner's thread, at `at` at
    // the earliest, unless `ticket` is set and a newer request has come by
    // then; counted until then.
    void alertLater(std::chrono::steady_clock::time_point at = {}, std::uint64_t ticket = 0);

private:
    void give(std::uint64_t ticket);

    QObject context_;
    const std::function<void()> sound_;
    std::atomic<int> count_{0};
    std::atomic<std::uint64_t> latest_{0};
};

} // namespace platform
