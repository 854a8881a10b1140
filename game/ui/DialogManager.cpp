/*
 * Owns every dialog item as a raw pointer in a back-to-front draw-order vector, with an id map for
 * lookups. CreateItem builds items recursively from layout XML; both OpenDialog and
 * BuildDynamicMenu use it to assign ids, parents and letterbox alignment. DestroyItem only marks a
 * subtree deleted and removes it from the id map. PurgeDeleted frees the marked items later, once
 * no worker call or update pass is running. Geometry maps the 800 by 600 virtual screen onto the
 * window with one uniform scale and centring offsets. Menus fetched from outside have every
 * command other than the menu and web-page ones stripped before they are built.
 */
#include "game/ui/DialogManager.h"

#include "game/ui/ConsoleCommandText.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogItemClasses.h"
#include "game/ui/DialogText.h"
#include "game/ui/XmlAttributes.h"

#include "engine/base/Log.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kDrawOrderReserve = 2048;
const char* const kDynamicMenuName = "DynamicMenu";

bool isWebAddress(const std::string& address)
{
    auto startsWith = [&address](const char* prefix) {
        const size_t length = std::strlen(prefix);
        if (address.size() <= length)
            return false;
        for (size_t i = 0; i < length; ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://"))
        return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 32 || c == '"' || c == ';' || c == 127;
    });
}

// A fetched text may only open, close and toggle menus and open web pages:
// every other command is dropped.
std::string keepMenuCommands(const char* text)
{
    std::string kept;
    for (const std::string& command : SplitConsoleCommands(text)) {
        std::string rest;
        const std::string word = ConsoleCommandWord(command, &rest);
        // A non-empty word means the command has a non-blank character, so the trims below always
        // find one.
        if (word.empty())
            continue;
        const bool menuWord = word == "create_menu" || word == "delete_menu" || word == "cd_menu";
        if (!menuWord && !(word == "open_url" && isWebAddress(rest))) {
            engine::log("A fetched menu's command was dropped: %s", word.c_str());
            continue;
        }
        const size_t first = command.find_first_not_of(" \t");
        const size_t last = command.find_last_not_of(" \t");
        if (!kept.empty())
            kept += ";";
        kept += command.substr(first, last - first + 1);
    }
    return kept;
}

void filterFetchedCommands(tinyxml2::XMLElement* element)
{
    // Both the press and the release command are filtered, and the recursion covers every
    // descendant element of the menu.
    for (const char* attribute : {"Command", "CommandUnPress"}) {
        if (const char* text = element->Attribute(attribute))
            element->SetAttribute(attribute, keepMenuCommands(text).c_str());
    }
    for (tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        filterFetchedCommands(child);
}

} // namespace

DialogManager::DialogManager()
{
    _workers.Register();
    // Points the shared interface shader list at this manager's list. The destructor clears it
    // only if it still points here.
    ImageList::SetInterfaceShaders(&_shaders);
    _screenState = GetScreenSet().CreateState(*this);
}

DialogManager::~DialogManager()
{
    // Clears the busy state so that PurgeDeleted inside DestroyAll actually frees the items.
    _workerDepth = 0;
    _updating = false;
    DestroyAll();
    _screenState.reset();
    if (ImageList::GetInterfaceShaders() == &_shaders)
        ImageList::SetInterfaceShaders(nullptr);
}

void DialogManager::Init()
{
    // Items left from before are deleted outright, and no closing event is sent.
    for (DialogItem* item : _drawOrder)
        delete item;
    _drawOrder.clear();
    _drawOrder.reserve(kDrawOrderReserve);
    _itemMap.Clear();
    _rects.clear();
    _rects.reserve(1024);
    leftDownTime = 0;
    rightDownTime = 0;
    leftLongPressSent = false;
    rightLongPressSent = false;

    const float width = static_cast<float>(_host->GetWindowWidth());
    const float height = static_cast<float>(_host->GetWindowHeight());
    _scaleX = width / static_cast<float>(kUiWidth);
    _scaleY = height / static_cast<float>(kUiHeight);
    // Example: a 1024 by 600 window gives scaleX 1.28 and scaleY 1.0. Scale becomes 1.0 and
    // offsetX becomes (1.28 - 1) * 800 / 2 = 112 pixels, centring the virtual screen horizontally.
    _scale = std::min(_scaleX, _scaleY);
    _offsetX = _scaleX > _scale ? (_scaleX - _scale) * static_cast<float>(kUiWidth) * 0.5f : 0.0f;
    _offsetY = _scaleY > _scale ? (_scaleY - _scale) * static_cast<float>(kUiHeight) * 0.5f : 0.0f;
}

