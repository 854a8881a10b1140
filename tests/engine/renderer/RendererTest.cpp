/*
 * Checks a Renderer made without a GL view: rendering runs no queued custom command and makes no
 * counted GL call. It also checks that a new renderer starts with one queue, an opaque black clear
 * colour, and draw statistics that add up and reset.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

TEST(Renderer, RenderBeforeTheGLViewDrawsNothingAndDropsTheCommands)
{
    auto renderer = std::make_unique<Renderer>();
    int calls = 0;
    CustomCommand command;
    command.func = [&calls] { ++calls; };

    // Counts are reset first, so the total below sees only what the two render calls did.
    glcall::resetCallCounts();
    renderer->addCommand(&command);
    renderer->render();
    renderer->render();
    EXPECT_EQ(calls, 0);

    uint64_t total = 0;
    // Count_ ends the enumeration, so the loop sums the count of every tracked GL function.
    for (size_t i = 0; i < static_cast<size_t>(glcall::Fn::Count_); ++i)
        total += glcall::callCount(static_cast<glcall::Fn>(i));
    EXPECT_EQ(total, 0u);
}

TEST(Renderer, StartsWithTheMainQueueAndBlackClearColour)
{
    auto renderer = std::make_unique<Renderer>();
    // The main queue already exists, so the first queue created gets index 1.
    EXPECT_EQ(renderer->createRenderQueue(), 1);
    EXPECT_EQ(renderer->getClearColor(), Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    renderer->addDrawnBatches(2);
    renderer->addDrawnVertices(12);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    renderer->clearDrawStats();
    EXPECT_EQ(renderer->getDrawnVertices(), 0);
}
