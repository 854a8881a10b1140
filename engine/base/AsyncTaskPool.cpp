#include "engine/base/AsyncTaskPool.h"

#include "engine/base/Director.h"

#include <utility>

namespace engine {

namespace {

AsyncTaskPool* s_asyncTaskPool = nullptr;

} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_asyncTaskPool)
        s_asyncTaskPool = new AsyncTaskPool;
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance()
{
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::~AsyncTaskPool()
{
    // All three stop before any is joined, so a queue still waiting for its
    // turn does not start its pending tasks meanwhile. The array members then
    // go last to first: other, network, input/output.
    for (int type = TASK_MAX_TYPE - 1; type >= 0; --type)
        _threadTasks[type].stop();
}

void AsyncTaskPool::enqueueTask(TaskType type, const TaskCallBack& callback, void* callbackParam,
                                const std::function<void()>& task)
{
    _threadTasks[type].enqueue(callback, callbackParam, task);
}

void AsyncTaskPool::stopTasks(TaskType type)
{
    _threadTasks[type].clear();
}

AsyncTaskPool::ThreadTasks::ThreadTasks()
{
    _thread = std::thread([this] { run(); });
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    stop();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::stop()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        _tasks = {};
        _taskCallBacks = {};
    }
    _condition.notify_all();
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallBack& callback, void* callbackParam,
                                         const std::function<void()>& task)
{
    AsyncTaskCallBack record{callback, callbackParam};
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop)
            return;
        _tasks.push(task);
        _taskCallBacks.push(std::move(record));
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::clear()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    _tasks = {};
    _taskCallBacks = {};
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack record;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty())
                return;
            task = std::move(_tasks.front());
            record = std::move(_taskCallBacks.front());
            _tasks.pop();
            _taskCallBacks.pop();
        }
        // Either may be empty; calling an empty one would throw on a thread
        // nobody catches on.
        if (task)
            task();
        if (!record.callback)
            continue;
        // Never builds a director from a worker: without one the callback is dropped.
        Director::performInMainThread([record] { record.callback(record.callbackParam); });
    }
}

} // namespace engine
