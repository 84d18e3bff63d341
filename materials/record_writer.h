#pragma once
// Writes the record's rounds beside the event loop: post() hands a round
// over and returns at once; one thread of its own opens the file when the
// first round comes and writes each round in its transaction, in order.
// The file's one connection is that thread's: whatever else needs the
// record while the writer lives goes through use(), which runs there.

#include "materials/record_store.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace record {

class Writer {
public:
    explicit Writer(QString path);
    // Writes what is still waiting, then ends the thread.
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void post(Round round);
    // Returns once every round posted before it is written or has failed.
    void flush();
    // Rounds that could not be written so far.
    int failures() const;
    // Runs `work` on the writer's thread, after every round posted before,
    // with the record's connection, and returns when it has run. The
    // connection is closed when no round has made the file yet.
    void use(const std::function<void(Store &)> &work);

private:
    void run();

    const QString path_;
    // Guards everything below it; the store is the thread's alone.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void(Store &)>> waiting_;
    bool busy_ = false;
    bool stop_ = false;
    int failures_ = 0;
    std::thread thread_;
};

} // namespace record
