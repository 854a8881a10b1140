/*
 * Turns a server system chat message into a localised chat line and posts it. The first switch
 * builds the text: a few codes format their own arguments, and the rest take a key from kKeys or,
 * for the codes in kByA, from that row by A. A second switch then flashes screens, opens or clears
 * invitation queries, or marks party flags. Codes listed in FormatsWithS finally have S
 * substituted into the text. The line is added to the interface chat and logged, and the function
 * returns true on every path.
 */
#include "game/client/SystemMessageTexts.h"

#include "game/base/FormatChecked.h"
#include "game/base/LogWriter.h"
#include "game/client/TrayNotification.h"
#include "game/client/Client.h"
#include "game/base/ClientLog.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Hero.h"
#include "game/model/PrototypesManager.h"
#include "game/client/ClientScreens.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Codes 0 to 127; null where the code has no plain key.
constexpr std::array<const char*, 128> kKeys = {
    nullptr,
    "chat_no_money",
    "chat_not_enough_jets",
    "chat_robot_buy_need_money",
    "chat_robot_store_need_space",
    "chat_robot_buy_low_level",
    "chat_shot_near",
    "chat_shot_far",
    "chat_shot_havnt_energy",
    "chat_shot_havnt_bullets",
    "chat_shot_missed",
    "chat_shot_from_safe_zone",
    "chat_shot_to_safe_zone",
    nullptr, // 13: by the message
    nullptr, // 14: by the message
    "chat_teleport_from_no_teleport_zone",
    "chat_teleport_need_energy",
    "chat_teleport_interrupted",
    "chat_extract_empty",
    "chat_extract_need_energy",
    "chat_extract_interrupted",
    "chat_extract_resources",
    "chat_new_quest",
    "chat_quest_complete",
    "chat_quest_cancel_reject",
    "chat_item_level_low",
    "chat_item_wrong_case",
    "chat_he_offline",
    "chat_wrong_nick",
    nullptr, // 29: by A
    nullptr, // 30: by A
    "chat_party_he_not_join",
    "chat_party_you_not_join",
    nullptr, // 33: by A
    nullptr, // 34: by A
    "chat_party_cant_invite_wait_you_confirm",
    "chat_party_cant_invite_wait_he_response",
    nullptr, // 37: by A
    "chat_party_cant_invite_he_wait_confirm",
    nullptr, // 39: by A
    "chat_party_cant_invite_yourself",
    nullptr, // 41: by A
    "chat_party_join",
    "chat_party_joined",
    "chat_party_cant_leave_wait_confirm",
    "chat_party_cant_leave_you_not_in",
    "chat_party_he_leave",
    "chat_party_you_leave",
    "chat_party_destroy",
    "chat_party_created",
    "chat_party_change_leader",
    "chat_party_cant_expel_not_in",
    "chat_party_cant_expel_not_leader",
    "chat_party_cant_expel_he_not_in",
    "chat_party_expel",
    "chat_party_list",
    "chat_party_you_no_consist",
    "chat_party_have_max_size",
    nullptr, // 58
    "chat_enter_loc_reject_pirates",
    "chat_enter_loc_reject_pirates_by_pirates",
    "chat_enter_loc_reject_rangers",
    "chat_enter_loc_reject_rangers_by_rangers",
    "chat_tel_reject_pirates",
    "chat_tel_reject_pirates_by_pirates",
    "chat_tel_reject_rangers",
    "chat_tel_reject_rangers_by_rangers",
    "chat_broken_weapon",
    "chat_broke_weapon",
    "chat_broke_accum",
    "chat_broke_generator",
    "chat_broke_repair",
    "chat_broke_shield",
    "chat_broke_armour",
    "chat_broke_computer",
    "chat_broke_extractor",
    "chat_broke_hold",
    "chat_broke_engine",
    "chat_destr_weapon",
    "chat_destr_accum",
    "chat_destr_generator",
    "chat_destr_repair",
    "chat_destr_shield",
    "chat_destr_armour",
    "chat_destr_computer",
    "chat_destr_extractor",
    "chat_destr_hold",
    "chat_destr_engine",
    "chat_destr_bullets",
    "chat_lose_item",
    "chat_trade_cant_invite_already_in",
    "chat_trade_freeze",
    "chat_trade_nonreachable",
    "chat_research_item_modifier_true",
    "chat_research_item_modifier_false",
    "chat_research_item_modifier_break",
    "chat_research_item_modifier_max_level",
    "chat_ban",
    "chat_clan_joined",
    "chat_clan_create",
    "chat_clan_you_not_in",
    "chat_clan_you_leave",
    "chat_clan_cant_expel_you_not_leader",
    "chat_clan_expel",
    "chat_clan_destroy",
    "chat_clan_leader_change",
    "chat_clan_wrong_lvl",
    nullptr, // 107
    "chat_clan_name_already_used",
    nullptr, // 109: by A
    "chat_set_object_need_energy",
    "chat_ban_on",
    "chat_ban_off",
    "chat_research_robot_modifier_true",
    "chat_research_robot_modifier_false",
    "chat_research_robot_modifier_break",
    nullptr, // 116
    nullptr, // 117
    nullptr, // 118: by A
    "chat_clan_wrong_invite_time",
    "chat_teleport_open_from",
    "chat_teleport_open",
    "chat_teleport_close_on",
    "chat_change_weapon_ok",
    "chat_player_other_nation",
    "chat_nation_only",
    "chat_item_skill_level_low",
    "chat_buy_premium",
};

