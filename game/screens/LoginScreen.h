#pragma once

#include "game/client/LoginMessages.h"
#include "game/ui/DialogEvents.h"

#include <cstdint>

class DialogItem;

// The login screen, the dialog "Login": it connects to the game server,
// takes the login and the password (only the password's digest is kept),
// shows the server's answers in its status log, lists the account's heroes,
// registers a new hero and, once a hero is ready, loads its world and sends
// the game enter. Its state is DlgWrk::MenuDataLogin; its workers are
// registered by name.

int32_t Menu_Login(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Draws nothing.
void Menu_Login_Show(DialogItem* item);
// The three panel animations' callback: "StartFrame" and the points' "Init",
// "End" and "Execute".
void Menu_Login_Animation(const char* first, const void* second);

// Appends the localised text of the key to the status log.
void LoginShowStatus(const char* key);
// Appends the localised "login_no_connect" with the localised reason.
void LoginShowConnectError(const char* key);
// The answer to the login request (message 50).
void LoginApplyResponse(const LoginResponse& response);
// The answer to a hero choice or creation; its text is the world's name.
void LoginShowResponse(const LoginResponse& response);

// Hook operations of the screen's buttons and of the hero list, by item.
void LoginOnCancel(DialogItem* item, intptr_t argument);
void LoginOnEscape(DialogItem* item, intptr_t argument);
void LoginOnRegistration(DialogItem* item, intptr_t argument);
void LoginOnAuthorization(DialogItem* item, intptr_t argument);
void LoginOnEnter(DialogItem* item, intptr_t argument);
void LoginOnShowPassword(DialogItem* item, intptr_t argument);
void LoginOnCreateHero(DialogItem* item, intptr_t argument);
void LoginOnAvatarNext(DialogItem* item, intptr_t argument);
void LoginOnAvatarPrev(DialogItem* item, intptr_t argument);
void LoginOnHeroSelected(DialogItem* item, intptr_t argument);
