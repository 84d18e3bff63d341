#include "platform/request_thread.h"

#include <pthread.h>
#include <utility>

namespace platform {

RequestThread::RequestThread(std::string name, Hooks hooks)
    : name_(std::move(name)), hooks_(std::move(hooks))
{
}

RequestThread::~RequestThread()
{
    join();
}

void RequestThread::post(Request request)
{
    bool start = false;
    {
        const std::lock_guard g(mutex_);
        queue_.push_back(std::move(request));
        if (!running_) {
            running_ = true;
            start = true;
        }
    }
    if (!start) {
        wake_.notify_one();
        return;
    }
    // The thread that ran before has left its loop; it only has to return.
    join();
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (...) {
        // No thread to be had: this request is all there is to drop.
        const std::lock_guard g(mutex_);
        running_ = false;
        queue_.clear();
        throw;
    }
}

bool RequestThread::runs() const
{
    const std::lock_guard g(mutex_);
    return running_;
}

void RequestThread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void RequestThread::serve()
{
    ::pthread_setname_np(::pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock lk(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (!hooks_.mayEnd || hooks_.mayEnd()) {
                running_ = false;
                break;
            }
            if (!wake_.wait_for(lk, hooks_.tickEvery, [this] { return !queue_.empty(); })) {
                if (hooks_.tick) {
                    lk.unlock();
                    hooks_.tick();
                    lk.lock();
                }
            }
            continue;
        }
        Request f = std::move(queue_.front());
        queue_.pop_front();
        lk.unlock();
        f();
        // Whatever `f` held goes before the next request is looked at.
        f = nullptr;
        lk.lock();
    }
    lk.unlock();
    if (hooks_.atEnd)
        hooks_.atEnd();
}

} // namespace platform
