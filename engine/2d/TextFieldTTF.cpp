/*
 * Turns a Label into a text field fed by the input method. Typed text, deletions and control keys
 * pass the delegate, which may refuse each, then change _inputText and the cursor position and
 * call setString. setString rebuilds the shown string: the text or one bullet per character, with
 * the no-advance control and cursor character while the cursor is on and the field attached, or
 * else the placeholder in its own colour. update blinks the cursor letter; setCursorFromPoint maps
 * a touched letter back to a character.
 */
#include "engine/2d/TextFieldTTF.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/TextFieldDelegate.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Utf8Chars.h"
#include "engine/math/Rect.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// U+2022, one per character of a secure field.
constexpr const char* kBullet = "\xE2\x80\xA2";
// The label lays out this control so that the next character (the cursor)
// does not move the pen.
constexpr char kCursorNoAdvance = '\b';
// After a move or attach the cursor shows for this long, then blinks in half periods of 0.5 s.
constexpr float kCursorShowTime = 1.0f;
constexpr float kCursorBlinkHalfPeriod = 0.5f;

// Every character counts once: the bytes that do not continue another.
int countChars(const std::string& text)
{
    // Example: "aé" is the bytes 61 C3 A9; A9 continues C3, so the count is 2.
    int count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// The label's letters are UTF-16 units: a character beyond the first plane
// takes two. These map the field's character positions onto them and back.
int unitsOfChars(const std::string& text, int chars)
{
    // Four-byte sequences, whose lead byte is 0xF0 or more, take two units. Example: "a😀b" with
    // chars 2 gives 1 + 2 = 3.
    int units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (chars-- <= 0)
            break;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

int charsOfUnits(const std::string& text, int units)
{
    // A unit inside a pair maps to the character holding it: in "a😀b", 3 units give 2 characters
    // and 2 units give 1.
    int chars = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;
        units -= byte >= 0xF0 ? 2 : 1;
        if (units < 0)
            break;
        ++chars;
    }
    return chars;
}

// Well-formed UTF-8 up to the first zero byte, so that editing by character
// never drops any of what the field holds and shows.
std::string cleanText(const std::string& text)
{
    std::string clean = StringUtils::replaceInvalidUtf8(text);
    const size_t zero = clean.find('\0');
    if (zero != std::string::npos)
        clean.resize(zero);
    return clean;
}

void setKeyboardState(bool open)
{
    if (Director* director = Director::getInstanceIfExists()) {
        if (GLView* view = director->getOpenGLView())
            view->setIMEKeyboardState(open);
    }
}

} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new (std::nothrow) TextFieldTTF;
    if (!field)
        return nullptr;
    // The field starts with an empty placeholder and a non-empty one is set after init; a failed
    // init deletes the field instead of autoreleasing it.
    if (!field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty())
        field->setPlaceHolder(placeholder);
    return field;
}

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize)
{
    // The box and alignment are set before the font, which puts them back if the TTF set-up fails.
    setDimensions(dimensions.width, dimensions.height);
    setAlignment(alignment, TextVAlignment::CENTER);
    return initWithPlaceHolder(placeholder, fontName, fontSize);
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;

    bool trueType = false;
    // A font name that is no existing file, or whose TTF set-up fails, falls back to a system font
    // of that name.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        // A failed set-up resets the label, box and alignment included.
        const Size dimensions = getDimensions();
        const TextHAlignment hAlignment = getHorizontalAlignment();
        const TextVAlignment vAlignment = getVerticalAlignment();
        trueType = setTTFConfig(TTFConfig(fontName, static_cast<int>(fontSize), GlyphCollection::DYNAMIC));
        if (!trueType) {
            setDimensions(dimensions.width, dimensions.height);
            setAlignment(hAlignment, vAlignment);
        }
    }
    if (!trueType) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }

    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);

    // Only TTF labels get a blinking cursor; others keep it off.
    if (getLabelType() == LabelType::TTF)
        setCursorEnabled(true);
    return true;
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A delegate answering true skips the label's whole visit for this frame.
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

void TextFieldTTF::update(float delta)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    _cursorShowingTime -= delta;
    // The cursor shows while the time is 0 or more: from 1 s it falls below -0.5 just past 1.5 s
    // and restarts at 0.5, giving 0.5 s on, 0.5 s off.
    if (_cursorShowingTime < -kCursorBlinkHalfPeriod)
        _cursorShowingTime = kCursorBlinkHalfPeriod;

    // The cursor is the letter after the no-advance control; bullets are
    // one unit each.
    const int before = _secureTextEntry ? _cursorPosition : unitsOfChars(_inputText, _cursorPosition);
    if (Sprite* cursor = getLetter(before + 1)) {
        cursor->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
        cursor->setDirty(true);
    }
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    // The colour is kept for later and applied now only when typed text is shown rather than the
    // placeholder.
    _colorText = color;
    if (!_inputText.empty())
        Label::setTextColor(color);
}

