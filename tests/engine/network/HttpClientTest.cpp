/*
 * Tests the HttpClient singleton against a local test server. Each test sends requests and pumps
 * the Director's scheduler until enough responses have reached their callbacks. answerOf copies
 * each response into an Answer on the spot, so the checks can run later. TearDown destroys the
 * singleton, so every test starts with a fresh client and default settings. The cases cover order
 * and thread of delivery, both callback forms, failure codes and texts, request methods, shutdown
 * with transfers pending, and TLS peer verification.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsTestProxy.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::network;
using engine::testing::HttpTestServer;
using engine::testing::TempDir;
using engine::testing::TlsTestProxy;
using engine::testing::waitFor;

namespace {

// Holds copies rather than pointers, so answers stay usable after the callback returns.
struct Answer {
    std::string tag;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
    bool onMainThread = false;
};

Answer answerOf(HttpResponse* response, std::thread::id mainThread)
{
    Answer answer;
    answer.tag = response->getHttpRequest()->getTag();
    answer.succeed = response->isSucceed();
    answer.code = response->getResponseCode();
    const std::vector<char>* body = response->getResponseData();
    answer.body.assign(body->begin(), body->end());
    const std::vector<char>* header = response->getResponseHeader();
    answer.header.assign(header->begin(), header->end());
    answer.error = response->getErrorBuffer();
    // Compared with the thread id taken when the fixture or receiver was built, which is the
    // test's own thread.
    answer.onMainThread = std::this_thread::get_id() == mainThread;
    return answer;
}

// A target for the selector form of the callback.
class Receiver : public Ref {
public:
    // Called through the target-and-member form of setResponseCallback, and records the answer the
    // same way the fixture's lambda does.
    void onResponse(HttpClient*, HttpResponse* response) { answers.push_back(answerOf(response, mainThread)); }

    std::vector<Answer> answers;
    std::thread::id mainThread = std::this_thread::get_id();
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler = Director::getInstance()->getScheduler();
        ASSERT_TRUE(server.ok());
    }

    // Destroying the singleton after each test drops queued work and client settings such as the
    // CA file or verifyPeer, which the TLS test changes.
    void TearDown() override { HttpClient::destroyInstance(); }

    void pump()
    {
        scheduler->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool waitForAnswers(size_t count)
    {
        return waitFor([&] { return answers.size() >= count; }, [&] { pump(); });
    }

    // Sends a request whose answer lands in answers; the request goes with
    // its response.
    void send(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET, const std::string& tag = {})
    {
        // Built with new and released after send, so the test's reference is gone. The request
        // lives on only through the client, which answerOf relies on when it reads the tag.
        auto* request = new HttpRequest;
        request->setRequestType(type);
        request->setUrl(url);
        // Without an explicit tag, the URL serves as one.
        request->setTag(tag.empty() ? url : tag);
        request->setResponseCallback(
            [this](HttpClient*, HttpResponse* response) { answers.push_back(answerOf(response, mainThread)); });
        HttpClient::getInstance()->send(request);
        request->release();
    }

    Scheduler* scheduler = nullptr;
    HttpTestServer server;
    std::vector<Answer> answers;
    const std::thread::id mainThread = std::this_thread::get_id();
};

} // namespace

TEST_F(HttpClientTest, AnswersRequestsInTheOrderSentOnTheMainThread)
{
    for (int i = 0; i < 4; ++i)
        server.setFile("/page" + std::to_string(i), "body " + std::to_string(i));
    // Tags 0 to 3 name the pages, so the order of answers can be checked against the order sent.
    for (int i = 0; i < 4; ++i)
        send(server.url("/page" + std::to_string(i)), HttpRequest::Type::GET, std::to_string(i));
    ASSERT_TRUE(waitForAnswers(4));

    ASSERT_EQ(answers.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Answer& answer = answers[static_cast<size_t>(i)];
        EXPECT_EQ(answer.tag, std::to_string(i));
        EXPECT_TRUE(answer.succeed) << answer.error;
        EXPECT_EQ(answer.code, 200);
        EXPECT_EQ(answer.body, "body " + std::to_string(i));
        // The raw header text begins with the status line.
        EXPECT_EQ(answer.header.rfind("HTTP/1.1 200", 0), 0u) << answer.header;
        EXPECT_TRUE(answer.error.empty());
        EXPECT_TRUE(answer.onMainThread);
    }
    // One after another: never two at once.
    EXPECT_EQ(server.maxConcurrentRequests(), 1);
}

TEST_F(HttpClientTest, SelectorOfATargetReceivesTheResponseWhenNoFunctionIsSet)
{
    server.setFile("/a", "A");
    auto* receiver = new Receiver;
    auto* request = new HttpRequest;
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(server.url("/a"));
    // Only the target-and-selector form is set here, so delivery must go through
    // Receiver::onResponse.
    request->setResponseCallback(receiver, &Receiver::onResponse);
    HttpClient::getInstance()->send(request);
    request->release();

    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }, [&] { pump(); }));
    EXPECT_EQ(receiver->answers[0].body, "A");
    EXPECT_TRUE(receiver->answers[0].onMainThread);
    // Drops the reference the test took with new.
    receiver->release();
}

TEST_F(HttpClientTest, FailuresCarryTheirCodeAndLibcurlsTextButNoBody)
{
    HttpTestServer::Behaviour serverError;
    serverError.status = 500;
    server.setBehaviour("/broken", serverError);
    HttpTestServer::Behaviour moved;
    moved.redirectTo = "/target";
    server.setBehaviour("/moved", moved);
    server.setFile("/target", "after the redirect");

    send(server.url("/missing"));
    send(server.url("/broken"));
    // Only web addresses are fetched.
    send("file:///etc/hostname");
    // Nobody listens on port 1.
    send("http://127.0.0.1:1/");
    send(server.url("/moved"));
    ASSERT_TRUE(waitForAnswers(5));

    struct Expected {
        long code;
        const char* inError;
    };
    // The file URL and the closed port produce no status code. The empty search text always
    // matches, so for them only a non-empty error is required.
    const Expected expected[] = {{404, "404"}, {500, "500"}, {0, ""}, {0, ""}};
    for (size_t i = 0; i < 4; ++i) {
        const Answer& answer = answers[i];
        EXPECT_FALSE(answer.succeed) << answer.tag;
        EXPECT_EQ(answer.code, expected[i].code) << answer.tag;
        EXPECT_FALSE(answer.error.empty()) << answer.tag;
        EXPECT_NE(answer.error.find(expected[i].inError), std::string::npos) << answer.tag << ": " << answer.error;
        EXPECT_TRUE(answer.body.empty()) << answer.tag;
    }
    // A GET follows redirects; the error text of earlier failures does not
    // stay behind.
    EXPECT_TRUE(answers[4].succeed) << answers[4].error;
    EXPECT_EQ(answers[4].code, 200);
    EXPECT_EQ(answers[4].body, "after the redirect");
    EXPECT_TRUE(answers[4].error.empty()) << answers[4].error;
}

TEST_F(HttpClientTest, EachTypeUsesItsMethodAndAnUnsetTypeSucceedsUnperformedWithCodeMinusOne)
{
    server.setFile("/r", "r");
    send(server.url("/r"), HttpRequest::Type::POST, "post");
    send(server.url("/r"), HttpRequest::Type::PUT, "put");
    send(server.url("/r"), HttpRequest::Type::DELETE, "delete");
    // UNKNOWN is never sent: the server counts only three requests, and its answer still comes
    // fourth, in the order sent.
    send(server.url("/r"), HttpRequest::Type::UNKNOWN, "unset");
    ASSERT_TRUE(waitForAnswers(4));

    // The test server answers only GET and HEAD; what counts is the method
    // that reached it.
    EXPECT_EQ(server.countRequests("POST", "/r"), 1u);
    EXPECT_EQ(server.countRequests("PUT", "/r"), 1u);
    EXPECT_EQ(server.countRequests("DELETE", "/r"), 1u);
    EXPECT_EQ(server.requests().size(), 3u);

    const Answer& unset = answers[3];
    EXPECT_EQ(unset.tag, "unset");
    EXPECT_TRUE(unset.succeed);
    EXPECT_EQ(unset.code, -1);
    EXPECT_TRUE(unset.body.empty());
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsTheTransferInFlightAndDropsTheQueue)
{
    server.setFile("/slow", "slow");
    server.setHold(true);
    send(server.url("/slow"));
    send(server.url("/slow"));
    // Waits by yielding instead of pumping, so no callback can run before the client is destroyed.
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }, [] { std::this_thread::yield(); }));

    // The first request is held in flight and the second is still queued. Destroying the client
    // aborts one and drops the other, so neither is answered and the second never reaches the
    // server.
    HttpClient::destroyInstance();
    for (int i = 0; i < 3; ++i)
        pump();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(server.countRequests("GET", "/slow"), 1u);
    server.setHold(false);

    // A new client works as the first did.
    send(server.url("/slow"));
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_TRUE(answers[0].succeed) << answers[0].error;
}

TEST_F(HttpClientTest, TlsPeersAreVerifiedAgainstTheSystemStoreOrTheCaFileUnlessTurnedOff)
{
    TempDir dir;
    std::string cert;
    std::string key;
    // Makes a self-signed certificate and key in dir. The proxy serves TLS with them and passes
    // requests on to the server's port.
    ASSERT_TRUE(TlsTestProxy::makeCertificate(dir.path(), &cert, &key));
    TlsTestProxy tls(server.port(), cert, key);
    ASSERT_TRUE(tls.ok());
    server.setFile("/secure", "secret page");
    HttpClient* client = HttpClient::getInstance();
    // A fresh client verifies peers by default and has no CA file of its own.
    EXPECT_TRUE(client->getVerifyPeer());
    EXPECT_EQ(client->getSSLVerification(), "");

    send(tls.url("/secure"), HttpRequest::Type::GET, "self-signed");
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_FALSE(answers[0].succeed);
    EXPECT_NE(answers[0].error.find("certificate"), std::string::npos) << answers[0].error;
    EXPECT_TRUE(answers[0].body.empty());
    // The certificate is rejected before any request is passed on, so the server behind the proxy
    // counts none.
    EXPECT_EQ(server.countRequests("GET", "/secure"), 0u);

    // Naming the self-signed certificate as the CA file lets the same request succeed.
    client->setSSLVerification(cert);
    send(tls.url("/secure"), HttpRequest::Type::GET, "own CA");
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_TRUE(answers[1].succeed) << answers[1].error;
    EXPECT_EQ(answers[1].body, "secret page");

    // With the CA file cleared and peer checks off, the page is fetched without verification.
    client->setSSLVerification("");
    client->setVerifyPeer(false);
    send(tls.url("/secure"), HttpRequest::Type::GET, "unverified");
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_TRUE(answers[2].succeed) << answers[2].error;
    EXPECT_EQ(answers[2].body, "secret page");
}
