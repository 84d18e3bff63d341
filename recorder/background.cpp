/*
 * Runs each job on its own thread and queues what it returns to the owner's event loop. The
 * workers, their done flags and the pending count are touched on the owner's thread alone and have
 * no lock, so run() and wait() must be called there.
 */
#include "recorder/background.h"

#include <QMetaObject>

namespace recorder {

Background::Background(QObject *parent) : QObject(parent) {}

Background::~Background()
{
    wait();
}

void Background::wait()
{
    for (Worker &w : workers_)
        if (w.thread.joinable())
            w.thread.join();
}

bool Background::run(Job job)
{
    reap();
    auto done = std::make_shared<bool>(false);
    try {
        std::thread t([this, job = std::move(job), done] {
            std::function<void()> then = job();
            QMetaObject::invokeMethod(
                this,
                [this, then = std::move(then), done] {
                    *done = true;
                    // Counted down before `then`, which may start another job: pending_ is then
                    // above zero again, and idle() waits for that job.
                    --pending_;
                    if (then)
                        then();
                    if (pending_ == 0)
                        emit idle();
                },
                Qt::QueuedConnection);
        });
        workers_.push_back({std::move(t), done});
    } catch (...) {
        return false;
    }
    ++pending_;
    return true;
}

void Background::reap()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->done) {
            if (it->thread.joinable())
                it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace recorder
