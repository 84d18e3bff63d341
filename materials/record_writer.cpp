/*
 * Runs jobs in order on one thread that owns the Store. post() and use() queue a job and wake
 * run(), which takes one at a time and releases the mutex while it works, so posting does not wait
 * for the disk. busy_ stands for the job already off the queue, so flush() waits for both an empty
 * queue and busy_ false.
 */
#include "materials/record_writer.h"

#include <QFileInfo>

#include <utility>

namespace record {

// thread_ is the last member, so all that run() uses exists before the thread starts.
Writer::Writer(QString path) : path_(std::move(path)), thread_([this] { run(); }) {}

Writer::~Writer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Writer::post(Round round)
{
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back([this, round = std::move(round)](Store &store) {
            if (!(store.isOpen() || store.open(path_, true)) || !store.write(round)) {
                std::lock_guard failed(mutex_);
                ++failures_;
            }
        });
    }
    wake_.notify_one();
}

void Writer::use(const std::function<void(Store &)> &work)
{
    {
        std::lock_guard lock(mutex_);
        // `work` may be held by reference because flush() below keeps this call, and so the
        // caller's object, alive until the job has run.
        waiting_.push_back([this, &work](Store &store) {
            if (!store.isOpen() && QFileInfo::exists(path_))
                store.open(path_, false);
            work(store);
        });
    }
    wake_.notify_one();
    flush();
}

void Writer::flush()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

int Writer::failures() const
{
    std::lock_guard lock(mutex_);
    return failures_;
}

void Writer::run()
{
    Store store;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        // After stop_ the loop goes on while jobs wait, so the destructor loses none.
        if (waiting_.empty())
            return;
        const std::function<void(Store &)> job = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        job(store);
        lock.lock();
        busy_ = false;
        done_.notify_all();
    }
}

} // namespace record
