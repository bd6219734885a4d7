#pragma once
// The template's configuration of the library: every `configQV...` table in the form a new game
// fills in, defined before the library loads. Its values are those of another game of the maker:
// texts, settings keys and sounds are placeholders a new project replaces, and every store and
// package id, address, key and secret comes from the services settings file (--services FILE,
// else $PLIMMETS_SERVICES, else settings/template-services.example.json beside the binary).

#include <string>

#include "engine/core/Value.h"

namespace qvtemplate {

using Name = const char* const;

// Sound groups and keys.
inline constexpr Name kBGMGame = "bgmGame";
inline constexpr Name kButtonSound1 = "buttonSound1";
inline constexpr Name kButtonSound2 = "buttonSound2";
inline constexpr Name kGeneralSoundGroup = "generalSoundGroup";
inline constexpr Name kGameSoundGroup = "gameSoundGroup";
inline constexpr Name kEffectSound1 = "effectSound1";  // the other game's effects
inline constexpr Name kEffectSound2 = "effectSound2";

inline constexpr Name kBasicLocalNotification = "BasicLocalNotification";

// The services settings file to use; empty when none can be found.
std::string servicesFile(const std::string& commandLineFile);

// Defines every configuration table from these services settings.
void loadQVConfig(const engine::Table& services);

}  // namespace qvtemplate
