/*
 * Keeps one process-wide hook set, which the setter replaces; ToolkitIntegerSetting gives 0 while
 * no integer hook is set.
 */
#include "game/world/ToolkitClientHooks.h"

#include <utility>

namespace {

ToolkitClientHooks s_hooks;

} // namespace

void SetToolkitClientHooks(ToolkitClientHooks hooks)
{
    s_hooks = std::move(hooks);
}

const ToolkitClientHooks& GetToolkitClientHooks()
{
    return s_hooks;
}

int32_t ToolkitIntegerSetting(const std::string& key)
{
    return s_hooks.integerSetting ? s_hooks.integerSetting(key) : 0;
}
