/*
 * Counts calls to Init, LoadUi, Update, Draw and DestroyAll and records opened and closed dialog
 * names and input calls as text, without loading, routing or drawing anything. Dialog state sits
 * in a name-keyed map whose root pointer marks a dialog as open. OpenDialog, CloseDialog and
 * DestroyAll keep that pointer in step with _ownRoots, which owns one root item per open dialog.
 */
#include "game/ui/DialogManagerStandIn.h"

#include "game/client/CommandBuffer.h"

DialogManager::DialogManager() = default;

DialogManager::~DialogManager() = default;

// Names never opened or inserted give null.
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

void DialogManager::Init()
{
    ++initCalls;
}

bool DialogManager::LoadUi()
{
    ++loadUiCalls;
    return true;
}

bool DialogManager::Update()
{
    ++updateCalls;
    return true;
}

// Stores the clock and always reports that no key repeated.
bool DialogManager::UpdateKeyRepeat(int32_t now)
{
    lastKeyRepeatTime = now;
    return false;
}

bool DialogManager::Draw()
{
    ++drawCalls;
    return true;
}

// Each call is recorded, even a refused one. operator[] creates a default entry for an unknown
// name, so its openable default decides. Reopening replaces and frees the previous root. The
// command text is queued only on success.
bool DialogManager::OpenDialog(const std::string& name, void*, intptr_t)
{
    opened.push_back(name);
    DialogInfo& info = dialogs[name];
    if (!info.openable)
        return false;
    auto& root = _ownRoots[name];
    root = std::make_unique<DialogItem>();
    info.root = root.get();
    if (!info.command.empty())
        AddCommandText(info.command.c_str());
    return true;
}

// Recorded even when not open. Unknown names create no entry.
void DialogManager::CloseDialog(const std::string& name)
{
    closed.push_back(name);
    if (DialogInfo* info = GetDialogInfo(name))
        info->root = nullptr;
    _ownRoots.erase(name);
}

// Entries stay in the map; only their roots are cleared.
void DialogManager::DestroyAll()
{
    ++destroyAllCalls;
    for (auto& [name, info] : dialogs)
        info.root = nullptr;
    _ownRoots.clear();
}

// Recorded as text, e.g. event 2 with key 27 gives "OnKey 2 27".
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

// Both pointer positions are updated, but nothing is dispatched.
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
