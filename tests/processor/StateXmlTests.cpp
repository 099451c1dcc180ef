/*
 * Checks the reader that turns a host's saved state block back into XML, and the helpers that pull
 * names and numbers out of that XML. A block is written by JUCE's own copyXmlToBinary or crafted
 * by blockOfText and blockAround, the latter taking the stored length separately from the text. It
 * then goes through read(), where a null result means that the block was refused. The remaining
 * tests work on already parsed XML or plain text, and fix how lenient tag matching, integer
 * parsing and note tokens are.
 */
#include "processor/StateTestSupport.h"
#include "processor/StateXml.h"

#include <gtest/gtest.h>

#include <limits>

using vexla::test::blockAround;
using vexla::test::blockOfText;

namespace
{
std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& block)
{
    return StateXml::readStateBlock (block.getData(), (int)block.getSize());
}

// Puts each element inside the one before it, so a depth of 2 gives "<a><a></a></a>". The text is
// well formed at any depth, which leaves the nesting itself as the only ground for refusing it.
juce::String nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return juce::String (text);
}
} // namespace

TEST (StateXml, ReadsWhatCopyXmlToBinaryWrites)
{
    juce::XmlElement root ("VexlaState");
    // Mixes characters that XML has to escape, a line break and a tab, and UTF-8 sequences of two
    // and four bytes. If writing or reading altered one of them, the comparison at the end would
    // fail.
    const juce::String awkward = juce::String ("a \"quoted\" <tag> & 'apostrophe'\r\nline\ttab ") + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9 \xf0\x9f\xa5\x81"));
    root.setAttribute ("jsonPayload", awkward);
    root.createNewChildElement ("Child")->setAttribute ("id", 3);
    root.createNewChildElement ("Empty");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);

    const auto xml = read (block);
    ASSERT_NE (xml, nullptr);
    // With false as the second argument, the order of the attributes counts as well as their
    // values.
    EXPECT_TRUE (xml->isEquivalentTo (&root, false));
    EXPECT_EQ (xml->getStringAttribute ("jsonPayload"), awkward);

    // Bytes after the stored text (a host that pads the block) are not read.
    block.append ("\x01\x02garbage", 9);
    ASSERT_NE (read (block), nullptr);
}

TEST (StateXml, RefusesForeignAndDamagedBlocks)
{
    const auto good = blockOfText ("<VexlaState a=\"1\"/>");
    // The control for the table below: several cases are built from this block, so their refusal
    // proves something only if the untouched block is readable.
    ASSERT_NE (read (good), nullptr);

    // The 19 bytes of bare text, without a header. blockAround adds one with a length of the
    // test's choosing, so 0, -5 and 400 all misstate the same text.
    const juce::MemoryBlock text ("<VexlaState a=\"1\"/>", 19);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. Subtracting 1 from sizeof leaves out
    // the literal's terminating zero.
    const char invalidUtf8[] = "<VexlaState a=\"\xff\xfe\"/>";
    const juce::MemoryBlock invalidUtf8Text (invalidUtf8, sizeof (invalidUtf8) - 1);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // In JUCE's layout a magic number and a text length, four bytes each, come before the text, so
    // the eight-byte case holds a header and nothing else. The label "257 nested elements" is
    // right as long as maximumDepth is 256.
    const Case cases[] = {
        {"eight bytes", juce::MemoryBlock (good.getData(), 8)},
        {"another magic", wrongMagic},
        {"stored length 0", blockAround (text, 0)},
        {"negative stored length", blockAround (text, -5)},
        {"stored length past the block (truncated)", blockAround (text, 400)},
        {"invalid UTF-8", blockAround (invalidUtf8Text, (int)invalidUtf8Text.getSize())},
        {"not XML", blockOfText ("{\"VexlaState\": 1}")},
        {"text starting with a zero byte", blockAround (juce::MemoryBlock (4, true), 4)},
        {"unclosed root", blockOfText ("<VexlaState><LivePattern>")},
        {"mismatched end tag", blockOfText ("<VexlaState><a></b></VexlaState>")},
        {"document type with entities", blockOfText ("<!DOCTYPE x [<!ENTITY e \"<a><a>\">]><VexlaState>&e;</VexlaState>")},
        {"unknown entity", blockOfText ("<VexlaState a=\"&bogus;\"/>")},
        {"character reference to nothing", blockOfText ("<VexlaState a=\"&#0;\"/>")},
        {"40000 nested elements", blockOfText (nested (40000))},
        {"257 nested elements", blockOfText (nested (StateXml::maximumDepth + 1))},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (read (c.block), nullptr);
    }

    // A null pointer has to be refused even though the size claims 100 bytes. The next check is
    // the other side of the depth limit: exactly maximumDepth levels are still read.
    EXPECT_EQ (StateXml::readStateBlock (nullptr, 100), nullptr);
    EXPECT_NE (read (blockOfText (nested (StateXml::maximumDepth))), nullptr);
}

TEST (StateXml, AcceptsCommentsDeclarationsCdataAndReferences)
{
    // The comment and the CDATA section hold opening tags that are never closed, so a check of
    // nesting has to skip both. The text after the root is not well formed either, yet the block
    // is accepted.
    const auto xml = read (blockOfText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n"
                                        "<VexlaState a='x &amp; &lt;&#65;&#x42;'><?pi data?><!-- <a> --><Child><![CDATA[<b><b>]]></Child></VexlaState>"
                                        "<trailing text that JUCE never reads"));
    ASSERT_NE (xml, nullptr);
    // &#65; is decimal 65, "A", and &#x42; is hexadecimal 66, "B", so the value becomes "x & <AB".
    EXPECT_EQ (xml->getStringAttribute ("a"), "x & <AB");
    // The processing instruction and the comment inside the root leave no child behind; Child is
    // the only one.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Child");
}

TEST (StateXml, TagNamesMatchIgnoringCase)
{
    const auto xml = juce::parseXML ("<vexlastate><livepattern n='1'/><LivePattern n='2'/></vexlastate>");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (StateXml::tagNameMatches (*xml, "VexlaState"));
    EXPECT_FALSE (StateXml::tagNameMatches (*xml, "VexlaStat"));

    // The first match in document order wins, even over a later one with the exact case: n is 1,
    // not 2.
    const auto* child = StateXml::firstChildNamed (*xml, "LivePattern");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getIntAttribute ("n"), 1);
    EXPECT_EQ (StateXml::firstChildNamed (*xml, "SongChain"), nullptr);
}

TEST (StateXml, IntegersSaturateInsteadOfWrapping)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"+3", 0}, // as juce::String::getIntValue: only a minus sign
        {"4294967332", std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min()},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (StateXml::readInt (c.text), c.expected);
    }
}

TEST (StateXml, NoteTokensAreShortDecimalsBelow128)
{
    const struct
    {
        const char* token;
        int expected;
    } cases[] = {
        {"36", 36},
        {" 38 ", 38},
        {"0", 0},
        {"127", 127},
        {"128", -1},
        {"200", -1},
        {" x ", -1},
        {"", -1},
        {"-1", -1},
        {"36a", -1},
        {"0036", -1},
        {"4294967332", -1}, // would wrap to 36
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.token);
        EXPECT_EQ (StateXml::readNoteToken (c.token), c.expected);
    }
}
