#pragma once

// The case step applied to a text before it is wrapped in markup.
enum class FontCase
{
    None = 0,  // the text is left unchanged
    Upper = 1, // the text is converted to upper case
    Lower = 2, // the text is converted to lower case
};
