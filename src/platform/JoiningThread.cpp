#include "platform/JoiningThread.h"

JoiningThread::JoiningThread(std::function<void()> task)
    : thread(std::move(task))
{
}

JoiningThread::~JoiningThread()
{
    thread.join();
}
