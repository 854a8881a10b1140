#pragma once

#include <cstdint>

class DialogItem;
class DialogManager;
class Entity;

// The city screen "Location" (worker Menu_Location, ScreenWorkers.h): the
// city's name, greeting, the hero's money, the heroes present and one check
// button per service the city offers; at most one service dialog is open.

// One service: its button in "Location", the dialog the button opens and
// the bits of the city's services mask that offer it (0: always offered).
struct LocationService {
    const char* button;
    const char* dialog;
    uint32_t bits;
};

// The services in the order of MenuDataLocationMain::Items::services; the
// last, the money conversion, is always offered and is no service dialog.
const LocationService* GetLocationServices();
int LocationServiceCount();

// Whether a city with the services mask offers the service.
bool LocationOffersService(uint32_t services, const LocationService& service);

// Closes every service dialog that is open (the money conversion stays).
void CloseLocationServiceDialogs(DialogManager& manager);

// The live entity that holds the player's robot (the city it is in); null
// without one.
Entity* GetPlayerRobotHolder();

// The first entity of the holder's contents that is a location of exactly
// the location kind whose prototype has the location type (2 item shop, 5
// hull shop); null when there is none.
Entity* FindLocationOfType(Entity* holder, int32_t type);

// A service dialog shows on the open Location screen whether it is open: its
// button checked or not. Nothing while the screen is closed.
void SetServiceButtonChecked(DialogManager& manager, const char* button, bool checked);

// What the service dialogs share besides: ending the player's attachment to
// a container when there is one, and their input: keys but Escape go to the
// in-game panel, a child's report of the pointer entering or leaving it goes
// to the dialog's tooltip (local id 700), and they show no tooltip of their
// own. True when the event was one of those, with the worker's answer.
void DetachPlayerContainer(int32_t argument);
bool HandleServiceDialogInput(DialogItem* root, uint32_t event, intptr_t a, intptr_t p, int32_t& answer);