DialogRect DialogManager::UiToScreen(float x, float y, float w, float h) const
{
    return DialogRect{x * _scale + _offsetX, y * _scale + _offsetY, w * _scale, h * _scale};
}

engine::Rect DialogManager::UiRectToScreen(float x, float y, float width, float height) const
{
    const DialogRect window = UiToScreen(x, y, width, height);
    return engine::Rect(window.x, window.y, window.w, window.h);
}

engine::Vec2 DialogManager::ScreenToUi(float x, float y) const
{
    // A zero scale would divide by zero, so the origin is returned instead.
    if (_scale <= 0.0f)
        return engine::Vec2(0.0f, 0.0f);
    return engine::Vec2((x - _offsetX) / _scale, (y - _offsetY) / _scale);
}

DialogRect DialogManager::GetVisibleArea() const
{
    const engine::Vec2 topLeft = ScreenToUi(0.0f, 0.0f);
    const engine::Vec2 bottomRight = ScreenToUi(static_cast<float>(_host->GetWindowWidth()),
                                                static_cast<float>(_host->GetWindowHeight()));
    // Example: with the 1024 by 600 window above, the visible area starts at x -112 and is 1024
    // units wide.
    return DialogRect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

DialogInfo* DialogManager::GetDialogInfo(const std::string& dialogName)
{
    auto found = _dialogs.find(dialogName);
    return found == _dialogs.end() ? nullptr : found->second.get();
}

bool DialogManager::IsOpen(const std::string& dialogName) const
{
    auto found = _dialogs.find(dialogName);
    // The root may be destroyed but not yet purged, so liveness is checked as well as presence.
    return found != _dialogs.end() && found->second->openRoot && found->second->openRoot->IsLive();
}

void DialogManager::AddToDrawOrder(DialogItem* item)
{
    _drawOrder.push_back(item);
    _itemMap.Insert(item->id, item);
}

bool DialogManager::OpenDialog(const std::string& dialogName, intptr_t parameter)
{
    DialogInfo* info = GetDialogInfo(dialogName);
    if (!info)
        return false;
    // Opening an already open dialog destroys the old tree first, so the dialog is rebuilt rather
    // than shown twice.
    if (info->openRoot) {
        if (info->openRoot->IsLive())
            DestroyItem(info->openRoot);
        info->openRoot = nullptr;
    }
    const tinyxml2::XMLElement* rootElement = info->GetRoot(dialogName);
    if (!rootElement)
        return false;
    // The dialog's document strings are loaded before any item loads its text.
    _localization.Load(*info->document);

    auto* root = new DialogItem(*this);
    root->Load(rootElement);
    if (root->id == 0) {
        // Every root names 0 as its parent: a root of id 0 would report to itself.
        engine::log("Dialog %s has a root of id 0 and is not opened", dialogName.c_str());
        delete root;
        return false;
    }
    // A parent id of 0 marks a root; GetRootId and DestroyAll rely on this.
    root->parentId = 0;
    AddToDrawOrder(root);

    // One counter is shared across the whole tree by reference, so items without an id get
    // consecutive numbers.
    int32_t counter = 0;
    for (const tinyxml2::XMLElement* child = rootElement->FirstChildElement(); child;
         child = child->NextSiblingElement())
        CreateItem(root, child, root->id, counter);

    root->Call(kEventOpened, parameter, 0);
    SetFocus(root->id);
    info->openRoot = root;
    QueueConsoleCommand(rootElement->Attribute("Command"));
    // A synthetic pointer move refreshes hover against the new items.
    DispatchPointer(0.0f, kEventPointerMoved, 0.0f, 0.0f);
    return true;
}

bool DialogManager::CloseDialog(const std::string& dialogName)
{
    DialogInfo* info = GetDialogInfo(dialogName);
    if (!info || !info->openRoot)
        return false;
    DialogItem* root = info->openRoot;
    // Cleared even when the root is already dead; false is returned in that case.
    info->openRoot = nullptr;
    if (!root->IsLive())
        return false;
    DestroyItem(root);
    return true;
}

int32_t DialogManager::CallItem(int32_t id, uint32_t event, intptr_t a, intptr_t p)
{
    DialogItem* item = _itemMap.Find(id);
    return item ? item->Call(event, a, p) : kNotHandled;
}

DialogItem* DialogManager::CreateItem(DialogItem* parent, const tinyxml2::XMLElement* element, int32_t baseId,
                                      int32_t& counter)
{
    DialogItem* item = CreateDialogItemOfClass(element->Name(), *this);
    if (!item)
        return nullptr;
    int32_t param1 = 0;
    int32_t param2 = 0;
    ReadIntAttribute(element, "Param1", param1);
    ReadIntAttribute(element, "Param2", param2);
    item->Load(element);
    // The style's looks win over the element's own.
    if (const char* style = element->Attribute("Style"))
        ApplyStyle(_styles, item, style);
    // Example: with baseId 1000, an item without an id and the counter at 4, the item gets 1005.
    // An explicit id 7 becomes 1007.
    if (item->id == -1)
        item->id = ++counter;
    item->id += baseId;
    // An item that is destroyed but not yet purged no longer blocks its id.
    if (DialogItem* holder = _itemMap.Find(item->id); holder && holder->IsLive()) {
        // Two live items of one id would make the tree by parent ids circular.
        engine::log("Dialog item %d is defined twice; the second one is left out", item->id);
        delete item;
        return nullptr;
    }
    // Walks up the parents and stops at a self-parented item or an id with no item.
    for (const DialogItem* ancestor = parent; ancestor;
         ancestor = ancestor->parentId != ancestor->id ? _itemMap.Find(ancestor->parentId) : nullptr) {
        if (ancestor->parentId == item->id) {
            // An ancestor's parent of the item's id would make the reports up the tree go round.
            engine::log("Dialog item %d would be its own ancestor; it is left out", item->id);
            delete item;
            return nullptr;
        }
    }
    item->parentId = parent ? parent->id : 0;

    // A zero alignment is inherited from the nearest ancestor that sets one. The walk stops at a
    // root or at a self-parented item.
    int32_t horizontal = item->hAlignAdd;
    int32_t vertical = item->vAlignAdd;
    for (DialogItem* ancestor = parent; ancestor && (horizontal == 0 || vertical == 0);
         ancestor = ancestor->parentId != 0 ? _itemMap.Find(ancestor->parentId) : nullptr) {
        if (horizontal == 0)
            horizontal = ancestor->hAlignAdd;
        if (vertical == 0)
            vertical = ancestor->vAlignAdd;
        if (ancestor->parentId == ancestor->id)
            break;
    }
    if (horizontal != 0 || vertical != 0)
        ApplyAlignment(item, horizontal, vertical);

    // The item is entered before its children, so they draw in front of it. Its opened event comes
    // after the whole subtree, so children are opened before their parent.
    AddToDrawOrder(item);
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement())
        CreateItem(item, child, baseId, counter);
    item->Call(kEventOpened, param1, param2);
    return item;
}

