#include "materials/record_writer.h"

#include <utility>

namespace record {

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
        waiting_.push_back(std::move(round));
    }
    wake_.notify_one();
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
        if (waiting_.empty())
            return;
        Round round = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool written = (store.isOpen() || store.open(path_, true)) && store.write(round);
        lock.lock();
        busy_ = false;
        if (!written)
            ++failures_;
        done_.notify_all();
    }
}

} // namespace record
