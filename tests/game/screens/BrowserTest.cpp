/*
 * Drives Browser against a loopback HTTP server, and in one test a TLS proxy in front of it, by
 * pumping the engine scheduler until the browser leaves kLoading. The tests cover several
 * behaviours. Only one load runs at a time. After a load, Open is refused until the owner copies
 * state into seenState. The history has ten slots with a current index, and a failed load keeps
 * its error text but stores no body. Answers are dropped after Cancel or destruction, and TLS
 * verification follows the HttpVerifyTls setting.
 */
#include "game/screens/Browser.h"

#include "game/app/UserDefaultData.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsTestProxy.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using engine::testing::HttpTestServer;
using engine::testing::TempDir;
using engine::testing::TlsTestProxy;
using engine::testing::waitFor;

namespace {

// A browser against the loopback server, with the game's settings store in
// a folder of its own.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok());
        // Set before InstallUserDefaultData, so the settings store it installs lives under this
        // test's folder.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        InstallUserDefaultData();
        scheduler = engine::Director::getInstance()->getScheduler();
    }

    // Each test then starts from a new HttpClient instance.
    void TearDown() override { HttpClient::destroyInstance(); }

    void pump()
    {
        // One update of about a frame runs the scheduled callbacks through which responses reach
        // the browser. The short sleep leaves time for the network side between updates.
        scheduler->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool waitWhileLoading(Browser& browser)
    {
        // False if waitFor gives up before the state changes.
        return waitFor([&] { return browser.state != Browser::kLoading; }, [&] { pump(); });
    }

    // Every response sent before this one has been delivered when it is.
    bool drainResponses()
    {
        bool delivered = false;
        auto* marker = new HttpRequest;
        // A request of type UNKNOWN serves only as a marker behind the real requests in the
        // client's queue.
        marker->setRequestType(HttpRequest::Type::UNKNOWN);
        marker->setResponseCallback([&delivered](HttpClient*, HttpResponse*) { delivered = true; });
        HttpClient::getInstance()->send(marker);
        // Drops the test's own reference after handing the request to the client.
        marker->release();
        return waitFor([&] { return delivered; }, [&] { pump(); });
    }

    HttpTestServer server;
    TempDir dir;
    engine::Scheduler* scheduler = nullptr;
};

} // namespace

TEST_F(BrowserTest, ASecondOpenWhileLoadingIsIgnored)
{
    server.setFile("/begin.xml", "<page/>");
    Browser browser;
    engine::testing::LogCapture log;
    browser.Open(server.url("/begin.xml"));
    EXPECT_EQ(browser.state, Browser::kLoading);
    // The browser is still kLoading here, so this call must not start a second request; the GET
    // count checks that.
    browser.Open(server.url("/begin.xml"));
    ASSERT_TRUE(waitWhileLoading(browser));
    // Draining first lets any second response arrive before the count is taken.
    ASSERT_TRUE(drainResponses());

    EXPECT_EQ(server.countRequests("GET"), 1u);
    EXPECT_EQ(browser.state, Browser::kLoaded);
    EXPECT_EQ(browser.pageIndex, 0);
    EXPECT_EQ(browser.pages[0], "<page/>");
    EXPECT_TRUE(browser.errorText.empty());
    bool logged = false;
    for (const std::string& line : log.lines())
        logged = logged || line.find("Browser response code: 200") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(BrowserTest, AfterALoadTheNextOpenWaitsUntilTheOwnerHasSeenTheChange)
{
    server.setFile("/a", "A");
    server.setFile("/b", "B");
    Browser browser;
    browser.Open(server.url("/a"));
    ASSERT_TRUE(waitWhileLoading(browser));

    // state is kLoaded but seenState has not caught up, so this Open is refused: the state stays
    // kLoaded and no request for /b reaches the server.
    browser.Open(server.url("/b"));
    EXPECT_EQ(browser.state, Browser::kLoaded);
    ASSERT_TRUE(drainResponses());
    EXPECT_EQ(server.countRequests("GET", "/b"), 0u);

    // Marks the change as seen, which allows the next Open.
    browser.seenState = browser.state;
    browser.Open(server.url("/b"));
    EXPECT_EQ(browser.state, Browser::kLoading);
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.pageIndex, 1);
    EXPECT_EQ(browser.pages[1], "B");
}

