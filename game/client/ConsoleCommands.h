#pragma once

// Runs the command in the argument table (CommandBuffer.h) by its first
// argument: "destroy_game", "delete_all_menu", "delete_menu", "command_game",
// "command_chat", "quit", "create_menu", "cd_menu", "chat_cmd", "addmark"
// and "open_url". True for those words but "open_url", false for it and for
// any other word, which does nothing.
bool ExecuteConsoleCommand();

// Runs every command of the buffer as a console command (RunCommandBuffer).
void ExecuteCommandBuffer();
