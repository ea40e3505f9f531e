/*
 * Writes a value tree as XML text built directly from the tree, with the UTF-8 declaration, CRLF
 * line ends, two spaces of indent per level and attributes wrapped after 60 columns. appendElement
 * recurses through the children while appendStartTag escapes and wraps attributes.
 * appendDocumentXmlText instead puts child texts, made earlier by appendElementXmlText at indent
 * 2, under a freshly written root tag, so only changed entries need new text. Trees holding binary
 * data return false and go to the framework's own writer. Files are written into a temporary
 * sibling that replaces the target only after a flushed, error-free write.
 */
#include "presets/TreeXmlText.h"

#include <array>

namespace tarvel
{
namespace
{
// The check runs before each attribute, so a line can pass 60 by one whole attribute before the
// next one wraps.
constexpr int lineWrapLength = 60;
const char* const newLine = "\r\n";

// The characters the framework's writer copies as they are; it writes every other one as a reference.
constexpr std::array<bool, 128> makeLegalTable()
{
    std::array<bool, 128> legal {};
    for (int c = 0; c < 128; ++c)
        legal[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (const char c : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        legal[(size_t) c] = true;
    return legal;
}

// Built at compile time and indexed only by bytes below 128.
constexpr auto legalCharacters = makeLegalTable();

void appendEscaped (const juce::String& value, std::string& text)
{
    auto p = value.getCharPointer();
    for (;;)
    {
        // Fast path: a legal ASCII byte is one whole character, so copying it and stepping once
        // keeps the pointer on a character boundary.
        const auto byte = (unsigned char) *p.getAddress();
        if (byte != 0 && byte < 128 && legalCharacters[byte])
        {
            text += (char) byte;
            ++p;
            continue;
        }

        // Decodes a whole code point, so a character of several UTF-8 bytes becomes one reference:
        // é gives &#233; and a tab gives &#9;. The terminating zero also lands here and ends the
        // loop.
        const auto c = (juce::uint32) p.getAndAdvance();
        switch (c)
        {
            case 0:   return;
            case '&': text += "&amp;"; break;
            case '"': text += "&quot;"; break;
            case '>': text += "&gt;"; break;
            case '<': text += "&lt;"; break;
            default:
                text += "&#";
                text += std::to_string ((int) c);
                text += ';';
                break;
        }
    }
}

void appendUtf8 (const juce::String& s, std::string& text)
{
    text.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

bool hasBinaryProperty (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (tree.getProperty (tree.getPropertyName (i)).isBinaryData())
            return true;
    return false;
}

// Searched over the whole tree before anything is appended, so a false result leaves the text
// untouched.
bool hasBinaryData (const juce::ValueTree& tree)
{
    if (hasBinaryProperty (tree))
        return true;
    for (const auto& child : tree)
        if (hasBinaryData (child))
            return true;
    return false;
}

// The start tag up to its end ("/>" or ">" is left to the caller).
void appendStartTag (const juce::ValueTree& tree, const juce::String& type, size_t indent, std::string& text)
{
    text.append (indent, ' ');
    text += '<';
    appendUtf8 (type, text);

    // Continuation lines start under the first attribute's leading space: at indent 2, "<Favorite"
    // gives 2 + 8 + 1 = 11 spaces.
    const auto attributeIndent = indent + (size_t) type.length() + 1;
    size_t lineLength = 0;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        if (lineLength > (size_t) lineWrapLength)
        {
            text += newLine;
            text.append (attributeIndent, ' ');
            lineLength = 0;
        }
        const auto start = text.size();
        const auto name = tree.getPropertyName (i);
        text += ' ';
        appendUtf8 (name.toString(), text);
        text += "=\"";
        appendEscaped (tree.getProperty (name).toString(), text);
        text += '"';
        // Counts the attribute's bytes including its leading space, quotes and escapes, and is
        // reset only when a line wraps.
        lineLength += text.size() - start;
    }
}

void appendEndTag (const juce::String& type, size_t indent, std::string& text)
{
    text += newLine;
    text.append (indent, ' ');
    text += "</";
    appendUtf8 (type, text);
    text += '>';
}

void appendElement (const juce::ValueTree& tree, size_t indent, std::string& text)
{
    const auto type = tree.getType().toString();
    appendStartTag (tree, type, indent, text);
    if (tree.getNumChildren() == 0)
    {
        text += "/>";
        return;
    }

    text += '>';
    for (const auto& child : tree)
    {
        text += newLine;
        appendElement (child, indent + 2, text);
    }
    appendEndTag (type, indent, text);
}

void appendHeader (std::string& text)
{
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    text += newLine;
    text += newLine;
}
} // namespace

bool appendTreeXmlText (const juce::ValueTree& tree, std::string& text)
{
    if (! tree.isValid() || hasBinaryData (tree))
        return false;
    appendHeader (text);
    appendElement (tree, 0, text);
    text += newLine;
    return true;
}

bool appendElementXmlText (const juce::ValueTree& element, size_t indent, std::string& text)
{
    if (! element.isValid() || hasBinaryData (element))
        return false;
    appendElement (element, indent, text);
    return true;
}

bool appendDocumentXmlText (const juce::ValueTree& root, const std::vector<std::string>& childTexts, std::string& text)
{
    // Only the root's own properties are checked, because the children arrive as finished text.
    if (! root.isValid() || hasBinaryProperty (root))
        return false;

    // A capacity estimate: 64 bytes for the header and root tag, plus each child's text and its
    // CRLF.
    size_t length = 64;
    for (const auto& child : childTexts)
        length += child.size() + 2;
    text.reserve (text.size() + length);

    appendHeader (text);
    const auto type = root.getType().toString();
    appendStartTag (root, type, 0, text);
    if (childTexts.empty())
    {
        text += "/>";
    }
    else
    {
        text += '>';
        for (const auto& child : childTexts)
        {
            text += newLine;
            text += child;
        }
        appendEndTag (type, 0, text);
    }
    text += newLine;
    return true;
}

bool writeTextFileSafely (const std::string& text, const juce::File& file)
{
    // The inner block closes the stream before the move. If any step fails, the target file is
    // never touched.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (text.data(), text.size()))
            return false;
        out.flush(); // forces the data to the disk before the move
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool writeTreeXmlFile (const juce::ValueTree& tree, const juce::File& file)
{
    std::string text;
    if (! appendTreeXmlText (tree, text))
    {
        // Falls back to the framework's XmlElement for binary data or an invalid tree. For an
        // invalid tree, createXml gives null and the result is false.
        const auto xml = tree.createXml();
        return xml != nullptr && xml->writeTo (file);
    }
    return writeTextFileSafely (text, file);
}
} // namespace tarvel
