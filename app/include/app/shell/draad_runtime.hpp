// The task runtime on plain threads: a pool for tasks and a pool for
// blocking work. The desktop shell runs the application on it; the
// in-process shell of the tests and the probe does the same.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/shell/shell.hpp"

namespace zyl::shell {

// A fixed set of threads taking jobs from one queue. An exception that
// leaves a job ends that job only.
class Werkpool {
public:
    struct Taak {
        std::move_only_function<void()> voer_uit;
        std::move_only_function<void()> annuleer;  // may be empty
    };

    explicit Werkpool(unsigned draden);  // at least one thread
    ~Werkpool();                          // stop()

    // Queues a job; once the pool is stopped, cancels it at once (calls its
    // annuleer, when it has one) on the calling thread.
    void plaats(Taak taak);
    // Takes no more jobs, runs those still queued to their end and joins the
    // threads.
    void stop();
    // Takes no more jobs, cancels those still queued (calls their annuleer),
    // lets the running ones finish and joins the threads.
    void stop_en_annuleer();

private:
    void werk();

    std::mutex mutex_;
    std::condition_variable wakker_;
    std::deque<Taak> wachtrij_;
    bool stoppen_ = false;
    std::vector<std::thread> draden_;
};

class DraadRuntime final : public TaakRuntime {
public:
    DraadRuntime(unsigned taak_draden = 2, unsigned blokkerende_draden = 4);
    ~DraadRuntime() override;

    void start_taak(std::move_only_function<void()> taak) override;
    void start_blokkerend(BlokkerendWerk werk) override;

    // Stops the runtime whole; also called by the destructor. Cancels the
    // blocking work not yet started and waits for the work that runs, then
    // runs the tasks still queued to their end (blocking work they start then
    // is cancelled at once) and joins every thread. When it returns nothing
    // of the runtime runs; work handed to it afterwards is cancelled, and a
    // task is dropped unrun.
    void stop();

private:
    Werkpool taken_;
    Werkpool blokkerend_;
};

}  // namespace zyl::shell