void DialogManager::ApplyAlignment(DialogItem* item, int32_t horizontal, int32_t vertical)
{
    float dx = 0.0f;
    float dy = 0.0f;
    // Alignment 1 moves toward the left or top edge and 2 toward the right or bottom, and only
    // when that axis is letterboxed. Example: a 2048 by 1200 window gives scale 2 and offsetX 224
    // pixels, so the shift is 112 UI units.
    if (_offsetX > 0.0f) {
        if (horizontal == 1)
            dx = -_offsetX;
        else if (horizontal == 2)
            dx = _offsetX;
    }
    if (_offsetY > 0.0f) {
        if (vertical == 1)
            dy = -_offsetY;
        else if (vertical == 2)
            dy = _offsetY;
    }
    const int32_t shiftX = _scale > 0.0f ? static_cast<int32_t>(dx / _scale) : 0;
    const int32_t shiftY = _scale > 0.0f ? static_cast<int32_t>(dy / _scale) : 0;
    if (shiftX == 0 && shiftY == 0)
        return;
    item->x += shiftX;
    item->y += shiftY;
    item->shiftX = shiftX;
    item->shiftY = shiftY;
    // A clip rectangle moves with the item, and its screen rectangle is recomputed from it.
    if (item->viewport) {
        DialogRect& clip = item->viewport->ui;
        clip.x += static_cast<float>(shiftX);
        clip.y += static_cast<float>(shiftY);
        item->viewport->screen = UiToScreen(clip.x, clip.y, clip.w, clip.h);
    }
    item->Invalidate();
}

