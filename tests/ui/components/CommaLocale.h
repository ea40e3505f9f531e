#pragma once

#include <juce_core/juce_core.h>

#include <clocale>
#include <locale>
#include <string>

namespace tarvel::test
{
// Writes numbers the German way for one test, as a host may install process-wide: the C++ global
// locale with ',' as the decimal point and, where one is installed, a C locale that does the same.
// The previous locales come back at the end of the scope.
class CommaLocale
{
public:
    CommaLocale() : previous (std::locale::global (std::locale (std::locale::classic(), new CommaDecimals))),
                    previousC (std::setlocale (LC_ALL, nullptr))
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }

    ~CommaLocale()
    {
        std::setlocale (LC_ALL, previousC.toRawUTF8());
        std::locale::global (previous);
    }

    CommaLocale (const CommaLocale&) = delete;
    CommaLocale& operator= (const CommaLocale&) = delete;

private:
    struct CommaDecimals : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    std::locale previous;
    juce::String previousC;
};
} // namespace tarvel::test
