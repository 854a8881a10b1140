/*
 * Holds an animation's frames loaded from XML, a list of named callbacks, and the frame now
 * playing. PlayFrame starts a frame by name and reports the StartFrame event to every callback.
 * Update then steps that frame's current point on each call and starts the next point once it
 * finishes. _current points into frames, so Load and Clear reset it before the frames are
 * destroyed.
 */
#include "game/ui/DialogAnimation.h"

#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

namespace {

const char* const kStartFrame = "StartFrame";

int32_t readValueChild(const tinyxml2::XMLElement* element, const char* childName)
{
    // 0 when the child element is absent.
    int32_t value = 0;
    if (const tinyxml2::XMLElement* child = element->FirstChildElement(childName))
        ReadIntAttribute(child, "Value", value);
    return value;
}

} // namespace

void DialogAnimation::AddCallback(const std::string& name, DialogAnimationCallback callback)
{
    // Registering a name again replaces its function rather than adding a second entry.
    for (auto& [registered, function] : callbacks) {
        if (registered == name) {
            function = callback;
            return;
        }
    }
    callbacks.emplace_back(name, callback);
}

DialogAnimationCallback DialogAnimation::FindCallback(const std::string& name) const
{
    for (const auto& [registered, function] : callbacks) {
        if (registered == name)
            return function;
    }
    return nullptr;
}

void DialogAnimation::Load(const tinyxml2::XMLElement* element)
{
    // Load keeps the callbacks and replaces only the frames; a null element leaves none.
    _current = nullptr;
    frames.clear();
    if (!element)
        return;
    deltaYPosInit = readValueChild(element, "DeltaYPosInit");
    deltaXPosInit = readValueChild(element, "DeltaXPosInit");
    const tinyxml2::XMLElement* list = element->FirstChildElement("Frames");
    for (const tinyxml2::XMLElement* frame = list ? list->FirstChildElement("Frame") : nullptr; frame;
         frame = frame->NextSiblingElement("Frame")) {
        // Frames are held through unique_ptr, so their addresses stay fixed for _current while the
        // vector grows.
        frames.push_back(std::make_unique<DialogAnimationFrame>());
        frames.back()->Load(frame, this);
    }
}

void DialogAnimation::Clear()
{
    _current = nullptr;
    callbacks.clear();
    frames.clear();
}

void DialogAnimation::PlayFrame(const std::string& frameName)
{
    DialogAnimationFrame* found = nullptr;
    for (const auto& frame : frames) {
        if (frame->name == frameName) {
            found = frame.get();
            break;
        }
    }
    // An unknown name leaves the playing frame as it is.
    if (!found)
        return;
    found->item = item;
    _current = found;
    // A frame without points gets -1 instead of 0.
    found->currentPoint = found->points.empty() ? -1 : 0;
    if (DialogAnimationPoint* first = found->GetCurrentPoint())
        first->Start(found->item);
    // start refers to the frame's name, which stays valid while the callbacks run.
    DialogAnimationFrameStart start{this, found->name.c_str()};
    // A copy: a callback may register others.
    const auto announced = callbacks;
    for (const auto& [registered, function] : announced) {
        if (function)
            function(kStartFrame, &start);
    }
}

void DialogAnimation::Update()
{
    if (!_current)
        return;
    DialogAnimationFrame* frame = _current;
    if (DialogAnimationPoint* point = frame->GetCurrentPoint()) {
        // A point still running keeps the frame on it until a later Update.
        if (!point->Step())
            return;
        // The worker may have played another frame.
        if (_current != frame)
            return;
        ++frame->currentPoint;
        if (DialogAnimationPoint* next = frame->GetCurrentPoint())
            next->Start(frame->item);
        else
            frame->currentPoint = -1;
        return;
    }
    // Reached when the frame has no current point, which ends playback.
    _current = nullptr;
}