bool DialogManager::BuildDynamicMenu(DialogItem* item, const std::string& text, MenuSource source)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;
    tinyxml2::XMLElement* menu = document.FirstChildElement("Item");
    if (!menu)
        return false;
    if (source == MenuSource::Fetched)
        filterFetchedCommands(menu);
    // The asking text shows the menu's own text; a fetched one is never a
    // format.
    if (DialogText* asker = item ? item->AsText() : nullptr) {
        const std::string own = AttributeText(menu, "Text");
        if (source == MenuSource::Fetched)
            asker->SetReadyText(own);
        else
            asker->SetText(own);
    }

    bool built = false;
    const int32_t rootId = item && item->IsLive() ? GetRootId(item->id) : 0;
    if (DialogItem* root = rootId != 0 ? _itemMap.Find(rootId) : nullptr) {
        _localization.Load(document);
        if (DialogItem* old = root->FindChild(kDynamicMenuName))
            DestroyItem(old);
        std::vector<DialogItem*> children;
        GetChildren(rootId, children);
        int32_t counter = 0;
        // Only direct children of the root are scanned. The automatic ids of the menu continue
        // after the highest one among them.
        for (DialogItem* child : children)
            counter = std::max(counter, child->id - rootId);
        CreateItem(root, menu, rootId, counter);
        if (DialogItem* newMenu = root->FindChild(kDynamicMenuName))
            newMenu->Call(kEventOpened, 0, 0);
        built = true;
    }
    // The pointer refresh and the menu's Command run even when no root was found and nothing was
    // built.
    DispatchPointer(0.0f, kEventPointerMoved, 0.0f, 0.0f);
    QueueConsoleCommand(menu->Attribute("Command"));
    return built;
}

bool DialogManager::DestroyItem(DialogItem* item)
{
    // Destroyed once: a second call would send event 3 again.
    if (!item->IsLive())
        return true;
    std::vector<DialogItem*> children;
    GetChildren(item->id, children);
    // Children are destroyed first, depth first, so each one gets its closing event before its
    // parent does.
    for (DialogItem* child : children) {
        if (child->IsLive() && child != item)
            DestroyItem(child);
    }
    if (capturedId == item->id)
        capturedId = 0;
    if (focusedId == item->id)
        focusedId = 0;
    item->Call(kEventClosing, 0, 0);
    // The pointer stays in the draw order until the purge. Removing it from the id map makes
    // FindItem and CallItem stop seeing it at once.
    item->flags = (item->flags & ~DialogItem::kFlagVisible) | DialogItem::kFlagDeleted;
    _itemMap.Erase(item->id, item);
    _purgePending = true;
    return true;
}

void DialogManager::DestroyAll()
{
    PurgeDeleted();
    for (auto& [dialogName, info] : _dialogs)
        info->openRoot = nullptr;
    // A copy: workers of event 3 may open items, which go in the draw order.
    const std::vector<DialogItem*> items = _drawOrder;
    for (DialogItem* item : items) {
        // Only roots are destroyed here; DestroyItem takes their subtrees with them.
        if (item->IsLive() && item->parentId == 0)
            DestroyItem(item);
    }
    PurgeDeleted();
}

