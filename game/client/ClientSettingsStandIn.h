#pragma once

// The user settings of the client that objects and actives read. The
// client's settings replace this file.
struct ClientSettings {
    // "DisableDetail": no second materials.
    bool disableDetail = false;
    // "DisableEffect": no effects of other players' units.
    bool disableEffect = false;
    // "DisableSnow": no winter variants.
    bool disableSnow = false;
};

// Whether the winter variants are used: from 21 December to 19 February by
// the local date, unless "DisableSnow" is on. Computed at the first call
// and kept for the process.
bool IsSnowSeason();
