/*
 * Implements the one-line dialog text input around an engine TTF text field. The worker drives the
 * field's life: opening makes the engine field from the settings Load read (CreateInput), and
 * closing and the destructor let it go. Clicks and focus attach or detach the IME, and keys are
 * reported to the parent or routed to the clipboard. The item is the engine field's delegate, and
 * its insert callback enforces the length bound. Each frame the loop worker advances the field,
 * and the show worker re-places it, scrolled to the cursor, and draws it clipped with its
 * background.
 */
#include "game/ui/DialogTextField.h"

#include "game/ui/DialogManager.h"
#include "game/ui/WidgetDrawing.h"
#include "game/ui/XmlAttributes.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/TextFieldTTF.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8Chars.h"
#include "engine/platform/GLViewImpl.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace {

using KeyCode = engine::EventKeyboard::KeyCode;

// Only the left Ctrl key is checked for the copy and paste shortcuts.
constexpr int32_t kKeyCtrl = static_cast<int32_t>(KeyCode::KEY_LEFT_CTRL);

// An integer (non-zero is on) or "true" / "false".
void readBoolean(const tinyxml2::XMLElement* element, const char* name, bool& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return;
    if (std::strcmp(text, "true") == 0) {
        value = true;
    } else if (std::strcmp(text, "false") == 0) {
        value = false;
    } else {
        int32_t number = 0;
        if (ReadIntAttribute(element, name, number))
            value = number != 0;
    }
}

// Maps one of three words to the engine alignment numbers: first is 0, center 1, last 2. A missing
// attribute or any other word leaves value unchanged, and the match is case sensitive.
void readWord(const tinyxml2::XMLElement* element, const char* name, const char* center, const char* first,
              const char* last, int32_t& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return;
    if (std::strcmp(text, center) == 0)
        value = 1;
    else if (std::strcmp(text, first) == 0)
        value = 0;
    else if (std::strcmp(text, last) == 0)
        value = 2;
}

// Counts UTF-8 characters, not bytes: "é" is two bytes but one character.
size_t countChars(const std::string& text)
{
    return engine::Utf8Chars(text).size();
}

// Tells the parent, after the field gave the focus up.
void reportKey(DialogItem* item, intptr_t code)
{
    // Focus goes first, so the parent's report handler sees the field unfocused; the report
    // carries the key's code and the field's id.
    item->ReleaseFocus();
    item->manager->CallItem(item->parentId, kEventReport, code, item->id);
}

} // namespace

DialogTextField::DialogTextField(DialogManager& owner)
    : DialogItem(owner)
{
    // The item's behaviour comes from these function pointers; these defaults manage the engine
    // field.
    worker = DialogTextFieldWorker;
    loopWorker = DialogTextFieldLoop;
    showWorker = DialogTextFieldShow;
}

DialogTextField::~DialogTextField()
{
    ReleaseInput();
}

uint32_t DialogTextField::GetType() const
{
    return kKindTextField;
}

void DialogTextField::Load(const tinyxml2::XMLElement* element)
{
    DialogItem::Load(element);
    if (const char* text = element->Attribute("FontSet"))
        fontSet = text;
    readBoolean(element, "Secure", secure);
    readBoolean(element, "EngLang", engLang);
    if (const char* text = element->Attribute("PlaceHolderKey"))
        placeHolderKey = text;
    if (const char* text = element->Attribute("Sprite"))
        sprite = text;
    // Clamps MaxLength: 0 becomes 1, and a negative value or one above kMaxLength becomes
    // kMaxLength (2048). Without the attribute the member keeps its value.
    if (ReadIntAttribute(element, "MaxLength", maxLength)) {
        if (maxLength == 0)
            maxLength = 1;
        else if (maxLength < 0 || maxLength > kMaxLength)
            maxLength = kMaxLength;
    }
    readWord(element, "Align", "CENTER", "LEFT", "RIGHT", align);
    readWord(element, "VAlign", "CENTER", "TOP", "BOTTOM", vAlign);
}

void DialogTextField::ReleaseInput()
{
    // The background is cleared even without an engine field, so CreateInput starts over from
    // nothing.
    _background.Clear();
    if (!_input)
        return;
    // Clearing the delegate before detaching keeps the detach and any later engine callbacks from
    // reaching this item.
    _input->setDelegate(nullptr);
    _input->detachWithIME();
    _input->release();
    _input = nullptr;
}

