#pragma once
// Notifications that must run on the process's main thread (the end
// notifications of link threads). Every wait on the main thread runs them, so
// no wait there can deadlock against a thread that is ending.
#include <functional>

namespace main_thread_queue {

// The main thread is the one that ran the program's static initialisation.
bool IsMainThread();

// Runs Fn on the main thread and returns once it has run (at once when called
// on the main thread). Exceptions from Fn are caught and dropped.
void Synchronize(const std::function<void()>& AFn);

// Main thread only: runs every queued notification; returns how many ran.
int ProcessPending();

// Main thread only: waits until ADone() holds or ATimeoutMs passes (negative: no
// limit), running queued notifications meanwhile. Returns ADone().
bool WaitUntil(const std::function<bool()>& ADone, int ATimeoutMs = -1);

// Any thread: makes a WaitUntil under way check ADone() at once. Without it the
// main thread still checks ADone() every few dozen milliseconds.
void Wake();

}  // namespace main_thread_queue
