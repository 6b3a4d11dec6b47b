#include "game/Common/WordForms.h"

namespace {

std::string Pick(LanguageId language, long long number, const char* one, const char* other, const char* ruOne,
                 const char* ruFew, const char* ruMany)
{
    if (language != LanguageId::Russian)
        return WordForms::EnglishSingular(number) ? one : other;
    switch (WordForms::RussianFormOf(number)) {
    case WordForms::RussianForm::One:
        return ruOne;
    case WordForms::RussianForm::Few:
        return ruFew;
    case WordForms::RussianForm::Many:
        break;
    }
    return ruMany;
}

} // namespace

WordForms::RussianForm WordForms::RussianFormOf(long long number)
{
    // The last two digits decide: 11 to 14 take the many-form whatever their last digit.
    const unsigned long long n =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    const unsigned long long lastTwo = n % 100, last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return RussianForm::Many;
    if (last == 1)
        return RussianForm::One;
    if (last >= 2 && last <= 4)
        return RussianForm::Few;
    return RussianForm::Many;
}

std::string WordForms::Questions(LanguageId language, long long number)
{
    return Pick(language, number, "question", "questions", "Вопрос", "Вопроса", "Вопросов");
}

std::string WordForms::Votes(LanguageId language, long long number)
{
    return Pick(language, number, "vote", "votes", "голос", "голоса", "голосов");
}