void TextFieldTTF::setString(const std::string& text)
{
    std::string shown;
    int count = 0;
    std::string clean = cleanText(text);
    if (!clean.empty()) {
        count = countChars(clean);
        // Secure fields show one bullet per character, so the label never holds the typed
        // characters.
        if (_secureTextEntry) {
            for (int i = 0; i < count; ++i)
                shown += kBullet;
        } else {
            shown = clean;
        }
        _inputText = std::move(clean);
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        // Only a change in count moves the cursor to the end: insertText and deleteBackward update
        // _charCount first, so their cursor survives, while text set from outside puts the cursor
        // after its last character.
        if (count != _charCount)
            _cursorPosition = count;
        // The letter sprites are rebuilt for the new text.
        removeAllChildrenWithCleanup(false);
    }

    // An empty field that is attached with a cursor shows only the cursor, not the placeholder.
    if (!_inputText.empty() || (_cursorEnabled && _isAttachWithIME)) {
        insertCursor(shown);
        Label::setTextColor(_colorText);
        Label::setString(shown);
    } else {
        Label::setTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
    _charCount = count;
}

const std::string& TextFieldTTF::getString() const
{
    return _inputText;
}

void TextFieldTTF::insertCursor(std::string& shown)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    // The cursor is two characters: the control that keeps it from moving the pen, then
    // _cursorChar.
    const std::string cursor{kCursorNoAdvance, _cursorChar};
    if (shown.empty()) {
        shown = cursor;
        return;
    }
    Utf8Chars chars(shown);
    _cursorPosition = std::clamp(_cursorPosition, 0, static_cast<int>(chars.size()));
    chars.insert(static_cast<size_t>(_cursorPosition), cursor);
    shown = chars.toString();
}

const Color4B& TextFieldTTF::getColorSpaceHolder()
{
    return _colorSpaceHolder;
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
    if (_inputText.empty())
        Label::setTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    setColorSpaceHolder(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::appendString(const std::string& text)
{
    // Appending goes through insertText, so delegate checks, line-end handling and the cursor all
    // apply.
    insertText(text.data(), text.size());
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // A field with text keeps showing it; the new placeholder appears once the text is emptied.
    if (_inputText.empty()) {
        Label::setTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

const std::string& TextFieldTTF::getPlaceHolder() const
{
    return _placeHolder;
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (value == _secureTextEntry)
        return;
    _secureTextEntry = value;
    setString(_inputText);
}

bool TextFieldTTF::isSecureTextEntry() const
{
    return _secureTextEntry;
}

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached)
        setKeyboardState(true);
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached)
        setKeyboardState(false);
    return detached;
}

bool TextFieldTTF::canAttachWithIME()
{
    return !_delegate || !_delegate->onTextFieldAttachWithIME(this);
}

void TextFieldTTF::didAttachWithIME()
{
    // Repeated notifications are ignored; attaching puts the cursor after the last character,
    // visible for a full second.
    if (_isAttachWithIME)
        return;
    _isAttachWithIME = true;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        _cursorShowingTime = kCursorShowTime;
    }
    setString(_inputText);
}

bool TextFieldTTF::canDetachWithIME()
{
    return !_delegate || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::didDetachWithIME()
{
    if (!_isAttachWithIME)
        return;
    _isAttachWithIME = false;
    // Redrawing after clearing the flag removes the cursor and, for an empty field, brings the
    // placeholder back.
    setString(_inputText);
}

void TextFieldTTF::insertText(const char* text, size_t length)
{
    if (!text || length == 0)
        return;
    std::string typed(text, length);
    // Everything from the first line feed on is dropped and the line end handled after the text:
    // "ab\ncd" inserts "ab", then detaches unless the delegate refuses "\n".
    const size_t lineFeed = typed.find('\n');
    const bool lineEnd = lineFeed != std::string::npos;
    if (lineEnd)
        typed.resize(lineFeed);
    typed = cleanText(typed);

    if (!typed.empty()) {
        if (_delegate && _delegate->onTextFieldInsertText(this, typed.data(), typed.size()))
            return;
        const int added = countChars(typed);
        // The count is raised before setString, so it sees no change and keeps the cursor: "abc"
        // with the cursor at 2 and "xy" typed becomes "abxyc" with the cursor at 4.
        _charCount += added;
        if (_cursorEnabled) {
            Utf8Chars chars(_inputText);
            _cursorPosition = std::clamp(_cursorPosition, 0, static_cast<int>(chars.size()));
            chars.insert(static_cast<size_t>(_cursorPosition), typed);
            // setCursorPosition checks against the raised count, so the move past the new
            // characters is accepted.
            setCursorPosition(_cursorPosition + added);
            setString(chars.toString());
        } else {
            setString(_inputText + typed);
        }
    }

    if (lineEnd) {
        if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1))
            return;
        detachWithIME();
    }
}

