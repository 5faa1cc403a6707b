#pragma once
// The link threads and the service thread are created here, so that a test
// can make a creation fail the way it does when the system is out of threads
// or memory.
#include <functional>
#include <thread>

// Creates a thread that runs ABody; raises std::system_error, as std::thread
// does, when the thread cannot be created.
std::thread LaunchThread(std::function<void()> ABody);

// Tests only: asked before every creation; when it answers true, that creation
// fails with "resource unavailable". Empty (the default): nothing fails.
void SetThreadLaunchFault(std::function<bool()> AFault);
