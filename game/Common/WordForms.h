#pragma once

#include "game/Common/Language.h"

#include <string>

// The noun that follows a number on screen, in the form the number asks for. The message tables
// hold the sentence around it; the form is chosen here because it depends on the number's value,
// by the plural rules of CountText: English has one form for 1 and another for every other
// number, Russian three (1, 21, 101; 2 to 4, 22, 34; 0, 5 to 20, 25, 111).
class WordForms
{
public:
    // The pack list's count: "question" / "questions"; Russian "Вопрос" / "Вопроса" / "Вопросов",
    // capitalised as the list shows it.
    static std::string Questions(LanguageId language, long long number);
    // The statistics' count: "vote" / "votes"; Russian "голос" / "голоса" / "голосов".
    static std::string Votes(LanguageId language, long long number);
};
