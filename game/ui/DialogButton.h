#pragma once

#include "game/ui/DialogText.h"
#include "game/render3d/ImageList.h"

#include <array>
#include <cstdint>
#include <string>

// A text with four state pictures (Normal, Active, Check, Flash), a console
// command run on a click, an optional check behaviour with radio groups, a
// hot key and a flashing that draws the player's attention.
class DialogButton : public DialogText {
public:
    enum State : int32_t { kNormal = 0, kActive = 1, kChecked = 2 };
    enum Picture : size_t { kNormalPicture = 0, kActivePicture, kCheckPicture, kFlashPicture, kPictureCount };

    static constexpr uint32_t kHookClicked = 0x72100001;
    static constexpr uint32_t kHookHover = 0x72100002;
    static constexpr uint32_t kHookFlashEnded = 0x72100003;
    static constexpr int32_t kDefaultTimeToFlash = 5;
    static constexpr int32_t kDefaultCountFlash = 30;

    explicit DialogButton(DialogManager& manager);
    ~DialogButton() override;

    void Invalidate() override;
    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    void Save(tinyxml2::XMLElement* element) const override;
    DialogButton* AsButton() override { return this; }
    void FlashTick() override;
    // The active colour in the active and checked states when one was given.
    engine::Color4F GetColor() const override;

    // Loads and lays out the four pictures of their Shaders entries.
    void LoadImages();
    // Fits one picture list to (X, Y) and the picture size.
    void LayoutImages(ImageList& pictures);
    // A Shaders entry for one state's picture; 0 clears it.
    void SetNormalImage(int32_t n) { SetPicture(kNormalPicture, n); }
    void SetActiveImage(int32_t n) { SetPicture(kActivePicture, n); }
    void SetCheckImage(int32_t n) { SetPicture(kCheckPicture, n); }
    void SetFlashImage(int32_t n) { SetPicture(kFlashPicture, n); }
    void SetActiveColor(const engine::Color4F& color);
    bool HasActiveColor() const { return _activeColorGiven; }
    const engine::Color4F& GetActiveColor() const { return _activeColor; }
    // Makes the button a check button, or a plain one.
    void SetCheck(bool check) { _check = check; }
    // A check button goes into (out of) its checked state.
    void SetChecked();
    void ClearChecked();
    // Queues the command of the state through the console buffer.
    void RunCommand() const;
    // Nothing while flashing already.
    void StartFlash();
    // Starts the flashing again from its beginning, running or not.
    void RestartFlash();
    // Ends the flashing with the flash picture off.
    void StopFlash();

    // The pointer entered or moved over the button, or left it.
    void OnHover();
    void OnLeave();
    // A click, or the hot key: radio group, toggle, command, report, hook,
    // sound.
    void Click(bool byKey);

    int32_t GetState() const { return _state; }
    void SetState(int32_t state) { _state = state; }
    bool IsCheck() const { return _check; }
    bool IsFlashing() const { return _flashing; }
    bool IsFlashOn() const { return _flashOn; }
    // The picture list of the state, null for none: Normal, Active, or for
    // the checked state Check once the pointer has left (Active without a
    // Check entry).
    ImageList* GetStatePicture();
    ImageList& GetPicture(Picture picture) { return _pictures[picture]; }
    int32_t GetPictureEntry(Picture picture) const { return _entries[picture]; }

    std::string command;
    std::string commandUnPress;
    int32_t textureW = 0;
    int32_t textureH = 0;
    float pictureAngle = 0.0f;
    int32_t timeToFlash = kDefaultTimeToFlash;
    int32_t countFlash = kDefaultCountFlash;
    int32_t flashEndStateOn = 0;

private:
    void SetPicture(Picture picture, int32_t n);
    void OnPointer(bool over);
    void Toggle(bool byKey);

    std::array<int32_t, kPictureCount> _entries{};
    engine::Color4F _activeColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool _activeColorGiven = false;
    int32_t _state = kNormal;
    // Check buttons: 1 after the pointer entered, 2 after it left.
    int32_t _checkHover = 0;
    std::array<ImageList, kPictureCount> _pictures;
    bool _flashOn = false;
    int32_t _flashTicks = 0;
    int32_t _flashes = 0;
    bool _flashing = false;
    bool _check = false;
};

// The button's default event worker: pictures when opened, hover, the click
// and the hot key; then the text's worker.
int32_t DialogButtonWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
