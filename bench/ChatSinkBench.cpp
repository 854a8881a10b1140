// 1,000 chat lines through the interface's chat sink into the open in-game
// panel "Game" and the open chat history viewer "HistoryChat" (showing the
// lines' channel), in turns with appending the same, already formatted lines
// to one text item of the chat display's size that keeps only what fits.
// Each line of the sink is formatted, stored in the chat history and the
// chat store, appended to the panel's chat display (rebuilt from the store
// when it overflows) and to the viewer's list. Prints min / median / max of
// the ratio (target: at most 3). Run under Xvfb with LP_NUM_THREADS=2.

#include "game/client/Client.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataHistoryChatMain.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SampleClient.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLines = 1000;
constexpr uint8_t kChannel = 2;

struct Bench {
    SceneWindow window;
    std::unique_ptr<Client> client;
    // The baseline's text, made like the chat display.
    DialogText* plain = nullptr;
    std::vector<ChatMessage> messages;
    std::vector<std::string> lines;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

bool Open(Bench& b)
{
    b.client = MakeSampleClient("korvant-bench-chat", kWidth, kHeight, b.error);
    if (!b.client)
        return false;
    Client& client = *b.client;
    Interface& view = client.interface;
    view.Reset();
    view.viewMode = Interface::kViewWorld;
    if (!client.dialogManager.OpenDialog("Game") || !client.dialogManager.OpenDialog("HistoryChat")) {
        b.error = "the panel or the history viewer does not open";
        return false;
    }
    const DlgWrk::MenuDataGameMain* panel = DlgWrk::MenuDataGameMainInstance;
    const DlgWrk::MenuDataHistoryChatMain* viewer = DlgWrk::MenuDataHistoryChatMainInstance;
    if (!panel || !panel->chatDisplay || !viewer || !viewer->messageList || viewer->shownChannel != kChannel) {
        b.error = "the chat display or the viewer's list is missing";
        return false;
    }

    for (int i = 0; i < kLines; ++i) {
        ChatMessage message(ChatMessage::kLine, kChannel, 0);
        message.text = "a line of the chat, number " + std::to_string(i + 1) + ", with a few more words";
        std::string line;
        client.renderSettings.FormatChatMessage(message, line);
        b.messages.push_back(std::move(message));
        b.lines.push_back(std::move(line));
    }

    const DialogText& display = *panel->chatDisplay->AsText();
    b.plain = new DialogText(client.dialogManager);
    b.plain->x = display.x;
    b.plain->y = display.y;
    b.plain->w = display.w;
    b.plain->h = display.h;
    b.plain->innerBorderH = display.innerBorderH;
    b.plain->wordWrap = display.wordWrap;
    b.plain->align = display.align;
    b.plain->vAlign = display.vAlign;
    b.plain->SetFont(display.fontIndex, display.size);
    return true;
}

// Each round starts from an empty channel: the viewer's list and the
// history hold only the round's lines.
void ResetSink(Bench& b)
{
    Client& client = *b.client;
    client.interface.chatHistory.ClearChannel(kChannel);
    const DlgWrk::MenuDataHistoryChatMain* viewer = DlgWrk::MenuDataHistoryChatMainInstance;
    if (DialogItem* button = viewer->channels[kChannel])
        button->CallHook(DialogButton::kHookClicked, 0);
}

SideTime Sink()
{
    Bench& b = bench();
    ResetSink(b);
    Interface& view = b.client->interface;
    return timeCall([&] {
        for (const ChatMessage& message : b.messages)
            view.AddChatMessage(message);
    });
}

SideTime Plain()
{
    Bench& b = bench();
    DialogText& text = *b.plain;
    text.ClearText();
    return timeCall([&] {
        for (const std::string& line : b.lines) {
            if (text.GetCharCount(true) > 0)
                text.AppendNewLine();
            text.AppendReadyText(line);
            text.Relayout();
            text.DropLinesToFit();
        }
    });
}

void BM_ChatSink(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    runPairs(state, Sink, Plain);
    const auto* list = static_cast<const DialogList*>(DlgWrk::MenuDataHistoryChatMainInstance->messageList);
    state.counters["rows"] = list->GetRowCount();
}
BENCHMARK(BM_ChatSink)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    if (b.window.open("bench_chat_sink", kWidth, kHeight, &b.error))
        Open(b);
    if (!b.error.empty())
        std::fprintf(stderr, "bench_chat_sink: %s\n", b.error.c_str());
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("1,000 chat lines", "BM_ChatSink", "sink into HUD and viewer / one text", "sink",
                            "text");
        delete b.plain;
        b.plain = nullptr;
        if (b.client) {
            b.client->dialogManager.DestroyAll();
            GlobalClient = nullptr;
            b.client.reset();
        }
        if (b.window.director) {
            b.window.director->end();
            b.window.director->mainLoop();
        }
    });
}
