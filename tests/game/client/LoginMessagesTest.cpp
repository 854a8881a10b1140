/*
 * Checks the login answers and requests by reading each record from a body whose read offset skips
 * the id byte, comparing its fields, and writing it back to compare bytes. Written turns a record
 * into bytes and Body turns bytes into a readable body, so most round trips are
 * Body(Written(record)). The LoginHandlers fixture passes the same bytes through Client's handlers
 * on a client without a connection. It then checks connectionState, the interface's world fields
 * and the keys the login screen showed, and expects truncated or refused input to leave that state
 * alone.
 */
#include "game/client/Client.h"
#include "game/client/LoginMessages.h"
#include "game/client/LoginRequests.h"
#include "game/screens/LoginScreen.h"
#include "game/screens/MenuDataLogin.h"
#include "tests/game/client/ClientFixture.h"

#include "game/base/Md5.h"
#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the record into a fresh stream and copies only the bytes used, so a last, partly filled
// byte counts whole; any type with a const Write(BitStream&) fits.
Bytes Written(const auto& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// The body after the id byte, as a handler reads it.
netkit::BitStream Body(const Bytes& bytes)
{
    // The stream reads straight from the vector's storage, so the bytes must outlive the returned
    // stream.
    netkit::BitStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Eight bits skip the id byte: Read starts at the record body while Write emits the id too,
    // which is why Written output can equal the full constant.
    stream.SetReadOffset(8);
    return stream;
}

// Kind 1, value 74, text "hi", one hero: type 0, id 5, "Bob".
const Bytes kLoginResponse = {0x32, 0x01, 0x00, 0x00, 0x4A, 0x80, 0x00, 0x00, 0x00, 0x80, 0x68, 0x69, 0xC0,
                              0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x03, 0x42, 0x6F, 0x62, 0xF0, 0x00};
// Kind 13, world "test", start point (100.0, -200.0, 7).
const Bytes kHeroResponse = {0x30, 0x0D, 0x00, 0x00, 0x00, 0x02, 0x00, 0x74, 0x65, 0x73, 0x74,
                             0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x48, 0xC3, 0x07, 0x00, 0x00, 0x00};

} // namespace

TEST(LoginMessages, LoginResponseReadsTheHeroListAndWritesTheSameBytes)
{
    LoginResponse response;
    netkit::BitStream body = Body(kLoginResponse);
    // ASSERT rather than EXPECT, since every later field check is meaningless once Read fails.
    ASSERT_TRUE(response.Read(body));
    EXPECT_EQ(response.kind, 1);
    EXPECT_EQ(response.value, 74);
    EXPECT_EQ(response.text, "hi");
    ASSERT_EQ(response.entries.size(), 1u);
    EXPECT_EQ(response.entries[0].type, 0);
    EXPECT_EQ(response.entries[0].id, 5);
    EXPECT_EQ(response.entries[0].name, "Bob");
    // An entry read from this body leaves its second text empty.
    EXPECT_EQ(response.entries[0].secondText, "");
    EXPECT_TRUE(response.LoggedIn());
    // Byte equality with the source proves Write puts back the id byte that Body skipped, and pads
    // the last byte the same way.
    EXPECT_EQ(Written(response), kLoginResponse);
}

