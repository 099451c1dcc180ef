/*
 * Turns a saved binary block into an XML tree, but lets JUCE's recursive parser see the text only
 * after a scan without recursion has accepted it. readStateBlock checks the header, the stored
 * length and the UTF-8 in turn, has PlainXmlScanner walk the text, then parses it and measures the
 * depth of the resulting tree. That order must stay, since the scan is what bounds the parser's
 * recursion. The remaining functions find elements and read numbers from them, clamping or
 * refusing what is out of range.
 */
#include "processor/StateXml.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace StateXml
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356;

using CharPointer = juce::String::CharPointerType;

bool isNameChar (juce::juce_wchar c)
{
    // The characters JUCE's XML parser takes into tag and attribute names.
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

/** A strict single-pass reader of the subset of XML that JUCE's writer produces. It keeps its
    own stack of open elements, so it never recurses however deep the input claims to be. */
class PlainXmlScanner
{
public:
    // Keeps only a pointer into the text, so the string must outlive the scanner.
    PlainXmlScanner (const juce::String& text, int maxDepth)
        : p (text.getCharPointer()), maximumDepth (maxDepth)
    {
    }

    // Good for one call per scanner, because the read position and the open elements are not
    // reset.
    bool scanDocument()
    {
        if (!skipMarkupOutsideElements())
            return false;

        // Also refuses an empty text and a document type declaration, since '!' is not a name
        // character.
        if (*p != '<' || !isNameChar (p[1]))
            return false;

        while (true)
        {
            if (*p == 0)
                return false;

            // Must come before the tag branches: "<!--" and "<![CDATA[" begin with '<' too, and
            // scanStartTag would refuse them for having no name.
            if (const auto skipped = skipIgnoredMarkup (true); skipped != Skipped::nothing)
            {
                if (skipped == Skipped::unterminated)
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (!scanEndTag())
                    return false;
                if (openElements.empty())
                    return true; // JUCE reads nothing after the root element
            }
            else if (*p == '<')
            {
                if (!scanStartTag())
                    return false;
                if (openElements.empty())
                    return true; // an empty root element
            }
            else if (*p == '&')
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

private:
    bool startsWith (const char* ascii) const
    {
        // Compares on a copy, so p stays put. The text's closing zero matches no character of the
        // pattern, which keeps the comparison from running past the end.
        auto q = p;
        for (; *ascii != 0; ++ascii, ++q)
            if (*q != (juce::juce_wchar) (unsigned char)*ascii)
                return false;
        return true;
    }

    bool skipPast (const char* terminator)
    {
        const auto length = (int)std::strlen (terminator);
        while (*p != 0)
        {
            if (startsWith (terminator))
            {
                p += length;
                return true;
            }
            ++p;
        }
        return false;
    }

    void skipWhitespace()
    {
        while (*p != 0 && juce::CharacterFunctions::isWhitespace (*p))
            ++p;
    }

    // Keeps "nothing to skip here" apart from "opened but never closed": scanning goes on after
    // the first and fails on the second.
    enum class Skipped
    {
        nothing,
        markup,
        unterminated
    };

    /** Skips a comment or a processing instruction (the XML declaration is one), and inside
        elements a CDATA section, when one starts here. */
    Skipped skipIgnoredMarkup (bool insideElements)
    {
        const char* terminator = startsWith ("<!--")                          ? "-->"
                                 : startsWith ("<?")                          ? "?>"
                                 : insideElements && startsWith ("<![CDATA[") ? "]]>"
                                                                              : nullptr;
        if (terminator == nullptr)
            return Skipped::nothing;
        return skipPast (terminator) ? Skipped::markup : Skipped::unterminated;
    }

    /** White space, the XML declaration, comments and processing instructions before the root. */
    bool skipMarkupOutsideElements()
    {
        while (true)
        {
            skipWhitespace();
            const auto skipped = skipIgnoredMarkup (false);
            if (skipped != Skipped::markup)
                return skipped == Skipped::nothing;
        }
    }

    juce::String scanName()
    {
        const auto start = p;
        while (isNameChar (*p))
            ++p;
        return juce::String (start, p);
    }

    bool scanStartTag()
    {
        ++p;
        const auto name = scanName();
        if (name.isEmpty())
            return false;

        // Tested before the element is pushed, so empty elements count too. With a limit of 256,
        // an element at level 257 finds 256 open and is refused.
        if ((int)openElements.size() >= maximumDepth)
            return false;

        while (true)
        {
            skipWhitespace();

            // An empty element is never pushed. If the stack is empty after a start tag, that tag
            // was therefore the whole root.
            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                openElements.push_back (name);
                return true;
            }

            // The closing zero is no name character, so a tag cut off by the end of the text fails
            // here and the loop ends.
            if (!isNameChar (*p) || !scanAttribute())
                return false;
        }
    }

    bool scanAttribute()
    {
        scanName();
        skipWhitespace();
        if (*p != '=')
            return false;
        ++p;
        skipWhitespace();

        // Only the same kind of quote closes the value, so an apostrophe may stand inside double
        // quotes.
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        while (*p != quote)
        {
            if (*p == 0)
                return false;
            if (*p == '&')
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        return true;
    }

    bool scanEndTag()
    {
        p += 2;
        const auto name = scanName();
        skipWhitespace();
        // The end tag must name the innermost open element, letter case included: "<A><B></A>"
        // fails at "</A>" because B is still open. The emptiness test has to precede back().
        if (*p != '>' || openElements.empty() || openElements.back() != name)
            return false;
        ++p;
        openElements.pop_back();
        return true;
    }

    /** An entity reference that JUCE resolves on the spot: one of the five predefined names or
        a character reference to a real character. JUCE would look anything else up in a
        document type declaration or skip ahead to the next semicolon anywhere in the text. */
    bool scanReference()
    {
        ++p;
        for (auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            // The semicolon is part of each name, so "&amp" without one is refused, while "&AMP;"
            // passes because case is ignored.
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int)std::strlen (name)) == 0)
            {
                p += (int)std::strlen (name);
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        std::int64_t code = 0;
        int digits = 0;
        for (; *p != ';'; ++p)
        {
            const int value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                  : (*p >= '0' && *p <= '9' ? (int)(*p - '0') : -1);
            // The digit limits, which count leading zeros, keep code far inside 64 bits: at most
            // 0xffffffff in hex and 999999999999 in decimal. The end of the text gives -1 and
            // fails here too.
            if (value < 0 || ++digits > (hex ? 8 : 12))
                return false;
            // For "&#x41;" this goes from 4 to 4 * 16 + 1 = 65.
            code = code * (hex ? 16 : 10) + value;
        }
        ++p;

        const bool surrogate = code >= 0xd800 && code <= 0xdfff;
        return digits > 0 && code > 0 && code <= 0x10ffff && !surrogate;
    }

    CharPointer p;
    const int maximumDepth;
    // Names of the elements still open, innermost last; the size is the current nesting depth.
    std::vector<juce::String> openElements;
};

// Uses a list of pending elements in place of recursion, and counts the root as level 1 just as
// the scanner does.
bool treeDepthWithin (const juce::XmlElement& root, int maxDepth)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        // Copied, not referenced: pop_back destroys the entry and emplace_back may move the
        // storage.
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return false;
        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.emplace_back (child, depth + 1);
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    // The block holds the magic in bytes 0 to 3, the length in bytes 4 to 7 and the text from byte
    // 8. A stored length of 0x80000000 or more turns negative in the cast and is refused below.
    const auto storedLength = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // Subtracts from the block size because adding 8 to a huge stored length could overflow. A
    // block of 108 bytes allows up to 100 bytes of text; bytes after the text are ignored.
    if (storedLength <= 0 || storedLength > sizeInBytes - 8)
        return {};

    const auto* bytes = static_cast<const char*> (data) + 8;
    if (!juce::CharPointer_UTF8::isValidString (bytes, storedLength))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, storedLength);
    if (!isPlainDocumentWithin (text, maximumDepth))
        return {};

    auto xml = juce::parseXML (text);
    if (xml == nullptr || !treeDepthWithin (*xml, maximumDepth))
        return {};

    return xml;
}

