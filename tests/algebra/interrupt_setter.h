// Ctrl-C in unit tests: the interrupt flag raised from another thread while the test's work runs.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <thread>

#include "interp/base/interrupt.h"

/* Raises interrupt_flag once the thread that made the setter has had cpu_milliseconds of
 * processor time, as the signal handler raises it while a computation runs.  Counting the
 * work rather than the wall time keeps a loaded machine from raising it before the work
 * has begun, and a case needs only outlast the delay tenfold on a fast machine.
 * came_in_time() ends the wait (the work is over) and tells whether the flag came first:
 * when it did not, the work was too short to test anything. */
class interrupt_setter {
public:
    explicit interrupt_setter(int cpu_milliseconds)
    {
        clockid_t clock;
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0) clock = CLOCK_MONOTONIC;
        long long due = now_ns(clock) + cpu_milliseconds * 1000000LL;
        thread = std::thread([this, clock, due] {
            while (!over && now_ns(clock) < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (over) return;
            interrupt_flag = 1;
            raised = true;
        });
    }
    ~interrupt_setter() { came_in_time(); }

    bool came_in_time()
    {
        over = true;
        if (thread.joinable()) thread.join();
        return raised;
    }

private:
    static long long now_ns(clockid_t clock)
    {
        timespec t;
        clock_gettime(clock, &t);
        return t.tv_sec * 1000000000LL + t.tv_nsec;
    }
    std::atomic<bool> over{false}, raised{false};
    std::thread thread;
};

/* The message of a case whose work ended before the flag was raised. */
constexpr const char *TOO_SHORT = "the work ended before the interruption: make the case longer";
