#pragma once

// One numbering for the events that every subject (entity, entity table,
// world, world manager, client, clan, attached container) sends to its
// observers. What a and b carry depends on the event.
enum SubjectEvent : int {
    kSubjectDestroyed = 0,        // a: the subject
    kEntityChanged = 1,           // a: change mask, b: second change mask
    kObjectMoved = 3,             // a: the object
    kActivePlaceChanged = 5,      // a: the old item place record
    kActiveContentLeft = 6,       // a: the entity taken out
    kActiveContentEntered = 7,    // a: the entity put in
    kItemModifierAdded = 8,       // a: {modifier prototype id, levels}, b: item handle
    kItemModifierRemoved = 9,     // a: {modifier prototype id, levels}, b: item handle
    kRobotTimedState = 21,        // a: timed-state kind, b: remaining ms
    kClanMemberAdded = 30,        // a: clan id, b: member or value (30 to 35)
    kClanMemberDeleted = 31,
    kClanMemberChanged = 32,
    kClanMemberChanged2 = 33,
    kClanIconChanged = 34,
    kClanRelationChanged = 35,
    kVariableChanged = 36,        // a: name hash, b: new value
    kWorldEntityCreated = 37,     // a: the new entity
    kWorldEntityDeleted = 38,     // a: the entity
    kWorldLoading = 39,           // a: the new world's entity table
    kClientMessageProcessed = 41, // a: message id
    kContainerAttached = 42,
    kContainerDetached = 43,
    kContainerDetachRequested = 44,
    kContainerAttachRefused = 45,
    kContainerDetachRefused = 46,
};

// The numbered events an entity receives through Entity::HandleEvent.
enum EntityEvent : int {
    kEntityTick = 1,
    kEntityCreated = 2,           // a: creation argument
    kEntityDeleted = 4,
    kEntityLoaded = 5,            // loaded from the passive file
    kEntityDeath = 6,
    kEntityPlaced = 9,
    kEntityTeleport = 12,
    kEntityTeleportHome = 13,
    kEntityDescribe = 19,         // a: the DescriptionText, b: single-piece flag
    kEntityBonusText = 20,        // a: std::string to append to, b: parameter
    kEntityMoveToPlace = 22,      // a: item place record, b: -1 or 1
    kEntityLeaveContents = 23,    // a: the leaving entity
    kEntityEnterContents = 24,    // a: item place record, b: the entering entity
    kEntityWatchedChanged = 30,   // a: the watched subject's event, b: {observer, a, b}
    kEntityNetworkCreated = 32,
    kEntityGroupUpdate = 33,      // a: 5 for a rocket, b: RocketOrderRecord
    kEntityRobotState = 34,       // a: timed-state kind, b: milliseconds
};
