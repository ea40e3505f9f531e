/*
 * Checks readXmlFromStateBlob, which takes a header of a magic value and a length followed by
 * zero-terminated XML text, and returns an element tree or null. The first test feeds blobs that
 * must be refused: bad headers and lengths, broken XML or UTF-8, any markup besides elements,
 * attributes, text and character references, and trees past the depth or attribute limits. The
 * second test shows what is accepted, and how a length that disagrees with the data is handled.
 * makeXmlBlob builds well-formed blobs, while the local header helper can write any magic and
 * length.
 */
#include "state/PlainXml.h"
#include "processor/StateBlob.h"

#include "support/StateFixtures.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::makeXmlBlob;

namespace
{
// Writes the magic and the length as 4-byte ints in JUCE's little-endian order, then the text with
// no terminating zero, so a case can set a length that disagrees with the data.
juce::MemoryBlock header (juce::uint32 magic, juce::uint32 length, const char* text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text, std::strlen (text));
    out.flush();
    return blob;
}

juce::String nested (int depth)
{
    // For example, nested (2) gives "<a><a></a></a>".
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& blob)
{
    return readXmlFromStateBlob (blob.getData(), (int) blob.getSize());
}
} // namespace

TEST (StateBlob, RefusesEveryBlobThatIsNotPlainWrappedXml)
{
    const auto valid = makeXmlBlob ("<S a=\"1\"><P id=\"x\" value=\"2\"/></S>");
    // Dropping the last 8 bytes cuts the text inside the closing element.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() - 8);

    // A length of 0, or one that is negative when read as a signed int, is refused even when valid
    // text follows. Declarations, comments, CDATA and processing instructions are all refused. So
    // are references to zero, to surrogates, above U+10FFFF or with too many digits, and named
    // entities other than the standard ones.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "header only", header (stateBlobMagic, 4, "") },
        { "a zero byte as the text", makeXmlBlob ("") },
        { "wrong magic", header (0x21324357, 4, "<S/>") },
        { "big-endian magic", header (0x56433221, 4, "<S/>") },
        { "length 0", header (stateBlobMagic, 0, "<S/>") },
        { "length with its top bit set", header (stateBlobMagic, 0x80000004u, "<S/>") },
        { "length -1", header (stateBlobMagic, 0xffffffffu, "<S/>") },
        { "not XML", makeXmlBlob ("hello") },
        { "truncated element", truncated },
        { "unclosed root", makeXmlBlob ("<S><P/>") },
        { "mismatched close", makeXmlBlob ("<S></T>") },
        { "invalid UTF-8", header (stateBlobMagic, 11, "<S a=\"x\xff\"/>") },
        { "half a character at the end", header (stateBlobMagic, 5, "<S/>\xe2") },
        { "half a character in a value", header (stateBlobMagic, 8, "<S a=\"\xe2\x82") },
        { "document type", makeXmlBlob ("<!DOCTYPE S [<!ENTITY e \"&e;&e;\">]><S a=\"&e;\"/>") },
        { "comment", makeXmlBlob ("<S><!-- x --></S>") },
        { "character data", makeXmlBlob ("<S><![CDATA[x]]></S>") },
        { "processing instruction", makeXmlBlob ("<S><?pi x?></S>") },
        { "too deep", makeXmlBlob (nested (maxPlainXmlDepth + 1)) },
        { "very deep", makeXmlBlob (nested (100000)) },
        { "too many attributes", makeXmlBlob ("<S" + juce::String::repeatedString (" a=\"1\"", maxPlainXmlAttributesPerElement + 1) + "/>") },
        { "less-than in a value", makeXmlBlob ("<S a=\"<\"/>") },
        { "unquoted value", makeXmlBlob ("<S a=1/>") },
        { "unterminated value", makeXmlBlob ("<S a=\"1/>") },
        { "reference cut at the end", header (stateBlobMagic, 9, "<S a=\"&#x") },
        { "hex reference at the text's end", makeXmlBlob ("<S>&#x") },
        { "reference beyond Unicode", makeXmlBlob ("<S a=\"&#x110000;\"/>") },
        { "surrogate reference", makeXmlBlob ("<S a=\"&#xD800;\"/>") },
        { "zero reference", makeXmlBlob ("<S a=\"&#0;\"/>") },
        { "long reference", makeXmlBlob ("<S a=\"&#00000065;\"/>") },
        { "named entity", makeXmlBlob ("<S a=\"&e;\"/>") },
        { "bare ampersand", makeXmlBlob ("<S>a & b</S>") },
        { "no tag name", makeXmlBlob ("< S/>") },
    };
    for (const auto& [name, blob] : cases)
        EXPECT_EQ (read (blob), nullptr) << name;

    // A null pointer, a size that covers only the 8-byte header, and a negative size are all
    // refused.
    EXPECT_EQ (readXmlFromStateBlob (nullptr, 100), nullptr);
    EXPECT_EQ (readXmlFromStateBlob (valid.getData(), 8), nullptr);
    EXPECT_EQ (readXmlFromStateBlob (valid.getData(), -1), nullptr);
}

TEST (StateBlob, ReadsPlainXmlAndCutsALongLengthAtTheDataEnd)
{
    // The XML declaration, single-quoted values, the standard entities and decimal and hex
    // references are all accepted. For example, b decodes to "A", "B" and a newline.
    const auto xml = read (makeXmlBlob (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <S a='x &amp; &lt;y&gt;' b=\"&#65;&#x42;&#10;\""
                                        " c=\"\xc3\xa9\" d=\"&quot;&apos;\">\n  <P id=\"1\"/> text &#xe9; <P id=\"2\"></P>\n</S>")));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "S");
    EXPECT_EQ (xml->getStringAttribute ("a"), "x & <y>");
    EXPECT_EQ (xml->getStringAttribute ("b"), "AB\n");
    EXPECT_EQ (xml->getStringAttribute ("c"), juce::String::fromUTF8 ("\xc3\xa9"));
    EXPECT_EQ (xml->getStringAttribute ("d"), "\"'");
    // The two P elements and the text between them give 3 children; the whitespace-only text
    // before and after them adds none.
    EXPECT_EQ (xml->getNumChildElements(), 3);

    // A tree exactly maxPlainXmlDepth deep is accepted; one level more was refused above.
    EXPECT_NE (read (makeXmlBlob (nested (maxPlainXmlDepth))), nullptr);

    // A length beyond the data reads to the data's end; bytes after the zero are never read.
    auto longLength = header (stateBlobMagic, 1000, "<S b=\"2\"/>");
    // The header claims 1000 bytes, but the read stops at the data's end.
    EXPECT_NE (read (longLength), nullptr);
    auto withTrailer = makeXmlBlob ("<S/>");
    withTrailer.append ("\x01\x02garbage<", 10);
    EXPECT_NE (read (withTrailer), nullptr);

    // A length shorter than the text cuts it.
    EXPECT_EQ (read (header (stateBlobMagic, 3, "<S/>")), nullptr);
    EXPECT_NE (read (header (stateBlobMagic, 4, "<S/>xyz")), nullptr);
}