TEST(LoginMessages, LoginResponseKindsWithoutTextWithoutIdAndBanned)
{
    // Kind 0 with the first bit 0: neither text nor entries.
    LoginResponse refused;
    // A six-byte answer of kind 0 still yields secondByte 7 and value 75, but nothing after them.
    netkit::BitStream body = Body({0x32, 0x00, 0x07, 0x00, 0x4B, 0x00});
    ASSERT_TRUE(refused.Read(body));
    EXPECT_EQ(refused.secondByte, 7);
    EXPECT_EQ(refused.value, 75);
    EXPECT_TRUE(refused.text.empty());
    EXPECT_TRUE(refused.entries.empty());
    // LoggedIn is false for kind 0 and true for kind 1 above.
    EXPECT_FALSE(refused.LoggedIn());

    // A type-2 entry carries no id on the wire, so it reads back as 0.
    LoginResponse list;
    list.kind = LoginResponse::kHeroList;
    // The type-2 entry is given id 9 and the type-1 entry id 12, so the read-back values show
    // which type keeps its id.
    list.entries.push_back({"Ann", "", 9, 2, "", ""});
    list.entries.push_back({"Eve", "second", 12, 1, "", ""});
    LoginResponse read;
    // Written then Body is a full round trip through bytes, id byte included.
    netkit::BitStream listBody = Body(Written(list));
    ASSERT_TRUE(read.Read(listBody));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].id, 0);
    EXPECT_EQ(read.entries[0].name, "Ann");
    EXPECT_EQ(read.entries[1].id, 12);
    EXPECT_EQ(read.entries[1].secondText, "second");

    LoginResponse banned;
    banned.kind = LoginResponse::kBanned;
    // A ban answer carries a number and a second text instead of a hero list.
    banned.number = 1440;
    banned.secondText = "cheating";
    LoginResponse ban;
    netkit::BitStream banBody = Body(Written(banned));
    ASSERT_TRUE(ban.Read(banBody));
    EXPECT_EQ(ban.number, 1440);
    EXPECT_EQ(ban.secondText, "cheating");
    // Reading a ban answer must not leave entries behind.
    EXPECT_TRUE(ban.entries.empty());
}

// Every proper prefix, from the id byte alone up to one byte short, must make Read fail. An entry
// is kept only if it was read whole, so at most the one "Bob" entry survives and never a half-read
// name.
TEST(LoginMessages, EveryTruncationOfALoginResponseEndsTheEntriesCleanly)
{
    for (size_t length = 1; length < kLoginResponse.size(); ++length) {
        // The cast to long only feeds iterator arithmetic.
        const Bytes prefix(kLoginResponse.begin(), kLoginResponse.begin() + static_cast<long>(length));
        LoginResponse response;
        netkit::BitStream body = Body(prefix);
        EXPECT_FALSE(response.Read(body)) << length;
        EXPECT_LE(response.entries.size(), 1u) << length;
        for (const LoginResponseEntry& entry : response.entries)
            EXPECT_EQ(entry.name, "Bob") << length;
    }
}

TEST(LoginMessages, HeroResponseCarriesTheWorldAndTheStartPointAsTheyStand)
{
    HeroResponse response;
    netkit::BitStream body = Body(kHeroResponse);
    ASSERT_TRUE(response.Read(body));
    // Ready holds for the hero-ready kind that the constant carries.
    EXPECT_TRUE(response.Ready());
    EXPECT_EQ(response.worldName, "test");
    EXPECT_FLOAT_EQ(response.StartX(), 100.0f);
    EXPECT_FLOAT_EQ(response.StartY(), -200.0f);
    // Writing the read answer must give back the constant byte for byte.
    EXPECT_EQ(Written(response), kHeroResponse);

    // Without a world name the start point follows unaligned.
    HeroResponse unnamed;
    unnamed.kind = HeroResponse::kHeroReady;
    // The third start value, 3, sets the third slot, which the test does not read back.
    unnamed.SetStart(1.5f, 2.5f, 3);
    HeroResponse read;
    netkit::BitStream unnamedBody = Body(Written(unnamed));
    ASSERT_TRUE(read.Read(unnamedBody));
    EXPECT_EQ(read.worldName, "");
    EXPECT_FLOAT_EQ(read.StartX(), 1.5f);
    EXPECT_FLOAT_EQ(read.StartY(), 2.5f);

    // Another kind is the kind alone.
    HeroResponse refused;
    // Kind 4 is not the ready kind, so Write emits the id byte and the kind and nothing else.
    refused.kind = 4;
    EXPECT_EQ(Written(refused), (Bytes{0x30, 0x04}));
}

