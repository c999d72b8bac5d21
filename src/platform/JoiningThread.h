// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <thread>

// A thread that runs one task and is waited for when the object goes.
class JoiningThread
{
public:
    explicit JoiningThread(std::function<void()> task);
    ~JoiningThread();

    JoiningThread(const JoiningThread&) = delete;
    JoiningThread& operator=(const JoiningThread&) = delete;

private:
    std::thread thread;
};
