#include "ui/components/look/ValueText.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace tarvel
{
namespace
{
bool showsAsZero (const juce::String& digits)
{
    return digits.containsOnly ("-0.");
}
} // namespace

juce::String formatFixed (double value, int decimals)
{
    // Not the framework's String (double, n): with no decimal places it keeps decimals or writes an
    // exponent ("137.3", "1.5e+06"), and it follows the process-wide locale ("1.234,25").
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (std::max (decimals, 0)) << value;
    auto text = juce::String (stream.str());

    if (text.startsWithChar ('-') && showsAsZero (text))
        text = text.substring (1);
    return text;
}

juce::String formatValueText (double value, const juce::String& suffix, int decimals, bool showPlusSign)
{
    auto text = formatFixed (value, decimals);
    if (showPlusSign && ! text.startsWithChar ('-') && ! std::isnan (value))
        text = "+" + text;
    return text + suffix;
}

std::optional<double> parseDecimal (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const char* begin = utf8.data();
    const char* const end = begin + utf8.size();

    // from_chars takes no '+': skip one, but not in front of another sign.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return std::nullopt;
    }

    double value = 0.0;
    const auto [last, error] = std::from_chars (begin, end, value, std::chars_format::general);
    if (error != std::errc() || last == begin || last != end)
        return std::nullopt;
    return value;
}
} // namespace tarvel
