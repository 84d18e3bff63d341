// The thread that carries out the sound output's requests: one thread, the
// requests in order, started by a request, ended once idle and allowed to,
// watching by ticks meanwhile, and joined cleanly.

#include "platform/request_thread.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using platform::RequestThread;

class TestRequestThread : public QObject {
    Q_OBJECT

private slots:
    void runsRequestsInOrderOnOneThread();
    void startsOnRequestAndEndsWhenIdle();
    void ticksWhileItMayNotEnd();
    void destructionWaitsForTheThread();
};

void TestRequestThread::runsRequestsInOrderOnOneThread()
{
    RequestThread t("test", {});
    std::vector<int> order;
    std::vector<std::thread::id> ids;
    for (int i = 0; i < 100; ++i) {
        t.post([&order, &ids, i] {
            order.push_back(i);
            ids.push_back(std::this_thread::get_id());
        });
    }
    // call() comes after them and waits.
    const std::thread::id last = t.call([] { return std::this_thread::get_id(); });
    t.join();
    QCOMPARE(order.size(), size_t(100));
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(order[size_t(i)], i);
        QVERIFY(ids[size_t(i)] == last);
    }
    QVERIFY(last != std::this_thread::get_id());
}

void TestRequestThread::startsOnRequestAndEndsWhenIdle()
{
    std::atomic<int> ends{0};
    RequestThread t("test", {nullptr, nullptr, std::chrono::milliseconds(50), [&ends] { ++ends; }});
    QVERIFY(!t.runs());
    t.join(); // nothing started: returns at once

    for (int round = 1; round <= 3; ++round) {
        QCOMPARE(t.call([] { return 7; }), 7);
        // With nothing to keep it, the thread ends once the queue is empty.
        t.join();
        QVERIFY(!t.runs());
        QCOMPARE(ends.load(), round);
    }
}

void TestRequestThread::ticksWhileItMayNotEnd()
{
    std::atomic<bool> keep{true};
    std::atomic<int> ticks{0};
    RequestThread t("test", {[&keep] { return !keep.load(); }, [&ticks] { ++ticks; }, std::chrono::milliseconds(1),
                             nullptr});
    t.post([] {});
    QTRY_VERIFY(ticks.load() >= 3);
    QVERIFY(t.runs());
    // Still serving requests between the ticks.
    QCOMPARE(t.call([] { return 1; }), 1);
    keep.store(false);
    // Looked at again at the next request, or at the next tick.
    t.post([] {});
    t.join();
    QVERIFY(!t.runs());
}

void TestRequestThread::destructionWaitsForTheThread()
{
    std::atomic<bool> ran{false};
    {
        RequestThread t("test", {});
        t.post([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ran.store(true);
        });
    }
    QVERIFY(ran.load());
}

QTEST_GUILESS_MAIN(TestRequestThread)
#include "tst_request_thread.moc"