void DialogTextField::CreateInput()
{
    // Any earlier field is let go first, so calling this again does not leave a second field
    // behind.
    ReleaseInput();
    if (!HasRenderContext())
        return;
    const DialogRect& rect = GetScreenRect();
    const FontChoice choice = manager->GetFontSet(fontSet);
    const std::vector<FontInfo>& fonts = manager->GetFonts();
    // Font size in window pixels, truncated: size 12 at scale 1.5 gives 18; size 1 at scale 0.5
    // gives 0, which is refused below.
    const int32_t pixelSize = static_cast<int32_t>(static_cast<float>(choice.size) * manager->GetScale());
    if (fonts.empty() || pixelSize < 1) {
        engine::log("Text field %d has no font (font set \"%s\")", id, fontSet.c_str());
        return;
    }
    // A font outside the list takes the first, as texts do.
    const bool inList = choice.font >= 0 && static_cast<size_t>(choice.font) < fonts.size();
    const std::string& file = fonts[inList ? static_cast<size_t>(choice.font) : 0].name;
    const std::string placeHolder = placeHolderKey.empty() ? std::string() : manager->GetLocalization().Get(placeHolderKey);

    // One line: a label of the field's width would wrap a long text into
    // lines over the field's borders, so the label is as wide as its text
    // and PlaceInput puts it in the field by the alignment, scrolled to
    // keep the cursor in sight; the show worker clips it to the field.
    const auto hAlignment = static_cast<engine::TextHAlignment>(align);
    _input = engine::TextFieldTTF::textFieldWithPlaceHolder(placeHolder, engine::Size(0.0f, rect.h), hAlignment,
                                                            file, static_cast<float>(pixelSize));
    if (!_input) {
        engine::log("Text field %d: the font %s cannot be loaded", id, file.c_str());
        return;
    }
    _input->setTTFConfig(engine::TTFConfig(file, pixelSize));
    // Keeps the field alive past the frame it was made in; ReleaseInput releases it.
    _input->retain();
    _input->setAlignment(hAlignment, static_cast<engine::TextVAlignment>(vAlign));
    // Anchored at its top-left corner, so the position PlaceInput sets is the text's top-left
    // corner.
    _input->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    _input->setTextColor(textColor);
    _input->setColorSpaceHolder(placeHolderColor);
    _input->setSecureTextEntry(secure);
    // As delegate, this item gets to refuse inserted text in onTextFieldInsertText.
    _input->setDelegate(this);
    _input->setCursorEnabled(true);
    if (!sprite.empty())
        _background.Load(sprite);
    Invalidate();
}

void DialogTextField::Invalidate()
{
    DialogItem::Invalidate();
    const DialogRect& rect = GetScreenRect();
    PlaceInput();
    if (!_background.Empty())
        _background.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
}

void DialogTextField::PlaceInput()
{
    if (!_input)
        return;
    const DialogRect& rect = GetScreenRect();
    const float width = _input->getContentSize().width;
    float offset = 0.0f;
    // A text that fits is not scrolled and sits by the alignment: in a 200-pixel field, a
    // 120-pixel text starts 40 pixels in when centred and 80 when right-aligned.
    if (width <= rect.w) {
        _scroll = 0.0f;
        if (align == 1)
            offset = (rect.w - width) / 2.0f;
        else if (align == 2)
            offset = rect.w - width;
    } else {
        // The cursor's letter, while it is shown, stays a little inside the
        // field; otherwise the text keeps its place. The cursor after the
        // last letter lies past the text's width (it does not advance).
        float extent = width;
        // A cursor letter is looked up only while the field has the IME and shows its cursor;
        // otherwise extent stays the text width.
        if (engine::Sprite* cursor = _input->isAttachedWithIME() && _input->isCursorEnabled()
                                         ? _input->getLetter(_input->getCursorPosition() + 1)
                                         : nullptr) {
            const float at = cursor->getPosition().x;
            // Example: field 200 wide, text 500, margin min(8, 50) = 8. A cursor letter at x 300
            // with scroll 0 lies past 192, so scroll becomes 300 - 200 + 8 = 108.
            const float margin = std::min(kScrollMargin, rect.w / 4.0f);
            // The extent may pass the text's end, so the cursor letter can keep its margin from
            // the right border.
            extent = std::max(extent, at + margin);
            if (at - _scroll > rect.w - margin)
                _scroll = at - rect.w + margin;
            else if (at - _scroll < margin)
                _scroll = at - margin;
        }
        // Scroll stays between 0 and the overflow, so the text's start never moves right of the
        // left border; in the example, 108 lies within 0..300.
        _scroll = std::clamp(_scroll, 0.0f, extent - rect.w);
        offset = -_scroll;
    }
    // FlipY turns the window y (origin top left) into the engine's y.
    _input->setPosition(engine::Vec2(rect.x + offset, FlipY(rect.y)));
}

std::string DialogTextField::GetText() const
{
    return _input ? _input->getString() : std::string();
}

void DialogTextField::SetText(const std::string& text)
{
    if (_input)
        _input->setString(text);
}

void DialogTextField::ClearText()
{
    SetText(std::string());
}

bool DialogTextField::onTextFieldAttachWithIME(engine::TextFieldTTF*)
{
    // Attaching is never refused; clicks and focus decide when it happens.
    return false;
}

bool DialogTextField::onTextFieldDetachWithIME(engine::TextFieldTTF*)
{
    return false;
}