// One row for each code whose key depends on A; a null entry produces an empty line.
struct ByA {
    int32_t code;
    // A = 0 to 4.
    std::array<const char*, 5> keys;
};

constexpr ByA kByA[] = {
    {29, {"chat_party_invite", "chat_trade_invite", "chat_clan_invite", "chat_clan_piece_invite",
          "chat_clan_union_invite"}},
    {30, {"chat_party_invite_you", "chat_trade_invite_you", "chat_clan_invite_you", "chat_clan_piece_invite_you",
          "chat_clan_union_invite_you"}},
    {33, {"chat_party_he_not_join_timeout", "chat_trade_he_not_join_timeout", "chat_party_he_not_join_timeout",
          "chat_party_he_not_join_timeout", "chat_party_he_not_join_timeout"}},
    {34, {"chat_party_you_not_join_timeout", "chat_trade_you_not_join_timeout", "chat_party_you_not_join_timeout",
          "chat_party_you_not_join_timeout", "chat_party_you_not_join_timeout"}},
    {37, {"chat_party_cant_invite_you_not_leader", nullptr, "chat_clan_cant_invite_you_not_leader",
          "chat_clan_cant_invite_you_not_leader", "chat_clan_cant_invite_you_not_leader"}},
    {39, {"chat_party_cant_invite_he_already_in", "chat_trade_cant_invite_he_already_in",
          "chat_clan_cant_invite_he_already_in", nullptr, nullptr}},
    {41, {"chat_party_cant_confirm_you_not_invite", "chat_trade_cant_confirm_you_not_invite",
          "chat_clan_cant_confirm_you_not_invite", nullptr, nullptr}},
    {109, {"chat_clan_make_piece", "chat_clan_declare_war", "chat_clan_make_union", nullptr, nullptr}},
};

// The codes whose text is then formatted with S.
bool FormatsWithS(int32_t code)
{
    // Codes 27 to 39 all take S, including the ones chosen by A.
    if (code >= 27 && code <= 39)
        return true;
    switch (code) {
    case 42: case 44: case 46: case 50: case 52: case 53: case 55: case 57: case 92: case 102: case 105:
    case 109: case 124: case 125:
        return true;
    default:
        return false;
    }
}

bool IsChosenByA(int32_t code)
{
    // A linear scan over the eight rows of kByA.
    return std::any_of(std::begin(kByA), std::end(kByA), [&](const ByA& row) { return row.code == code; });
}

// The second value of entry 1 of the game settings' list, 0 without one.
int64_t ClanLevelValue(Client& client)
{
    // Entry 1 must exist and be non-null; otherwise the value is 0.
    const auto& entries = client.worldManager.GetGameSettings().serverEntries;
    if (entries.size() < 2 || !entries[1])
        return 0;
    return (*entries[1])[1];
}

class TextBuilder {
public:
    explicit TextBuilder(Client& client)
        : _client(client)
    {
    }

    std::string Localised(const char* key) const
    {
        // A null key yields an empty string, so Format with a null key formats an empty template.
        return key ? _client.dialogManager.GetLocalization().Get(key) : std::string();
    }

    template <typename... Arguments>
    std::string Format(const char* key, const Arguments&... arguments) const
    {
        return FormatTemplate(Localised(key), arguments...);
    }

private:
    Client& _client;
};

// Code 14; false when no line is to be posted.
bool RobotDamageText(Client& client, const TextBuilder& texts, const ChatMessage& input, std::string& text)
{
    // systemB carries the amount and systemA the server id of the other entity; 0 means it is not
    // named.
    const int32_t damage = input.systemB;
    if (input.systemA == 0) {
        text = texts.Format("chat_robot_damage_from_unknown", damage);
        return true;
    }
    const Entity* other = client.worldManager.FindEntityById(input.systemA);
    // An id with no entity in the world posts nothing.
    if (!other)
        return false;
    // When the other entity's handle equals the sender's handle, the itself text is used.
    // Otherwise systemByte 0 selects the from-you key and any other value the to-you key.
    if (other->GetHandle() == input.senderHandle) {
        text = texts.Format("chat_robot_damage_itself", damage);
    } else if (input.systemByte == 0) {
        text = texts.Format("chat_robot_damage_from_you", other->GetDisplayName(), damage);
    } else {
        text = texts.Format("chat_robot_damage_to_you", other->GetDisplayName(), damage);
        GetClientScreens().FlashRobotHPFrame(damage);
        if (client.settings.chatSystemNotification)
            ShowTrayNotification(texts.Localised("notification_chat_robot_damage_to_you"),
                                 "«" + other->GetDisplayName() + "»");
    }
    return true;
}

} // namespace

