#include "game/client/Interface.h"

#include "game/base/FormatChecked.h"
#include "game/client/ClientScreens.h"
#include "game/client/TrayNotification.h"
#include "game/client/Client.h"
#include "game/render3d/RenderSettings.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The chat channel of the interface's own notices, and of private messages.
constexpr uint8_t kSystemChannel = 9;
constexpr uint8_t kPrivateChannel = 4;
constexpr size_t kSystemLineBytes = 2048;
// Channels 0 to 11 have chat logs and flag buttons.
constexpr uint8_t kLastChannel = 11;
// Enough to see what happened last.
constexpr size_t kChatMessagesKept = 256;

// Without a client the lines take the default look.
const RenderSettings& ChatSettings()
{
    static const RenderSettings s_defaults;
    return GlobalClient ? GlobalClient->renderSettings : s_defaults;
}

std::string Localised(const char* key)
{
    return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : std::string(key);
}

} // namespace

void Interface::AddChatMessage(const ChatMessage& message)
{
    if (chatMessages.size() >= kChatMessagesKept)
        chatMessages.erase(chatMessages.begin());
    chatMessages.push_back(message);

    std::string line;
    ChatSettings().FormatChatMessage(message, line);

    if (GlobalClient && GlobalClient->settings.chatSystemNotification && message.kind == ChatMessage::kPrivate
        && message.privateFlag == 1 && !message.privatePartner.empty() && message.channel == kPrivateChannel) {
        // The partner's name is an argument of the localised title, never
        // part of its format.
        ShowTrayNotification(FormatTemplate(Localised("notification_chat_receive_private"), message.privatePartner),
                             message.privateText);
    }

    const bool logged = message.channel <= kLastChannel;
    if (logged)
        chatHistory.AddLine(line, message.channel);
    if (chatStore.Add(line.c_str(), message.channel))
        GetClientScreens().AddHudChatMessage(line);
    else if (logged)
        GetClientScreens().FlashHudChatChannel(message.channel);
}

void Interface::PrintSystem(const char* format, ...)
{
    if (!format)
        return;
    char text[kSystemLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ChatMessage message(ChatMessage::kLine, kSystemChannel, 0);
    message.text = text;
    AddChatMessage(message);
}