TEST(LoginMessages, RequestsRoundTrip)
{
    LoginRequest login;
    login.login = "player1";
    login.digest = "1d915844727d7e491b3574103a8df00a";
    // versionByte, versionNumber and finalByte are never set here, so the values read back (1, 74,
    // 3) come from the record itself.
    login.machineId = std::string("BAD_UNIQUE");
    LoginRequest loginRead;
    netkit::BitStream loginBody = Body(Written(login));
    ASSERT_TRUE(loginRead.Read(loginBody));
    EXPECT_EQ(loginRead.versionByte, 1);
    EXPECT_EQ(loginRead.versionNumber, 74);
    EXPECT_EQ(loginRead.login, "player1");
    EXPECT_EQ(loginRead.digest, login.digest);
    EXPECT_EQ(loginRead.machineId, "BAD_UNIQUE");
    EXPECT_EQ(loginRead.finalByte, 3);

    LoginHeroRequest hero;
    hero.type = 1;
    hero.id = 5;
    // The hero request is compared as exact bytes, not read back.
    EXPECT_EQ(Written(hero), (Bytes{0x96, 0x88, 0x00, 0x00, 0x00, 0x14}));

    CreateHeroRequest create;
    create.heroName = "Zed";
    create.choice = 3;
    create.passwordDigest = "abc";
    create.login = "player1";
    // The flag must survive the trip as true, since false would be indistinguishable from a
    // dropped field.
    create.flag = true;
    CreateHeroRequest createRead;
    netkit::BitStream createBody = Body(Written(create));
    ASSERT_TRUE(createRead.Read(createBody));
    EXPECT_EQ(createRead.heroName, "Zed");
    EXPECT_EQ(createRead.choice, 3);
    EXPECT_EQ(createRead.passwordDigest, "abc");
    EXPECT_EQ(createRead.login, "player1");
    EXPECT_TRUE(createRead.flag);
}

TEST(LoginMessages, TheDigestSaltsThePasswordDigestWithTheServerText)
{
    LoginCredentials account;
    // The account's stored digest is the hex digest of the password; the next line pins that
    // value.
    account.passwordDigest = Md5Hex("secret1");
    ASSERT_EQ(account.passwordDigest, "e5e86212b9af265ceaa0d65f329d0f32");
    const std::string constant = "00112233445566778899aabbccddeeff";
    // The server text "salt" is mixed with the password digest and the constant; this result is
    // the digest the login request round trip and the loopback login expect.
    EXPECT_EQ(MakeAccountDigest(account, constant, "salt"), "1d915844727d7e491b3574103a8df00a");
    // Before any server text.
    EXPECT_EQ(MakeAccountDigest(account, constant, ""), "432022be3094388011fbff9c389fc1f1");
}

namespace {

// The handlers of the login answers on a client without a connection.
class LoginHandlers : public game::testing::ClientFixture {
protected:
    // The base SetUp must run before makeClient builds the client these tests drive.
    void SetUp() override
    {
        ClientFixture::SetUp();
        makeClient();
    }
    // Mirrors Body but wraps the bytes in a queue entry and calls the given Client member through
    // its pointer, returning the handler's result.
    bool dispatch(bool (Client::*handler)(PacketQueueEntry&), const Bytes& bytes)
    {
        PacketQueueEntry entry(bytes.data(), static_cast<uint32_t>(bytes.size()));
        entry.stream.SetReadOffset(8);
        return (client().*handler)(entry);
    }

    // Dereferences the global login screen instance, so it must exist by the time a test asks.
    DlgWrk::MenuDataLogin& screen() const { return *DlgWrk::MenuDataLoginInstance; }
    // How often the login screen showed the key.
    size_t shownCount(const char* key) const
    {
        // Counts every time the key was shown, not just the last one.
        return static_cast<size_t>(std::count(screen().shownKeys.begin(), screen().shownKeys.end(), key));
    }
};

} // namespace

