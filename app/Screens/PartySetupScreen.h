#pragma once

namespace app {

struct ScreenSet;

// The pass-and-play setup, reached from the pack list. Paths:
//   PartySetupInterface/Back                                        back to the pack list
//   PartySetupInterface/Players/Player_<n>/Name (its Caption)       a player's name: tap to type
//   PartySetupInterface/Players/Player_<n>/Remove                   takes the player out
//   PartySetupInterface/Players/Add                                 another player
//   PartySetupInterface/Pack (its Caption)                          the pack; tap for the next one
//   PartySetupInterface/Play                                        starts the party
void BuildPartySetupScreen(ScreenSet& set);
void LinkPartySetupScreen(ScreenSet& set);

} // namespace app
