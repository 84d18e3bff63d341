#pragma once
// Work that must not run on the event loop (capture processing, writing a
// set, the synthetic voice): each job runs on a thread of its own, and what
// it hands back runs afterwards on the thread that owns this object.

#include <QObject>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace recorder {

class Background : public QObject {
    Q_OBJECT

public:
    // A job returns what is to run on the owner's thread once it is done.
    using Job = std::function<std::function<void()>()>;

    explicit Background(QObject *parent = nullptr);
    // Waits for every job; what they hand back is dropped.
    ~Background() override;

    // Waits for every job to end; what they hand back is left to the event
    // loop (or dropped, if the program ends first).
    void wait();

    // Starts `job`; false when no thread can be had (nothing runs then).
    bool run(Job job);
    // Jobs started whose results have not yet been handed back.
    int pending() const { return pending_; }

signals:
    // The last pending job's result has been handed back.
    void idle();

private:
    void reap();

    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> done;
    };
    std::vector<Worker> workers_;
    int pending_ = 0;
};

} // namespace recorder
