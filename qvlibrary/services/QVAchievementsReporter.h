#pragma once
// QVAchievementsReporter: passes every achievement the achievements manager announces (its
// "achievements" event, phase "completed") on to the game network, and, while the player is logged
// in to the social network, to the social network too (entries with a facebookURL). It keeps no
// state and checks no answer: resending is the game network's business.

namespace qv::QVAchievementsReporter {

// Adds the listener (once).
void init();
// Removes it.
void shutdown();
bool isListening();

}  // namespace qv::QVAchievementsReporter
