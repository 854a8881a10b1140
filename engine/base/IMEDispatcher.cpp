/*
 * Keeps the process-wide list of text receivers and the single attached one, and forwards typed
 * text and editing keys to it. The instance sits behind a mutex-guarded pointer that
 * sharedDispatcher fills on demand and destroyInstance clears. Receivers reach it from their
 * constructor and destructor. Switching receivers needs consent from both the outgoing and the
 * incoming one, and the dispatch methods do nothing while no receiver is attached.
 */
#include "engine/base/IMEDispatcher.h"

#include "engine/base/IMEDelegate.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <mutex>

namespace engine {

struct IMEDispatcher::Impl {
    std::list<IMEDelegate*> delegates;
    IMEDelegate* current = nullptr;

    bool contains(IMEDelegate* delegate) const
    {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }
};

namespace {

std::mutex s_instanceMutex;
IMEDispatcher* s_instance = nullptr;
bool s_exitHookInstalled = false;

} // namespace

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        s_instance = new IMEDispatcher();
        if (!s_exitHookInstalled) {
            // The exit hook is registered once per process; an instance rebuilt after
            // destroyInstance is freed by that same hook.
            std::atexit(&IMEDispatcher::destroyInstance);
            s_exitHookInstalled = true;
        }
    }
    return s_instance;
}

void IMEDispatcher::destroyInstance()
{
    IMEDispatcher* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        instance = s_instance;
        // Clearing the pointer under the lock makes the next sharedDispatcher build a fresh
        // instance; the delete itself runs after the lock is released.
        s_instance = nullptr;
    }
    delete instance;
}

void IMEDispatcher::forgetDelegate(IMEDelegate* delegate)
{
    IMEDispatcher* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        instance = s_instance;
    }
    if (instance)
        instance->removeDelegate(delegate);
}

IMEDispatcher::IMEDispatcher()
    : _impl(std::make_unique<Impl>())
{
}

IMEDispatcher::~IMEDispatcher() = default;

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    // Null and already-listed receivers are ignored, so each receiver appears once.
    if (!delegate || _impl->contains(delegate))
        return;
    _impl->delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate)
        return;
    auto it = std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate);
    if (it == _impl->delegates.end())
        return;
    if (_impl->current == delegate)
        _impl->current = nullptr;
    _impl->delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || !_impl->contains(delegate))
        return false;

    IMEDelegate* old = _impl->current;
    if (old) {
        // Reattaching the attached receiver succeeds without asking or notifying it again.
        if (old == delegate)
            return true;
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        // current is cleared before didDetachWithIME runs, so the outgoing receiver sees nothing
        // attached during its notification. If either receiver refuses, nothing changes and the
        // old one stays attached.
        _impl->current = nullptr;
        old->didDetachWithIME();
        _impl->current = delegate;
        delegate->didAttachWithIME();
        return true;
    }

    if (!delegate->canAttachWithIME())
        return false;
    _impl->current = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || _impl->current != delegate || !delegate->canDetachWithIME())
        return false;
    _impl->current = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    if (_impl->current && text && length != 0)
        _impl->current->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_impl->current)
        _impl->current->deleteBackward();
}

void IMEDispatcher::dispatchControlKey(EventKeyboard::KeyCode keyCode)
{
    if (_impl->current)
        _impl->current->controlKey(keyCode);
}

} // namespace engine
