#pragma once

#include "game/ui/DialogAnimationPoint.h"

#include <cstdint>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

class DialogAnimation;
class DialogManager;

namespace DlgWrk {

// The part of a screen's state that its layout's "DialogData" element
// provides. Screens call Init each time their dialog opens; the element is
// read on the first call of the program run only, so later openings reuse
// what it loaded.
class DialogData {
public:
    virtual ~DialogData() = default;

    // Reads the element on the first call; always true. The base only marks
    // the data initialised.
    virtual bool Init(DialogManager& manager);

    bool IsInitialised() const { return initialised != 0; }

    uint8_t initialised = 0;

protected:
    // The dialog's "DialogData" element, the first one at the top level of
    // its layout, cached on the dialog's record; null without one.
    static const tinyxml2::XMLElement* FindDataElement(DialogManager& manager, const char* dialogName);
    // Registers the callback under its name, then loads the animation from
    // the data element's child of the given name (nothing without one).
    static void LoadAnimation(DialogAnimation& animation, const tinyxml2::XMLElement* data, const char* childName,
                              const char* callbackName, DialogAnimationCallback callback);
};

} // namespace DlgWrk
