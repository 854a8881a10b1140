#pragma once

#include "engine/base/EventKeyboard.h"

#include <cstddef>
#include <memory>

namespace engine {

class IMEDelegate;

// Routes typed text and editing keys to the one attached receiver. Keeps
// every living receiver, most recently constructed first, without owning
// them. Main thread only, apart from the first sharedDispatcher call.
class IMEDispatcher {
public:
    // Created on first use; destroyed at process exit (or earlier by
    // destroyInstance, after which the next call builds a fresh one).
    static IMEDispatcher* sharedDispatcher();
    static void destroyInstance();

    ~IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    void addDelegate(IMEDelegate* delegate);
    // Removing the attached receiver detaches it without telling it.
    void removeDelegate(IMEDelegate* delegate);

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchControlKey(EventKeyboard::KeyCode keyCode);

private:
    friend class IMEDelegate;

    IMEDispatcher();

    // A receiver destroyed after the dispatcher must not bring it back.
    static void forgetDelegate(IMEDelegate* delegate);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