const char* SystemMessageKey(int32_t code)
{
    // A negative code or one of 128 or more gives null, as do the null slots of the table.
    return code >= 0 && code < static_cast<int32_t>(kKeys.size()) ? kKeys[code] : nullptr;
}

const char* SystemMessageKeyByA(int32_t code, int32_t a)
{
    // An A outside 0 to 4 gives null, as does a code with no row.
    for (const ByA& row : kByA) {
        if (row.code == code)
            return a >= 0 && a < static_cast<int32_t>(row.keys.size()) ? row.keys[a] : nullptr;
    }
    return nullptr;
}

bool MakeSystemMessageText(Client& client, const ChatMessage& input, int32_t sizeInBytes)
{
    const TextBuilder texts(client);
    const int32_t code = input.systemCode;
    const int32_t a = input.systemA;
    const std::string& s = input.systemText;
    // The new line keeps the input's channel; text is a reference into it, so the switches fill
    // the line directly.
    ChatMessage line(ChatMessage::kLine, input.channel, 0);
    std::string& text = line.text;

    switch (code) {
    case 13: {
        const Entity* entity = a != 0 ? client.worldManager.FindEntityById(a) : nullptr;
        // A = 0, or an id with no entity, returns true without posting anything.
        if (!entity)
            return true;
        text = texts.Format(input.systemByte != 0 ? "chat_robot_death" : "chat_monster_death",
                            entity->GetDisplayName());
        break;
    }
    case 14:
        if (!RobotDamageText(client, texts, input, text))
            return true;
        break;
    case 21:
        text = texts.Format(kKeys[code], a, input.systemB);
        break;
    case 89: {
        const EntityPrototype* prototype = GetPrototypeOrDefault(a);
        text = texts.Format(kKeys[code], prototype ? prototype->GetName() : std::string());
        break;
    }
    case 97:
        // A is split by 1440 and the remainder by 60; for example, 1530 gives 1, 1 and 30,
        // followed by S.
        text = texts.Format(kKeys[code], a / 1440, (a % 1440) / 60, a % 60, s);
        break;
    case 106:
        text = texts.Format(kKeys[code], ClanLevelValue(client));
        break;
    case 118:
        // A = 0 selects the key without a number.
        text = a != 0 ? texts.Format("chat_teleport_close_open_from", a) : texts.Localised("chat_teleport_close");
        break;
    case 119:
    case 120:
    case 121:
    case 122:
        text = texts.Format(kKeys[code], s, a);
        break;
    case 127:
        text = texts.Format(kKeys[code], a / 24, a % 24);
        // For example, A = 50 formats 2 and 2 and adds 3000 minutes to a hero. The product is
        // computed in 64 bits and then clamped, so a huge A saturates instead of wrapping.
        if (Entity* hero = client.interface.GetHero(); hero && hero->IsA(Kind::kHero)) {
            // Hours as minutes, held to what the count can take.
            const int64_t minutes = std::clamp<int64_t>(int64_t{a} * 60, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max());
            static_cast<Hero*>(hero)->AddPremiumMinutes(static_cast<int32_t>(minutes));
        }
        break;
    default:
        // Codes in kByA are resolved by A first. For example, code 37 with A = 1 finds null and
        // posts an empty line. A code that is in neither table, such as 200, posts "message not
        // found '200'".
        if (IsChosenByA(code))
            text = texts.Localised(SystemMessageKeyByA(code, a));
        else if (const char* key = SystemMessageKey(code))
            text = texts.Localised(key);
        else
            text = FormatChecked("message not found '%d'", code);
        break;
    }

    // These effects run whatever text the first switch produced, even an empty one, and before S
    // is substituted.
    switch (code) {
    case 8:
        GetClientScreens().FlashRobotEnergyFrame();
        break;
    case 22:
        GetClientScreens().FlashQuestsButton();
        break;
    case 29:
        // The query opens only for A from 0 to 4; other values post the line without a query.
        if (a >= 0 && a <= 4)
            GetClientScreens().ShowInviteQuery(a, s);
        break;
    case 34:
        GetClientScreens().ClearInviteQuery(a);
        break;
    case 41:
        // The clan-peace kind has neither text nor invitation to clear: its
        // empty line is posted and the message is done.
        if (a == 0 || a == 1 || a == 2 || a >= 4)
            GetClientScreens().ClearInviteQuery(a);
        break;
    case 42:
        client.interface.MarkOwnPartyFlag();
        break;
    case 46:
        client.interface.MarkPartyFlagByName(0);
        break;
    case 47:
    case 48:
    case 54:
        client.interface.ClearPartyFlags();
        break;
    default:
        break;
    }

    // S is substituted last, into the already localised text. This includes the text of case 109
    // chosen by A, and the two-value text of code 124.
    if (FormatsWithS(code))
        text = FormatTemplate(text, s);

    client.interface.AddChatMessage(line);
    // The log records the final text together with the size of the incoming message.
    WriteLog(kClientLogFile, "<< Update: ChatMsgId (%s), size %4d\n", text.c_str(), sizeInBytes);
    return true;
}
