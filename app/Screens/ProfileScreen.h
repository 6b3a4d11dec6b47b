#pragma once

namespace app {

struct ScreenSet;

// How the player compares with the world, reached from the pack list. Paths:
//   ProfileInterface/Back                                         back to the pack list
//   ProfileInterface/List/Content/Summary/{SummaryValue,SummaryText,OfflineNote}
//   ProfileInterface/List/Content/ProfileSection_<n>/Title        section headings
//   ProfileInterface/List/Content/ProfileContrarian_<n>/{Title,Detail}
//   ProfileInterface/List/Content/ProfilePack_<ID>/{Title,Detail}
//   ProfileInterface/List/Content/ProfileRound_<pack ID>_<round
//   ID>/{TextA,TextB,ShareA,ShareB,MarkA,MarkB,Meter} ProfileInterface/Scroll the scroll bar
void BuildProfileScreen(ScreenSet& set);
void LinkProfileScreen(ScreenSet& set);

} // namespace app
