#include "app/shell/draad_runtime.hpp"

namespace zyl::shell {

Werkpool::Werkpool(unsigned draden) {
    for (unsigned i = 0; i < draden; ++i) draden_.emplace_back([this] { werk(); });
}

Werkpool::~Werkpool() { stop(); }

void Werkpool::plaats(Taak taak) {
    {
        std::lock_guard slot(mutex_);
        if (!stoppen_) {
            wachtrij_.push_back(std::move(taak));
            wakker_.notify_one();
            return;
        }
    }
    if (taak.annuleer) taak.annuleer();
}

void Werkpool::stop() {
    {
        std::lock_guard slot(mutex_);
        stoppen_ = true;
    }
    // The threads leave only with the queue empty, and nothing is queued
    // once stoppen_ is set: after the joins no job is left.
    wakker_.notify_all();
    for (auto& d : draden_)
        if (d.joinable()) d.join();
}

void Werkpool::stop_en_annuleer() {
    std::deque<Taak> geannuleerd;
    {
        std::lock_guard slot(mutex_);
        stoppen_ = true;
        geannuleerd.swap(wachtrij_);
    }
    wakker_.notify_all();
    for (auto& t : geannuleerd)
        if (t.annuleer) t.annuleer();
    for (auto& d : draden_)
        if (d.joinable()) d.join();
}

void Werkpool::werk() {
    for (;;) {
        Taak taak;
        {
            std::unique_lock slot(mutex_);
            wakker_.wait(slot, [this] { return stoppen_ || !wachtrij_.empty(); });
            if (wachtrij_.empty()) return;
            taak = std::move(wachtrij_.front());
            wachtrij_.pop_front();
        }
        // A job that throws ends alone; the thread goes on with the next.
        // Jobs answer their own failures (the scan task does), so nothing is
        // left to do with the exception here.
        try {
            taak.voer_uit();
        } catch (...) {
        }
    }
}

DraadRuntime::DraadRuntime(unsigned taak_draden, unsigned blokkerende_draden)
    : taken_(taak_draden), blokkerend_(blokkerende_draden) {}

DraadRuntime::~DraadRuntime() { stop(); }

void DraadRuntime::start_taak(std::move_only_function<void()> taak) { taken_.plaats({std::move(taak), {}}); }

void DraadRuntime::start_blokkerend(BlokkerendWerk werk) {
    blokkerend_.plaats({std::move(werk.voer_uit), std::move(werk.annuleer)});
}

void DraadRuntime::stop() {
    // Blocking work first: what is queued is cancelled, what runs finishes,
    // and the continuations of both still find the task pool. Then the task
    // pool, while the blocking pool still exists: blocking work that a task
    // starts now is cancelled at once, so its continuation runs in that task.
    blokkerend_.stop_en_annuleer();
    taken_.stop();
}

}  // namespace zyl::shell
