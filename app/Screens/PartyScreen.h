#pragma once

namespace app {

struct ScreenSet;

// The pass-and-play screen: one panel at a time. Paths:
//   PartyInterface/End                                   ends the party (its summary, if a round was
//   revealed) PartyInterface/RoundText                             "Question 3 of 20" PartyInterface/HandOver
//   (PassTo, HandOverHint)       the whole panel is the tap that hands over PartyInterface/Turn/{TurnTitle,
//   AnswerA, AnswerB}    the answers, each with its Text
//   PartyInterface/Reveal/{CardA,CardB}/{Text,Share,Names}, Reveal/GroupSplit, Reveal/OfflineNote,
//   PartyInterface/Reveal/Next                           on to the next question or the results
//   PartyInterface/Summary/{Pair,Contrarian,Group,Players,Pairs}, Summary/Done
void BuildPartyScreen(ScreenSet& set);
void LinkPartyScreen(ScreenSet& set);

} // namespace app
