#pragma once
// A thread of its own that carries out requests one after another, in the
// order they were posted. It starts when a request comes while it does not
// run, and ends by itself once it has nothing to do and its owner lets it
// (mayEnd); join() then waits for it. While it may not end and has nothing
// to do, it calls `tick` every `tickEvery`, so that it can watch what other
// threads report through atomics without being woken.
//
// post() and call() may be used from any thread; join() only by the
// thread that owns the object, once nothing else will post.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace platform {

class RequestThread {
public:
    using Request = std::function<void()>;
    struct Hooks {
        // On the thread, with the queue's lock held: whether the thread
        // may end now that the queue is empty. Must take no other lock.
        std::function<bool()> mayEnd;
        // On the thread, while it may not end and has nothing to do.
        std::function<void()> tick;
        std::chrono::milliseconds tickEvery{50};
        // On the thread, just before it ends.
        std::function<void()> atEnd;
    };

    RequestThread(std::string name, Hooks hooks);
    // Waits for the thread, which must be about to end.
    ~RequestThread();
    RequestThread(const RequestThread &) = delete;
    RequestThread &operator=(const RequestThread &) = delete;

    // Queues `request`, starting the thread when it does not run. Throws
    // std::system_error, with nothing queued, when no thread can be had.
    void post(Request request);
    // Carries out `f` on the thread and waits for its result.
    template<typename F>
    auto call(F f)
    {
        using R = std::invoke_result_t<F>;
        std::promise<R> done;
        std::future<R> result = done.get_future();
        post([&done, &f] {
            if constexpr (std::is_void_v<R>) {
                f();
                done.set_value();
            } else {
                done.set_value(f());
            }
        });
        return result.get();
    }
    // The thread runs, or is about to run the requests posted.
    bool runs() const;
    // Waits for the thread to end, when one was started.
    void join();

private:
    void serve();

    const std::string name_;
    const Hooks hooks_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_; // under mutex_
    bool running_ = false;      // under mutex_
    std::thread thread_;        // the owner's
};

} // namespace platform