bool isPlainDocumentWithin (const juce::String& text, int maxDepth)
{
    return PlainXmlScanner (text, maxDepth).scanDocument();
}

bool tagNameMatches (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, juce::StringRef name)
{
    // Looks at direct children only, not at deeper descendants.
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (tagNameMatches (*child, name))
            return child;
    return nullptr;
}

int readInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    // One above the largest int, so that -2147483648 can still be formed exactly. Clamping after
    // each digit keeps the product small: "9999999999" stops at 2147483648 and returns 2147483647,
    // or -2147483648 with a minus sign.
    constexpr std::int64_t limit = (std::int64_t)std::numeric_limits<int>::max() + 1;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (limit, value * 10 + (std::int64_t) (*p - '0'));

    if (negative)
        return (int)std::max ((std::int64_t)std::numeric_limits<int>::min(), -value);
    return (int)std::min ((std::int64_t)std::numeric_limits<int>::max(), value);
}

int readNoteToken (const juce::String& token)
{
    const auto trimmed = token.trim();
    // The length limit counts leading zeros: "007" gives 7, but "0127" gives -1. A sign is no
    // digit, so "-1" is refused as well.
    if (trimmed.isEmpty() || trimmed.length() > 3 || !trimmed.containsOnly ("0123456789"))
        return -1;
    const int note = trimmed.getIntValue();
    return note < 128 ? note : -1;
}

int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    // Only a missing attribute yields the default; one that is present but empty or not a number
    // reads as 0.
    if (!element.hasAttribute (name))
        return defaultValue;
    return readInt (element.getStringAttribute (name));
}
} // namespace StateXml
