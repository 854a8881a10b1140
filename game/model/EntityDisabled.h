#pragma once

class Entity;

// Whether the entity counts as out of play for the world view, the minimap
// and the overhead display: deleted, of a prototype with flag 0x400, not an
// active, or with durability below 1. Null counts as disabled.
bool IsEntityDisabled(const Entity* entity);
