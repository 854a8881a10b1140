/*
 * Owns up to three observer dialogs, one each for the hero, its robot and the player's clan, each
 * built on a subject with the screen root's id so that subject's events reach the screen. Open
 * starts afresh with hero and robot, refreshes add the robot if missing and replace the clan, and
 * SourceOf tells by pointer identity which one an event came through. Release drops one when its
 * subject is destroyed and may run the screen's refresh with that subject marked as departing, so
 * Observe refuses it during that refresh.
 */
#include "game/screens/ClanScreenObservers.h"

#include "game/client/Client.h"
#include "game/client/ObserverDialog.h"
#include "game/world/Clan.h"
#include "game/screens/ClanScreenItems.h"
#include "game/ui/DialogItem.h"
#include "game/client/Interface.h"

ClanScreenObservers::ClanScreenObservers() = default;
ClanScreenObservers::~ClanScreenObservers() = default;

std::unique_ptr<ObserverDialog> ClanScreenObservers::Observe(Observers* subject, const DialogItem& root) const
{
    // A null subject or the one being released gives no observer; the latter stops a refresh run
    // from Release from observing a subject that is going away.
    if (!subject || subject == _departing)
        return nullptr;
    return std::make_unique<ObserverDialog>(subject, root.id);
}

void ClanScreenObservers::Open(const DialogItem& root)
{
    // Close runs first, so reopening drops observers and any departing mark left from before.
    Close();
    _hero = Observe(ClanScreenHero(), root);
    _robot = Observe(ClanScreenRobot(), root);
}

void ClanScreenObservers::Close()
{
    _hero.reset();
    _robot.reset();
    _clan.reset();
    _departing = nullptr;
}

void ClanScreenObservers::ObserveRobot(const DialogItem& root)
{
    if (!_robot)
        _robot = Observe(ClanScreenRobot(), root);
}

void ClanScreenObservers::ObserveClan(Clan& clan, const DialogItem& root)
{
    _clan = Observe(&clan, root);
}

// Compares the record's observer with the three held pointers; a null record, a null observer or
// one none of them matches is kOther.
ClanScreenObservers::Source ClanScreenObservers::SourceOf(const ObserverRecord* record) const
{
    const Observer* from = record ? record->observer : nullptr;
    if (!from)
        return kOther;
    if (from == _hero.get())
        return kHero;
    if (from == _robot.get())
        return kRobot;
    return from == _clan.get() ? kClan : kOther;
}

void ClanScreenObservers::Release(Source source, const std::function<void()>& refresh)
{
    std::unique_ptr<ObserverDialog>* observer = source == kHero    ? &_hero
                                                : source == kRobot ? &_robot
                                                : source == kClan  ? &_clan
                                                                   : nullptr;
    if (!observer || !*observer)
        return;
    // The subject pointer is read before the reset, since the observer holding it is destroyed
    // next.
    const Observers* subject = (*observer)->GetSubject();
    observer->reset();
    // A released hero never triggers a refresh; a robot does only while the interface is in
    // location view, and the clan always does.
    const bool inLocation = GlobalClient && GlobalClient->interface.viewMode == Interface::kViewLocation;
    if (source == kClan || (source == kRobot && inLocation)) {
        _departing = subject;
        refresh();
        // The mark is cleared after the refresh so later Observe calls accept that subject pointer
        // again.
        _departing = nullptr;
    }
}
