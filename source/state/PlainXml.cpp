#include "state/PlainXml.h"

#include "state/FileAccess.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <limits>
#include <string_view>

namespace tarvel
{
namespace
{
// Accepts the plain XML the framework's writer produces (and, for files, the comments, processing
// instructions and character data that editors keep in them) and nothing that steers its parser into
// document type declarations, deep recursion or reads past the end of the text.
class PlainXmlChecker
{
public:
    PlainXmlChecker (const char* textToCheck, size_t numBytes, bool allowMarkup)
        : text (textToCheck), end (textToCheck + numBytes), markup (allowMarkup)
    {
    }

    bool check()
    {
        skipWhitespace();
        if (startsWith ("<?xml"))
        {
            if (! skipPast ("?>"))
                return false;
            skipWhitespace();
        }
        while (markup && skipMarkup())
            skipWhitespace();
        return element (1);
    }

    // Where the root's last complete child ends (nullptr when none ended), and the root's tag.
    const char* endOfLastChild() const noexcept { return lastChildEnd; }
    std::string_view rootTag() const noexcept { return root; }

    // The text up to end without the processing instructions inside elements: the framework's parser
    // loops for ever on one that text follows.
    std::string textForParser (const char* upTo) const
    {
        std::string kept;
        kept.reserve ((size_t) (upTo - text));
        const char* from = text;
        for (const auto& [start, stop] : instructions)
        {
            if (start >= upTo)
                break;
            kept.append (from, start);
            from = stop;
        }
        kept.append (from, std::max (from, upTo));
        return kept;
    }

private:
    const char* text;
    const char* end;
    const bool markup;
    const char* pos = text;
    const char* lastChildEnd = nullptr;
    std::string_view root;
    std::vector<std::pair<const char*, const char*>> instructions; // inside elements, in text order

    bool skipPast (const char* closing)
    {
        auto* close = find (closing);
        if (close == nullptr)
            return false;
        pos = close + std::strlen (closing);
        return true;
    }

    // A comment, processing instruction or character data section at pos, skipped whole; false when
    // there is none there (or it never ends, which the caller then refuses).
    bool skipMarkup()
    {
        if (startsWith ("<!--"))
            return skipPast ("-->");
        if (startsWith ("<![CDATA["))
            return skipPast ("]]>");
        if (startsWith ("<?"))
            return skipPast ("?>");
        return false;
    }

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
        if (depth == 1)
            root = tag;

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
            if (markup && (startsWith ("<!") || startsWith ("<?")))
            {
                const auto* start = pos;
                if (! skipMarkup())
                    return false;
                if (start[1] == '?')
                    instructions.emplace_back (start, pos);
                continue;
            }
            if (peek (1) == '!' || peek (1) == '?' || ! element (depth + 1))
                return false;
            if (depth == 1)
                lastChildEnd = pos;
        }
    }
};

// Latin-1 with the 32 characters that Windows' code page 1252 puts at 0x80 to 0x9F.
juce::String decodeSingleByte (const juce::uint8* bytes, size_t numBytes, bool windows1252)
{
    static const juce::juce_wchar high[32] = { 0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021,
                                               0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f,
                                               0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                               0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178 };
    juce::String result;
    result.preallocateBytes (numBytes * 2);
    for (size_t i = 0; i < numBytes; ++i)
    {
        const auto b = bytes[i];
        result += (juce::juce_wchar) (windows1252 && b >= 0x80 && b < 0xa0 ? high[b - 0x80] : b);
    }
    return result;
}

// The encoding named by an XML declaration at the start of the text, in lower case; empty without
// one, "?" for one that cannot be read.
std::string declaredEncoding (std::string_view text)
{
    const auto head = text.substr (0, 256);
    if (head.substr (0, 5) != "<?xml")
        return {};
    const auto declaration = head.substr (0, head.find ("?>"));
    auto at = declaration.find ("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find ('=', at);
    if (at == std::string_view::npos)
        return "?";
    at = declaration.find_first_not_of (" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return "?";
    const auto close = declaration.find (declaration[at], at + 1);
    if (close == std::string_view::npos)
        return "?";
    auto name = std::string (declaration.substr (at + 1, close - at - 1));
    std::transform (name.begin(), name.end(), name.begin(), [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; });
    return name;
}

// A file's bytes as UTF-8 text: a byte-order mark (UTF-8 or UTF-16) is taken off, text in UTF-16 or
// in a declared single-byte encoding (ISO-8859-1, US-ASCII, windows-1252) is converted. Empty for
// anything else that is not valid UTF-8.
std::string fileTextAsUtf8 (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const juce::uint8*> (data);
    auto* chars = static_cast<const char*> (data);
    if (numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        if (numBytes % 2 != 0 || numBytes > (size_t) std::numeric_limits<int>::max())
            return {};
        // The framework reads text that starts with a UTF-16 byte-order mark as UTF-16.
        return juce::String::createStringFromData (data, (int) numBytes).toStdString();
    }
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        chars += 3;
        numBytes -= 3;
    }

    const auto encoding = declaredEncoding (std::string_view (chars, numBytes));
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "windows-1252" || encoding == "cp1252")
        return decodeSingleByte (reinterpret_cast<const juce::uint8*> (chars), numBytes, encoding.find ("1252") != std::string::npos).toStdString();
    if (! encoding.empty() && encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii" && encoding != "ascii")
        return {};
    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (chars, (int) numBytes))
        return {};
    return std::string (chars, numBytes);
}
} // namespace

std::unique_ptr<juce::XmlElement> parsePlainXml (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return {};

    if (! PlainXmlChecker (utf8, numBytes, false).check())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parseXmlFileText (const void* data, size_t numBytes, XmlFileRead* read)
{
    if (read != nullptr)
        *read = XmlFileRead::unreadable;
    if (data == nullptr || numBytes == 0)
        return {};
    const auto text = fileTextAsUtf8 (data, numBytes);
    if (text.empty())
        return {};

    PlainXmlChecker checker (text.data(), text.size(), true);
    if (checker.check())
    {
        if (read != nullptr)
            *read = XmlFileRead::whole;
        const auto kept = checker.textForParser (text.data() + text.size());
        return juce::parseXML (juce::String::fromUTF8 (kept.data(), (int) kept.size()));
    }
    if (read == nullptr || checker.endOfLastChild() == nullptr)
        return {};

    // Cut short (or broken) after some complete entries: those entries, closed as the file would be.
    auto kept = checker.textForParser (checker.endOfLastChild()) + "</" + std::string (checker.rootTag()) + ">";
    if (! PlainXmlChecker (kept.data(), kept.size(), true).check())
        return {};
    *read = XmlFileRead::entriesBeforeABreak;
    return juce::parseXML (juce::String::fromUTF8 (kept.data(), (int) kept.size()));
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock data;
    if (! readRegularFile (file, maxBytes, data))
        return {};
    return parseXmlFileText (data.getData(), data.getSize());
}
} // namespace tarvel
