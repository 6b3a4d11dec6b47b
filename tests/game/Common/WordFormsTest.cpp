#include "game/Common/WordForms.h"

#include <gtest/gtest.h>

#include <climits>

// The noun after a count reads right for every number, and the two languages differ where their
// grammars do: English singular only for one, Russian by the last two digits.
TEST(WordForms, TheNounAfterACountTakesTheFormTheNumberAsksFor)
{
    struct Case
    {
        long long number;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {0, "votes", "голосов"},   {1, "vote", "голос"},      {2, "votes", "голоса"},
        {4, "votes", "голоса"},    {5, "votes", "голосов"},   {11, "votes", "голосов"},
        {12, "votes", "голосов"},  {14, "votes", "голосов"},  {19, "votes", "голосов"},
        {21, "votes", "голос"},    {22, "votes", "голоса"},   {101, "votes", "голос"},
        {111, "votes", "голосов"}, {112, "votes", "голосов"}, {1001, "votes", "голос"},
        {-1, "vote", "голос"},     {-3, "votes", "голоса"},   {LLONG_MIN, "votes", "голосов"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordForms::Votes(LanguageId::English, c.number), c.english) << c.number;
        EXPECT_EQ(WordForms::Votes(LanguageId::Russian, c.number), c.russian) << c.number;
    }
    EXPECT_EQ(WordForms::Questions(LanguageId::English, 1), "question");
    EXPECT_EQ(WordForms::Questions(LanguageId::English, 20), "questions");
    EXPECT_EQ(WordForms::Questions(LanguageId::Russian, 23), "Вопроса");
    // A language without forms of its own takes the English ones, as it takes the English table.
    EXPECT_EQ(WordForms::Questions(LanguageId::Unknown, 1), "question");
}