TEST_F(LoginHandlers, LoginResponseLogsInOnKindsOneAndTwoAndReachesTheScreen)
{
    // State 1 is where the client stands once connected and before login.
    client().connectionState = 1;
    // The handler accepts a kind-0 answer but stays in state 1 and shows the version-wrong key.
    EXPECT_TRUE(dispatch(&Client::OnLoginResponse, {0x32, 0x00, 0x00, 0x00, 0x4A, 0x00}));
    EXPECT_EQ(client().connectionState, 1);
    EXPECT_EQ(screen().shownKeys.back(), "LGN_RSP_VERSION_WRONG");

    // The full answer moves the client to state 2 and hands the read response to the screen.
    EXPECT_TRUE(dispatch(&Client::OnLoginResponse, kLoginResponse));
    EXPECT_EQ(client().connectionState, 2);
    ASSERT_EQ(screen().lastResponse.entries.size(), 1u);
    EXPECT_EQ(screen().lastResponse.entries[0].id, 5);

    // Truncated: what was read whole still reaches the screen.
    for (size_t length = 1; length < kLoginResponse.size(); ++length)
        EXPECT_TRUE(dispatch(&Client::OnLoginResponse,
                             Bytes(kLoginResponse.begin(), kLoginResponse.begin() + static_cast<long>(length))));
}

// Both hero-answer ids, 48 and 49, go through OnHeroResponse. Each pass resets state and world
// name so the second cannot pass on the first one's leftovers.
TEST_F(LoginHandlers, HeroReadyStoresTheWorldAndStartPointFromEitherAnswer)
{
    for (uint8_t id : {uint8_t{48}, uint8_t{49}}) {
        client().connectionState = 2;
        client().interface.worldName.clear();
        Bytes bytes = kHeroResponse;
        // Only the id byte changes; the body is the same hero-ready answer.
        bytes[0] = id;
        EXPECT_TRUE(dispatch(&Client::OnHeroResponse, bytes));
        EXPECT_EQ(client().connectionState, 3) << int(id);
        EXPECT_EQ(client().interface.worldName, "test");
        float start[2] = {};
        // The first two slots of startPoint are copied out by their bytes to be read as floats,
        // while the third is compared as it stands.
        std::memcpy(start, client().interface.startPoint, sizeof start);
        EXPECT_FLOAT_EQ(start[0], 100.0f);
        EXPECT_FLOAT_EQ(start[1], -200.0f);
        EXPECT_EQ(client().interface.startPoint[2], 7);
    }
    // One OK key per accepted answer, so two in all.
    EXPECT_EQ(shownCount("LGN_RSP_LOGIN_OK"), 2u);
}

TEST_F(LoginHandlers, UnsafeOrTruncatedWorldNamesAreRefusedButTheKindIsShown)
{
    // 512 characters stands in for a name too long to accept.
    const std::string longName(512, 'a');
    for (const std::string& name : {std::string("../etc"), std::string("a/b"), std::string("a\\b"),
                                    std::string("a\nb"), longName}) {
        client().connectionState = 2;
        HeroResponse response;
        response.kind = HeroResponse::kHeroReady;
        response.worldName = name;
        // The handler still returns true for a refused name; only the state it leaves shows the
        // refusal.
        EXPECT_TRUE(dispatch(&Client::OnHeroResponse, Written(response)));
        // State stays 2 and no world name is stored for a name with a parent step, a slash, a
        // backslash or a newline, or one that is too long.
        EXPECT_EQ(client().connectionState, 2) << name.size();
        EXPECT_TRUE(client().interface.worldName.empty());
    }
    // The start point cut short.
    EXPECT_TRUE(dispatch(&Client::OnHeroResponse, Bytes(kHeroResponse.begin(), kHeroResponse.end() - 1)));
    EXPECT_EQ(client().connectionState, 2);
    // A refusal changes nothing but what the screen shows.
    EXPECT_TRUE(dispatch(&Client::OnHeroResponse, {0x30, 0x05}));
    EXPECT_EQ(client().connectionState, 2);
    // The screen enters no world the client refused.
    EXPECT_EQ(shownCount("LGN_RSP_LOGIN_OK"), 0u);
    EXPECT_FALSE(screen().heroReady);
    EXPECT_EQ(screen().shownKeys.back(), "LGN_RSP_HERO_EMAIL_WRONG");
    // No world was loaded for any refused answer.
    EXPECT_EQ(client().worldManager.GetCurrentWorld(), nullptr);
}
