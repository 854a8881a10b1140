#pragma once

// The snow season as the world's resources ask for it; the client settings
// replace this file.

// Whether the winter variants are used: from 21 December to 19 February by
// the local date, unless the setting "DisableSnow" is on. Computed at the
// first call and kept for the process.
bool IsSnowSeason();
