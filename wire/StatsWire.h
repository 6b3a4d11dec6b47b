#pragma once

// The statistics wire as both ends spell it: the game's client (game/Web) and the service
// (server/) include this one header, so a path or a field name cannot drift apart between them.
// Nothing but names lives here, and it includes nothing.
namespace wire {

// Endpoint paths, appended to the service's base address.
inline constexpr const char* GetRoundsPath = "/service/dualmind/get_rounds.php";
inline constexpr const char* UpdateRoundPath = "/service/dualmind/update_round.php";
inline constexpr const char* UpdateLibrariesPath = "/service/dualmind/update_libraries.php";

// The key of the array in the get_rounds body: {"Items":[...]}.
inline constexpr const char* Items = "Items";

// Keys of a round's world votes (get_rounds) and form fields of a vote (update_round).
inline constexpr const char* LibraryId = "L_ID";
inline constexpr const char* RoundId = "R_ID";
inline constexpr const char* VotesTotal = "votes_total";
inline constexpr const char* VotesA = "votes_A";
inline constexpr const char* WasAnsweredA = "was_Answered_A";

// The form field of update_libraries, and the keys of one pack in the array it holds.
inline constexpr const char* LibrariesJson = "json";
inline constexpr const char* NameEn = "name_en";
inline constexpr const char* NameRu = "name_ru";

} // namespace wire