TEST_F(BrowserTest, TheHistoryKeepsTenPagesAndLoadingAfterGoingBackDropsTheLaterOnes)
{
    Browser browser;
    // Eleven loads into ten slots. Loads 1 to 10 fill slots 0 to 9, and load 11 overwrites slot 9
    // while the index stays 9. So slot 8 holds "body 9" and slot 9 holds "body 11".
    for (int i = 1; i <= 11; ++i) {
        const std::string path = "/p" + std::to_string(i);
        server.setFile(path, "body " + std::to_string(i));
        browser.Open(server.url(path));
        ASSERT_TRUE(waitWhileLoading(browser)) << i;
        ASSERT_EQ(browser.state, Browser::kLoaded) << i << ": " << browser.errorText;
        browser.seenState = browser.state;
    }
    EXPECT_EQ(browser.pageIndex, 9);
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(browser.pages[slot], "body " + std::to_string(slot + 1)) << slot;
    EXPECT_EQ(browser.pages[9], "body 11");

    // The owner goes back three pages, then follows a link.
    browser.pageIndex = 6;
    server.setFile("/branch", "branch");
    browser.Open(server.url("/branch"));
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.pageIndex, 7);
    EXPECT_EQ(browser.pages[6], "body 7");
    EXPECT_EQ(browser.pages[7], "branch");
    EXPECT_EQ(browser.pages[8], "");
    EXPECT_EQ(browser.pages[9], "");
}

TEST_F(BrowserTest, AFailedAnswerKeepsLibcurlsTextAndStoresNoBody)
{
    server.setFile("/a", "A");
    Browser browser;
    browser.Open(server.url("/a"));
    ASSERT_TRUE(waitWhileLoading(browser));
    browser.seenState = browser.state;

    // The server answers 404. The state turns kFailed, the error text carries the code, and the
    // index and slot 0 stay as they were.
    browser.Open(server.url("/missing.xml"));
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.state, Browser::kFailed);
    EXPECT_NE(browser.errorText.find("404"), std::string::npos) << browser.errorText;
    EXPECT_EQ(browser.pageIndex, 0);
    EXPECT_EQ(browser.pages[0], "A");
    EXPECT_EQ(browser.pages[1], "");

    // The next open clears the error text.
    browser.seenState = browser.state;
    browser.Open(server.url("/a"));
    EXPECT_TRUE(browser.errorText.empty());
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.state, Browser::kLoaded);
}

TEST_F(BrowserTest, TheResponseOfACancelledOrDestroyedBrowserIsDropped)
{
    server.setFile("/slow", "slow");
    // While holding, the server keeps requests unanswered, so both browsers are still loading when
    // they are cancelled or destroyed.
    server.setHold(true);
    Browser cancelled;
    cancelled.Open(server.url("/slow"));
    auto destroyed = std::make_unique<Browser>();
    destroyed->Open(server.url("/slow"));
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }, [] { std::this_thread::yield(); }));
    cancelled.Cancel();
    destroyed.reset();
    server.setHold(false);
    ASSERT_TRUE(drainResponses());

    // Both requests reached the server, so the answers were dropped on the client's side. The
    // cancelled browser keeps its first state, with index -1 and no page.
    EXPECT_EQ(server.countRequests("GET", "/slow"), 2u);
    EXPECT_EQ(cancelled.state, Browser::kLoading);
    EXPECT_EQ(cancelled.pageIndex, -1);
    EXPECT_EQ(cancelled.pages[0], "");
}

TEST_F(BrowserTest, ASelfSignedPeerFailsUnlessTheUserTurnedVerificationOff)
{
    std::string cert;
    std::string key;
    ASSERT_TRUE(TlsTestProxy::makeCertificate(dir.path(), &cert, &key));
    // The proxy serves the same files over TLS with a freshly made self-signed certificate.
    TlsTestProxy tls(server.port(), cert, key);
    ASSERT_TRUE(tls.ok());
    server.setFile("/begin.xml", "help");

    Browser browser;
    browser.Open(tls.url("/begin.xml"));
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.state, Browser::kFailed);
    EXPECT_FALSE(browser.errorText.empty());
    // Verification is on by default, which is why the first load fails.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("HttpVerifyTls", false));

    // The next Open uses the changed setting from the store.
    engine::UserDefault::getInstance()->setBoolForKey("HttpVerifyTls", false);
    browser.seenState = browser.state;
    browser.Open(tls.url("/begin.xml"));
    ASSERT_TRUE(waitWhileLoading(browser));
    EXPECT_EQ(browser.state, Browser::kLoaded) << browser.errorText;
    EXPECT_EQ(browser.pages[0], "help");
}
