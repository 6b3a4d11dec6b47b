#include "game/Common/WordForms.h"

#include "game/Localization/CountText.h"

#include <array>

namespace {

// A language without forms of its own takes the English ones, as it takes the English table.
std::string Pick(LanguageId language, long long number, const std::array<const char*, 2>& english,
                 const std::array<const char*, 3>& russian)
{
    if (language == LanguageId::Russian)
        return russian[CountText::PluralForm(number, russian.size())];
    return english[CountText::PluralForm(number, english.size())];
}

} // namespace

std::string WordForms::Questions(LanguageId language, long long number)
{
    return Pick(language, number, {"question", "questions"}, {"Вопрос", "Вопроса", "Вопросов"});
}

std::string WordForms::Votes(LanguageId language, long long number)
{
    return Pick(language, number, {"vote", "votes"}, {"голос", "голоса", "голосов"});
}
