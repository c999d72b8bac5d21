// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/JoiningThread.h"

#include <utility>

JoiningThread::JoiningThread(std::function<void()> task)
    : thread(std::move(task))
{}

JoiningThread::~JoiningThread()
{
    thread.join();
}
