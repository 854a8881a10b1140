/*
 * Dispatches console words from the command buffer to client actions: leaving the game, opening
 * and closing dialogs, running registered unit and chat-line commands, sending chat, adding marks
 * and opening a link. Each branch that needs the global client or its dialog manager checks for it
 * first and does nothing without it. ExecuteCommandBuffer hands ExecuteConsoleCommand to
 * RunCommandBuffer, which calls it for each buffered command.
 */
#include "game/client/ConsoleCommands.h"

#include "game/client/QuitApplication.h"
#include "game/client/Client.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/CommandGameRegistry.h"
#include "game/render3d/RenderResources.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/platform/Application.h"

#include <cstring>
#include <string>

namespace {

// The channel of the lines the console sends to the server.
constexpr uint8_t kConsoleChatChannel = 2;
// The connectionState value of a client in the game; chat_cmd sends only in this state.
constexpr int32_t kInGame = 4;

// Leaving the game: the connection, the worlds, and every resource that
// reloads on demand.
void DestroyGame(Client& client)
{
    // The view mode is reset first. Then the connection and worlds go, then the pending IO,
    // network and other tasks are stopped, and only then are the render, shader, model and
    // nation-image resources released.
    client.interface.viewMode = 0;
    client.Disconnect();
    client.worldManager.UnloadWorlds();
    engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
    pool->stopTasks(engine::AsyncTaskPool::TASK_IO);
    pool->stopTasks(engine::AsyncTaskPool::TASK_NETWORK);
    pool->stopTasks(engine::AsyncTaskPool::TASK_OTHER);
    ReleaseRenderResources();
    client.resourceRegistry.ResetHandles();
    client.dialogManager.GetShaders().ResetHandles();
    client.dialogManager.GetModels().ResetHandles();
    client.worldManager.GetNations().FreeImages();
}

} // namespace

bool ExecuteConsoleCommand()
{
    const std::string word = GetArgument(0);
    Client* client = GlobalClient;
    // Null when there is no client, so the dialog words are skipped in that case too.
    DialogManager* dialogs = client ? &client->dialogManager : nullptr;

    if (word == "destroy_game") {
        if (client)
            DestroyGame(*client);
    } else if (word == "delete_all_menu") {
        if (dialogs)
            dialogs->DestroyAll();
    } else if (word == "delete_menu") {
        if (dialogs)
            dialogs->CloseDialog(GetArgument(1));
    } else if (word == "command_game") {
        CommandGameRegistry::GetInstance()->Execute(GetArgument(1), CommandGame::kTypeUnit);
    } else if (word == "command_chat") {
        CommandGameRegistry::GetInstance()->Execute(GetArgument(1), CommandGame::kTypeChatLine);
    } else if (word == "quit") {
        QuitApplication();
    } else if (word == "create_menu") {
        // create_menu never opens a dialog that is already open, whereas cd_menu toggles it.
        if (dialogs && !dialogs->IsOpen(GetArgument(1)))
            dialogs->OpenDialog(GetArgument(1));
    } else if (word == "cd_menu") {
        if (dialogs) {
            if (dialogs->IsOpen(GetArgument(1)))
                dialogs->CloseDialog(GetArgument(1));
            else
                dialogs->OpenDialog(GetArgument(1));
        }
    } else if (word == "chat_cmd") {
        if (client && client->connectionState == kInGame)
            client->SendChatMessage(GetArgument(1), kConsoleChatChannel, 0);
    } else if (word == "addmark") {
        if (client) {
            // The rest of the line gets an /addmark prefix and goes through the chat-command
            // parser as though typed, on behalf of the interface's robot.
            const std::string line = std::string("/addmark ") + GetRestOfLine();
            client->chatCommands.Execute(client->interface.GetRobot(), line.c_str());
        }
    } else if (word == "open_url") {
        if (engine::Application* application = engine::Application::getInstance())
            application->openURL(GetRestOfLine());
        // After the link is handed to the platform the application quits, and false is returned
        // even though the word was handled.
        QuitApplication();
        return false;
    } else {
        return false;
    }
    return true;
}

void ExecuteCommandBuffer()
{
    RunCommandBuffer(&ExecuteConsoleCommand);
}