void DialogManager::PurgeDeleted()
{
    if (!_purgePending)
        return;
    // Leaves _purgePending set while busy, so a later call still frees the items.
    if (Busy())
        return;
    _purgePending = false;
    for (auto& [dialogName, info] : _dialogs) {
        if (info->openRoot && !info->openRoot->IsLive())
            info->openRoot = nullptr;
    }
    // stable_partition keeps the live items in their draw order. The deleted pointers are copied
    // out before the erase and deleted afterwards.
    auto firstDeleted = std::stable_partition(_drawOrder.begin(), _drawOrder.end(),
                                              [](const DialogItem* item) { return item->IsLive(); });
    std::vector<DialogItem*> deleted(firstDeleted, _drawOrder.end());
    _drawOrder.erase(firstDeleted, _drawOrder.end());
    for (DialogItem* item : deleted)
        delete item;
}

size_t DialogManager::GetChildren(int32_t id, std::vector<DialogItem*>& children) const
{
    // Appends without clearing, so the returned size also counts entries the caller passed in. A
    // self-parented item is never its own child.
    for (DialogItem* item : _drawOrder) {
        if (item->IsLive() && item->parentId == id && item->id != id)
            children.push_back(item);
    }
    return children.size();
}

size_t DialogManager::GetChildIds(int32_t id, std::vector<int32_t>& ids) const
{
    for (DialogItem* item : _drawOrder) {
        if (item->IsLive() && item->parentId == id && item->id != id)
            ids.push_back(item->id);
    }
    return ids.size();
}

int32_t DialogManager::GetRootId(int32_t id) const
{
    const DialogItem* item = _itemMap.Find(id);
    // Bounded: a chain longer than the live items would be a loop.
    for (size_t steps = 0; item && steps <= _itemMap.Size(); ++steps) {
        if (item->parentId == 0)
            return item->id;
        item = _itemMap.Find(item->parentId);
    }
    return 0;
}

void DialogManager::BringToFront(int32_t id)
{
    auto found = std::find_if(_drawOrder.begin(), _drawOrder.end(),
                              [id](const DialogItem* item) { return item->IsLive() && item->id == id; });
    if (found == _drawOrder.end())
        return;
    DialogItem* item = *found;
    // The item moves to the end, then each child recursively, so the subtree stays above the item
    // in the same relative order.
    _drawOrder.erase(found);
    _drawOrder.push_back(item);
    std::vector<DialogItem*> children;
    GetChildren(id, children);
    for (DialogItem* child : children)
        BringToFront(child->id);
}

void DialogManager::PlaceBefore(int32_t id, int32_t otherId)
{
    DialogItem* item = _itemMap.Find(id);
    DialogItem* other = _itemMap.Find(otherId);
    if (!item || !other || item == other)
        return;
    // Pointer searches touch no item; a new list row, the common caller,
    // stands at the end.
    const auto fromBack = std::find(_drawOrder.rbegin(), _drawOrder.rend(), item);
    const auto otherAt = std::find(_drawOrder.begin(), _drawOrder.end(), other);
    if (fromBack == _drawOrder.rend() || otherAt == _drawOrder.end())
        return;
    const auto itemAt = std::prev(fromBack.base());
    // Example: for the order A, L, B, R, placing R before L rotates to A, R, L, B. When the item
    // is already ahead, the other branch moves it up to just before the other.
    if (itemAt > otherAt)
        std::rotate(otherAt, itemAt, itemAt + 1);
    else
        std::rotate(itemAt, itemAt + 1, otherAt);
}

void DialogManager::DeactivateItem(int32_t id, bool recursive)
{
    DialogItem* item = _itemMap.Find(id);
    if (!item)
        return;
    // Clears enabled and visible only; hidden and deleted flags are untouched.
    item->flags &= ~(DialogItem::kFlagEnabled | DialogItem::kFlagVisible);
    if (!recursive)
        return;
    std::vector<int32_t> children;
    GetChildIds(id, children);
    for (int32_t child : children)
        DeactivateItem(child, true);
}
