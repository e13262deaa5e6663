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

    explicit Werkpool(unsigned draden);
    ~Werkpool();  // runs what is queued, then joins

    void plaats(Taak taak);
    // Cancels every job still queued (calls its annuleer), lets the running
    // ones finish and joins the threads. Jobs placed afterwards are cancelled
    // at once.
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

    // Cancels blocking work not yet started and waits for the rest, then
    // lets the tasks finish.
    void stop();

private:
    Werkpool taken_;
    Werkpool blokkerend_;
};

}  // namespace zyl::shell
