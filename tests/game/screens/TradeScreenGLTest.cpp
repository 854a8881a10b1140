// The money offers need the engine's text field, which exists only with a
// window: they run in game in the engine's window.

#include "tests/game/screens/TradeScreenFixture.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

using namespace trade_testing;

namespace {

class TradeScreenGL : public TradeScreen {
protected:
    void SetUp() override
    {
        window = std::make_unique<engine::testing::DirectorGLFixture>(DialogManager::kUiWidth, DialogManager::kUiHeight);
        KORVANT_REQUIRE_GL_CONTEXT(*window);
        TradeScreen::SetUp();
    }
    void TearDown() override
    {
        TradeScreen::TearDown();
        window.reset();
    }

    std::unique_ptr<engine::testing::DirectorGLFixture> window;
};

TEST_F(TradeScreenGL, MoneyOffersSendOnlyAmountsThatFit)
{
    ScriptTrade();
    ASSERT_TRUE(EnterGame());
    Attach(kOwnBox, kPartnerBox);
    ASSERT_TRUE(dialogs().IsOpen("Trade"));

    TypeOffer("OfferMoney", 16, "123abc");
    Click(Local("OfferMoney", 10));
    ExpectOffer(0, 123, false);
    EXPECT_FALSE(dialogs().IsOpen("OfferMoney"));

    // Too large for the server's amount, or too long: nothing, the box stays.
    const size_t offers = Count(kMsgMoneyTrade);
    for (const char* text : {"99999999999", "2147483648", "000000000001", "-5"}) {
        TypeOffer("OfferMoney", 16, text);
        Click(Local("OfferMoney", 10));
        EXPECT_TRUE(dialogs().IsOpen("OfferMoney")) << text;
    }
    // Escape closes the box through its cancel button, sending nothing.
    Key(static_cast<int32_t>(KeyCode::KEY_ESCAPE));
    EXPECT_FALSE(dialogs().IsOpen("OfferMoney"));
    ASSERT_TRUE(Fence());
    EXPECT_EQ(Count(kMsgMoneyTrade), offers);

    // Enter offers the largest amount there is; a text without digits is 0.
    TypeOffer("OfferMoney1", 29, "2147483647");
    Key(static_cast<int32_t>(KeyCode::KEY_ENTER));
    ExpectOffer(offers, 2147483647u, true);
    EXPECT_FALSE(dialogs().IsOpen("OfferMoney1"));
    TypeOffer("OfferMoney1", 29, "lots");
    Click(Local("OfferMoney1", 10));
    ExpectOffer(offers + 1, 0, true);
}

} // namespace
