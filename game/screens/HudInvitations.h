#pragma once

class DialogItem;

namespace DlgWrk {
struct MenuDataGameMain;
} // namespace DlgWrk

// The in-game panel's commands panel: four open buttons slide the query,
// clan, party and trade panels in and out, one at a time; the query panel
// holds the pending party, trade and clan invitations and answers them with
// chat commands. ShowInviteQuery and ClearInviteQuery (GameScreen.h) come
// from the server's notices.

// Finds the buttons, panels and texts under the root.
void FindInvitationItems(DlgWrk::MenuDataGameMain& s, DialogItem* root);
// When the panel opens: the four panels hidden, each open button pointing
// at its panel.
void OpenInvitationPanels(DlgWrk::MenuDataGameMain& s);
// The click hooks of the open buttons, the tabs and the answers.
void InstallInvitationHooks(DlgWrk::MenuDataGameMain& s);
// The empty text and no time stamp; the clan one also forgets the clan
// commands.
void ClearPartyInvite(DlgWrk::MenuDataGameMain& s);
void ClearTradeInvite(DlgWrk::MenuDataGameMain& s);
void ClearClanInvite(DlgWrk::MenuDataGameMain& s);
// Clears the invitations older than the server's invitation times.
void ExpireInvites(DlgWrk::MenuDataGameMain& s);
