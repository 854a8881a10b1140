/*
 * Builds one coloured chat line from a message: an optional sender prefix coloured by the sender's
 * relation to the player, then a separator, then the body in its channel's colour. Each coloured
 * piece is closed with a pop escape.
 */
#include "game/render3d/RenderSettings.h"

#include "game/base/FormatChecked.h"
#include "game/model/Entity.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/TextMarkup.h"
#include "game/render3d/ToolkitDialogs.h"
#include "game/world/WorldManager.h"

namespace {

// The end of a coloured piece: the text widget pops the colour there.
constexpr const char* kPopColor = "\\b";
constexpr const char* kSeparator = "> \\b";

engine::Color4F ToColor(const SettingsColor& argb)
{
    // Settings colours are stored alpha first, so element 0 becomes the last argument, the alpha.
    return engine::Color4F(argb[1], argb[2], argb[3], argb[0]);
}

// The sender's entity when it is live; null for none.
const Entity* FindSender(uint32_t handle)
{
    // Handle 0 skips the lookup, and a released entity counts as no sender.
    const Entity* sender = handle ? GetEntityByHandle(handle) : nullptr;
    return sender && !sender->IsReleased() ? sender : nullptr;
}

const char* NameKey(const Entity& sender)
{
    const Entity* player = GetPlayerRobot();
    // The player's robot is matched by server id before the party test, so it gets My even when
    // its party flag is set.
    if (player && player->GetServerId() == sender.GetServerId())
        return "My";
    if (sender.IsRobot() && static_cast<const Robot&>(sender).GetParty())
        return "Party";
    return "Common";
}

} // namespace

void RenderSettings::FormatChatMessage(const ChatMessage& message, std::string& line) const
{
    line.clear();
    const Entity* sender = FindSender(message.senderHandle);
    const char* nameKey = nullptr;
    std::string prefix;
    const std::string* body = nullptr;
    // A plain line without a live sender gets no prefix but keeps its text; a private message
    // without one gets neither, leaving only the separator.
    if (message.kind == ChatMessage::kLine) {
        if (sender) {
            nameKey = NameKey(*sender);
            prefix = sender->GetDisplayName();
        }
        body = &message.text;
    } else if (message.kind == ChatMessage::kPrivate && sender) {
        nameKey = "Private";
        // privateFlag 1 picks the received wording and any other value the sent one; without a
        // dialog manager the key itself becomes the template.
        const char* key = message.privateFlag == 1 ? "chat_my_receive_message" : "chat_my_send_message";
        const std::string format = _dialogManager ? _dialogManager->Localized(key) : std::string(key);
        prefix = FormatTemplate(format, message.privatePartner);
        body = &message.privateText;
    }

    if (!prefix.empty()) {
        const auto color = nameKey ? chatNameColors.find(nameKey) : chatNameColors.end();
        // A key the settings lack is black.
        line += FormatColorEscape(color != chatNameColors.end() ? ToColor(color->second) : engine::Color4F(0, 0, 0, 1));
        line += prefix;
        line += kPopColor;
    }
    line += FormatColorEscape(ToColor(chatSeparatorColor));
    line += kSeparator;
    // Channels 1 to kChatChannels index the table from 0; any other channel adds no colour escape
    // before the body.
    if (message.channel >= 1 && message.channel <= kChatChannels)
        line += FormatColorEscape(ToColor(chatChannels[static_cast<size_t>(message.channel - 1)].color));
    if (body)
        line += *body;
    line += kPopColor;
}
