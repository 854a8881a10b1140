#pragma once

// The per-user settings file in the writable folder and its root element.
inline constexpr char kUserDefaultFileName[] = "UserDefault.xml";
inline constexpr char kUserDefaultRootName[] = "userDefaultRoot";
