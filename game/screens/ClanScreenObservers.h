#pragma once

#include <functional>
#include <memory>

class Clan;
class DialogItem;
class Observers;
class ObserverDialog;
struct ObserverRecord;

// The observers of a clan screen: the player's hero, its robot and the
// player's clan, each handing its subject's events to the screen's dialog.
class ClanScreenObservers {
public:
    enum Source { kOther, kHero, kRobot, kClan };

    ClanScreenObservers();
    ~ClanScreenObservers();

    // The hero and its robot, where they exist; no clan yet.
    void Open(const DialogItem& root);
    void Close();
    // The hero's current robot, unless one is observed already.
    void ObserveRobot(const DialogItem& root);
    // The clan in place of the one observed before.
    void ObserveClan(Clan& clan, const DialogItem& root);
    // Which observer handed the event on.
    Source SourceOf(const ObserverRecord* record) const;
    // The source's subject is going: its observer goes too. The refresh runs
    // when the screen must show anew (the clan's going, the robot's inside a
    // location); it does not observe the departing subject again, whose
    // farewell would otherwise never end.
    void Release(Source source, const std::function<void()>& refresh);

private:
    std::unique_ptr<ObserverDialog> Observe(Observers* subject, const DialogItem& root) const;

    std::unique_ptr<ObserverDialog> _hero;
    std::unique_ptr<ObserverDialog> _robot;
    std::unique_ptr<ObserverDialog> _clan;
    const Observers* _departing = nullptr;
};
