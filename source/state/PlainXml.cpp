#include "state/PlainXml.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace tarvel
{
namespace
{
// Accepts the plain XML the framework's writer produces and nothing that steers its parser into
// document type declarations, deep recursion or reads past the end of the text.
class PlainXmlChecker
{
public:
    PlainXmlChecker (const char* textToCheck, size_t numBytes) : text (textToCheck), end (textToCheck + numBytes) {}

    bool check()
    {
        skipWhitespace();
        if (startsWith ("<?xml"))
        {
            auto* close = find ("?>");
            if (close == nullptr)
                return false;
            pos = close + 2;
            skipWhitespace();
        }
        return element (1);
    }

private:
    const char* text;
    const char* end;
    const char* pos = text;

    static bool isWhitespace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool atEnd() const { return pos >= end; }
    char peek (size_t ahead = 0) const { return pos + ahead < end ? pos[ahead] : 0; }

    bool startsWith (const char* prefix) const
    {
        auto length = std::strlen (prefix);
        return (size_t) (end - pos) >= length && std::memcmp (pos, prefix, length) == 0;
    }

    const char* find (const char* needle) const
    {
        auto length = std::strlen (needle);
        for (auto* p = pos; (size_t) (end - p) >= length; ++p)
            if (std::memcmp (p, needle, length) == 0)
                return p;
        return nullptr;
    }

    void skipWhitespace()
    {
        while (! atEnd() && isWhitespace (*pos))
            ++pos;
    }

    bool name (std::string_view* out = nullptr)
    {
        auto* start = pos;
        while (! atEnd() && isNameChar (*pos))
            ++pos;
        if (out != nullptr)
            *out = std::string_view (start, (size_t) (pos - start));
        return pos > start;
    }

    // After '&': a predefined entity or a character reference naming a Unicode scalar value.
    bool reference()
    {
        for (auto* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (entity))
            {
                pos += std::strlen (entity);
                return true;
            }
        }

        if (peek() != '#')
            return false;
        ++pos;

        const bool hex = peek() == 'x';
        if (hex)
            ++pos;

        juce::uint32 code = 0;
        int digits = 0;
        for (; ! atEnd() && *pos != ';'; ++pos, ++digits)
        {
            auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *pos);
            if (value < 0 || (! hex && value > 9) || digits >= (hex ? 6 : 7))
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        if (atEnd() || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        ++pos;
        return true;
    }

    // Text up to (not including) stop, or up to the next '<' when stop is 0.
    bool characters (char stop)
    {
        while (! atEnd())
        {
            auto c = *pos;
            if (c == stop || (stop == 0 && c == '<'))
                return true;
            if (c == '<')
                return false;
            ++pos;
            if (c == '&' && ! reference())
                return false;
        }
        return stop == 0;
    }

    bool element (int depth)
    {
        if (depth > maxPlainXmlDepth || peek() != '<')
            return false;
        ++pos;

        std::string_view tag;
        if (! name (&tag))
            return false;

        for (int attributes = 0;; ++attributes)
        {
            skipWhitespace();
            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                break;
            }
            if (attributes >= maxPlainXmlAttributesPerElement || ! name())
                return false;
            skipWhitespace();
            if (peek() != '=')
                return false;
            ++pos;
            skipWhitespace();
            auto quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++pos;
            if (! characters (quote) || atEnd())
                return false;
            ++pos;
        }

        for (;;)
        {
            if (! characters (0) || atEnd())
                return false;
            if (startsWith ("</"))
            {
                pos += 2;
                std::string_view closing;
                if (! name (&closing) || closing != tag)
                    return false;
                skipWhitespace();
                if (peek() != '>')
                    return false;
                ++pos;
                return true;
            }
            if (peek (1) == '!' || peek (1) == '?' || ! element (depth + 1))
                return false;
        }
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> parsePlainXml (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return {};

    if (! PlainXmlChecker (utf8, numBytes).check())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parsePlainXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || (juce::int64) data.getSize() > maxBytes)
        return {};

    return parsePlainXml (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace tarvel
