#pragma once

struct LocalDateTime;

// Whether the winter variants of materials and terrain are used: from 21
// December to 19 February by the local date, unless "DisableSnow" is on.
// Computed at the first call and kept for the process.
bool IsSnowSeason();
// The rule itself, for a given date.
bool IsSnowSeasonOn(const LocalDateTime& date, bool disableSnow);

// The running client's "DisableSnow". The client sits above the toolkit in
// the folder ladder and installs the query when it is made; the query
// answers false while no client runs, and then, as without a query, the
// settings store's value counts.
using SnowSettingQuery = bool (*)(bool& disableSnow);
void SetSnowSettingQuery(SnowSettingQuery query);
