#include "game/ui/DialogManagerStandIn.h"

DialogInfo* DialogManager::GetDialogInfo(const std::string& name)
{
    auto found = dialogs.find(name);
    return found == dialogs.end() ? nullptr : &found->second;
}

bool DialogManager::IsOpen(const std::string& name)
{
    const DialogInfo* info = GetDialogInfo(name);
    return info && info->root;
}

bool DialogManager::OnKey(int event, int keyCode)
{
    calls.push_back("OnKey " + std::to_string(event) + " " + std::to_string(keyCode));
    return true;
}

bool DialogManager::OnMouseButton(int button, int pressed)
{
    calls.push_back("OnMouseButton " + std::to_string(button) + " " + std::to_string(pressed));
    return true;
}

void DialogManager::OnMouseMove(int x, int y)
{
    calls.push_back("OnMouseMove " + std::to_string(x) + " " + std::to_string(y));
    pointerWindowPosition = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    pointerUiPosition = ScreenToUi(pointerWindowPosition);
}

void DialogManager::OnScroll(int amount)
{
    calls.push_back("OnScroll " + std::to_string(amount));
}
