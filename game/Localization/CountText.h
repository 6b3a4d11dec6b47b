#pragma once

#include "game/Common/Language.h"

#include <cstdint>
#include <string>
#include <vector>

// Numbers and the words that go with them, as each language writes them. Counts are grouped in
// thousands the way the language does it (12,345 in English; 12 345 in Russian, where a number
// of four digits stays whole), and message texts choose a word form by a count with a plural
// field: {1:plural|vote|votes} (English: one, other) or {1:plural|голос|голоса|голосов}
// (Russian: one, few, many). The field is replaced by the form before the text is formatted.
class CountText
{
public:
    static std::string Number(int64_t value, LanguageId language);
    // The text with every plural field replaced by the form its argument's count asks for. The
    // count is read from the argument's digits, so grouped numbers work as well as plain ones;
    // an argument that holds no number takes the last form. A field whose argument is missing is
    // left as it is, for the formatter to refuse.
    static std::string ChoosePluralForms(const std::string& text, const std::vector<std::string>& args);
    // Which of `forms` forms goes with `count`: two forms follow the English rule, three the
    // Russian one; any other number of forms gives the last.
    static size_t PluralForm(int64_t count, size_t forms);
};
