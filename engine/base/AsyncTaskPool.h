#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace engine {

// Three background queues (input/output, network, other work), each served
// by one worker thread: tasks of one kind run one after another in the
// order queued, the three kinds in parallel. When a task has run, its
// completion callback is queued for the main thread and runs inside a later
// Scheduler::update.
class AsyncTaskPool {
public:
    enum TaskType {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE = 3,
    };

    using TaskCallBack = std::function<void(void*)>;

    // Created on first use; its three workers start at once.
    static AsyncTaskPool* getInstance();
    // Discards pending tasks and returns after the three workers have ended
    // (each finishes the task it is running).
    static void destroyInstance();

    // Any thread. The parameter is handed to the callback untouched.
    void enqueueTask(TaskType type, const TaskCallBack& callback, void* callbackParam,
                     const std::function<void()>& task);
    // Drops the pending tasks of one queue with their callbacks; a running
    // task finishes and its callback still arrives.
    void stopTasks(TaskType type);

    class ThreadTasks {
    public:
        struct AsyncTaskCallBack {
            TaskCallBack callback;
            void* callbackParam = nullptr;
        };

        ThreadTasks();
        ~ThreadTasks();

        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        void enqueue(const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);
        void clear();
        // Discards the pending tasks and refuses new ones; the worker ends
        // after the task it is running.
        void stop();

    private:
        void run();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<AsyncTaskCallBack> _taskCallBacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    ThreadTasks& getThreadTasks(TaskType type) { return _threadTasks[type]; }

private:
    AsyncTaskPool() = default;
    ~AsyncTaskPool();

    ThreadTasks _threadTasks[TASK_MAX_TYPE];
};

} // namespace engine