bool DialogTextField::onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length)
{
    // A null text is refused, and so is a lone line feed, which keeps the field to one line; Enter
    // is handled as a report in the worker.
    if (!text || (length == 1 && text[0] == '\n'))
        return true;
    const std::string current = sender ? sender->getString() : GetText();
    const size_t total = countChars(current) + countChars(std::string(text, length));
    // Refused when the result would reach maxLength. With maxLength 10 and 8 characters typed,
    // inserting 2 gives 10 and is refused, while inserting 1 gives 9 and passes, so typing stops
    // at maxLength - 1.
    return total >= static_cast<size_t>(maxLength);
}

bool DialogTextField::onTextFieldDeleteBackward(engine::TextFieldTTF*, const char*, size_t)
{
    // Deleting is never refused.
    return false;
}

bool DialogTextField::onVisit(engine::TextFieldTTF*, engine::Renderer*, const engine::Mat4&, uint32_t)
{
    return false;
}

int32_t DialogTextFieldWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Items that are not text fields get only the default worker.
    DialogTextField* field = item->AsTextField();
    if (!field)
        return DialogItemDefaultWorker(item, event, a, p);
    // The engine field is null when no font could be used, so each branch that touches it checks.
    engine::TextFieldTTF* input = field->GetInput();
    DialogManager& manager = *item->manager;
    switch (event) {
    case kEventOpened:
        field->CreateInput();
        break;
    case kEventClosing:
        field->ReleaseInput();
        break;
    case kEventLeftDown:
        if (input) {
            // A click attaches the IME and, when the event carries a pointer, moves the cursor to
            // the clicked point, flipped into engine y.
            input->attachWithIME();
            if (a) {
                const auto* pointer = reinterpret_cast<const PointerEvent*>(a);
                input->setCursorFromPoint(engine::Vec2(pointer->x, FlipY(pointer->y)),
                                          engine::Camera::getDefaultCamera());
            }
            manager.SetFocus(item->id);
        }
        break;
    case kEventKeyDown: {
        const auto key = static_cast<KeyCode>(a);
        // Ctrl is read from the manager's held-key tracker, not from the key event.
        const bool ctrl = manager.GetKeyRepeat().IsHeld(kKeyCtrl);
        if (key == KeyCode::KEY_ESCAPE) {
            reportKey(item, kReportEscape);
        } else if (key == KeyCode::KEY_TAB) {
            reportKey(item, kReportTab);
        } else if (key == KeyCode::KEY_ENTER || key == KeyCode::KEY_KP_ENTER) {
            reportKey(item, kReportEnter);
            // The hook runs after the report, by which time the field has released focus.
            item->CallHook(DialogTextField::kHookEnter, 0);
        } else if (key == KeyCode::KEY_C && ctrl) {
            // A password never leaves the field.
            const std::string text = field->GetText();
            // Nothing is copied from a secure field or an empty one.
            if (!field->secure && !text.empty())
                engine::SetClipboardString(text.c_str());
        } else if (key == KeyCode::KEY_V && ctrl && input) {
            const char* clipboard = engine::GetClipboardString();
            const size_t length = clipboard ? std::strlen(clipboard) : 0;
            // This bound counts bytes of the current text plus the clipboard. With maxLength 20
            // and 15 bytes typed, a 4-byte clipboard (19) is inserted, while a 5-byte one (20) is
            // dropped whole rather than cut.
            if (length != 0 && length + field->GetText().size() < static_cast<size_t>(field->maxLength))
                input->insertText(clipboard, length);
        }
        break;
    }
    case kEventFocusGained:
        if (input)
            input->attachWithIME();
        break;
    case kEventFocusLost:
        if (input)
            input->detachWithIME();
        break;
    default:
        break;
    }
    // Every event, handled above or not, also goes to the default worker, whose result is
    // returned.
    return DialogItemDefaultWorker(item, event, a, p);
}

void DialogTextFieldShow(DialogItem* item)
{
    DialogTextField* field = item->AsTextField();
    if (!field || !field->GetInput())
        return;
    // The outer clip holds the background; the inner one, on the item's screen rect, keeps a
    // scrolled text from spilling over the borders.
    ItemClip clip(*item);
    VisitNode(field->GetBackground().GetCurrentImage());
    // What was typed since the last frame moves the text in the field.
    field->PlaceInput();
    ItemClip inside(*item, item->GetScreenRect());
    VisitNode(field->GetInput());
    // The debug frame is drawn only when the host has debugging on.
    if (item->manager->GetHost().IsDebugEnabled())
        item->DrawFrame();
}

void DialogTextFieldLoop(DialogItem* item)
{
    // The base loop runs first; the engine field then advances by the last frame time, which
    // drives the cursor's blink.
    DialogItemLoopWorker(item);
    DialogTextField* field = item->AsTextField();
    if (field && field->IsLive() && field->GetInput())
        field->GetInput()->update(item->manager->GetHost().GetLastFrameTime());
}