void TextFieldTTF::deleteBackward()
{
    if (_inputText.empty())
        return;

    if (!_cursorEnabled) {
        // Steps back over continuation bytes to the last character's first byte: "aé" (61 C3 A9)
        // gives last 1 and length 2, leaving "a".
        size_t last = _inputText.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(_inputText[last]) & 0xC0) == 0x80)
            --last;
        const size_t length = _inputText.size() - last;
        if (_delegate && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + last, length))
            return;
        setString(_inputText.substr(0, last));
        return;
    }

    // Only the character before the cursor goes, and it is the one the
    // delegate is shown; at the start there is nothing to delete.
    Utf8Chars chars(_inputText);
    _cursorPosition = std::clamp(_cursorPosition, 0, static_cast<int>(chars.size()));
    if (_cursorPosition == 0)
        return;
    const std::string& deleted = chars[static_cast<size_t>(_cursorPosition - 1)];
    if (_delegate && _delegate->onTextFieldDeleteBackward(this, deleted.data(), deleted.size()))
        return;
    // The cursor moves back first, so the erase at the new position removes the character that was
    // before it; the count is set before setString so the cursor stays.
    setCursorPosition(_cursorPosition - 1);
    chars.erase(static_cast<size_t>(_cursorPosition));
    _charCount = static_cast<int>(chars.size());
    setString(chars.toString());
}

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode)
{
    if (!_cursorEnabled)
        return;
    using KeyCode = EventKeyboard::KeyCode;
    // Movement keys redraw through updateCursorDisplayText; the arrows stop at 0 and at the
    // character count.
    switch (keyCode) {
    case KeyCode::KEY_ESCAPE:
        detachWithIME();
        break;
    case KeyCode::KEY_HOME:
    case KeyCode::KEY_KP_HOME:
        setCursorPosition(0);
        updateCursorDisplayText();
        break;
    case KeyCode::KEY_END:
        setCursorPosition(_charCount);
        updateCursorDisplayText();
        break;
    case KeyCode::KEY_LEFT_ARROW:
        if (_cursorPosition > 0) {
            setCursorPosition(_cursorPosition - 1);
            updateCursorDisplayText();
        }
        break;
    case KeyCode::KEY_RIGHT_ARROW:
        if (_cursorPosition < _charCount) {
            setCursorPosition(_cursorPosition + 1);
            updateCursorDisplayText();
        }
        break;
    case KeyCode::KEY_DELETE:
    case KeyCode::KEY_KP_DELETE:
        // Forward delete removes the character after the cursor, which stays in place;
        // setCursorPosition restarts its visible time.
        if (_cursorPosition >= 0 && _cursorPosition < _charCount) {
            Utf8Chars chars(_inputText);
            chars.erase(static_cast<size_t>(_cursorPosition));
            setCursorPosition(_cursorPosition);
            _charCount = static_cast<int>(chars.size());
            setString(chars.toString());
        }
        break;
    default:
        break;
    }
}

const std::string& TextFieldTTF::getContentText()
{
    return _inputText;
}

void TextFieldTTF::setCursorEnabled(bool enabled)
{
    if (enabled == _cursorEnabled)
        return;
    _cursorEnabled = enabled;
    if (enabled) {
        _cursorPosition = _charCount;
        // Enabling puts the cursor after the last character and starts the per-frame update that
        // blinks it.
        scheduleUpdate();
    } else {
        // The update stays registered and does nothing; the cursor goes.
        setString(_inputText);
    }
}

void TextFieldTTF::setCursorPosition(int position)
{
    // Positions outside 0 to the character count are ignored; an accepted move shows the cursor
    // for a full second.
    if (_cursorEnabled && position >= 0 && position <= _charCount) {
        _cursorPosition = position;
        _cursorShowingTime = kCursorShowTime;
    }
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, Camera* camera)
{
    if (!_cursorEnabled)
        return;

    // Lay the text out without the cursor, so letters are characters.
    const bool attached = _isAttachWithIME;
    // Clearing the flag lays the text out without the cursor, so letter i is unit i of the text or
    // bullet i.
    _isAttachWithIME = false;
    updateCursorDisplayText();

    const Size& size = getContentSize();
    if (isScreenPointInRect(point, camera, getWorldToNodeTransform(), Rect(0.0f, 0.0f, size.width, size.height))) {
        const int length = getStringLength();
        // A point inside the field but on no letter puts the cursor at the end; a point outside
        // the field leaves it where it was.
        int position = _charCount;
        for (int i = 0; i < length; ++i) {
            if (static_cast<size_t>(i) >= _lettersInfo.size() || !_lettersInfo[static_cast<size_t>(i)].valid)
                continue;
            Sprite* letter = getLetter(i);
            if (!letter)
                continue;
            const Size& letterSize = letter->getContentSize();
            if (isScreenPointInRect(point, camera, letter->getWorldToNodeTransform(),
                                    Rect(0.0f, 0.0f, letterSize.width, letterSize.height))) {
                // Letters count UTF-16 units, turned back into characters; bullets are already one
                // per character.
                position = _secureTextEntry ? i : charsOfUnits(_inputText, i);
                break;
            }
        }
        setCursorPosition(position);
    }

    _isAttachWithIME = attached;
    updateCursorDisplayText();
}

void TextFieldTTF::updateCursorDisplayText()
{
    // Same text and same count, so the cursor position is kept and only the display is rebuilt.
    setString(_inputText);
}

} // namespace engine
