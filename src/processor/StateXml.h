#pragma once

#include <JuceHeader.h>

#include <memory>

/** The XML side of the saved plug-in state: the binary envelope that JUCE's copyXmlToBinary
    writes, read so that a foreign or damaged block can never crash the host, and the lookups
    and number readers the state reader uses on its elements. */
namespace StateXml
{
/** Deepest element nesting accepted in a state document. JUCE's XML parser (and the
    destructor of the tree it builds) recurses once per level without a limit. */
inline constexpr int maximumDepth = 256;

/** The document inside a block that copyXmlToBinary wrote, or null when the block is not one:
    8 bytes or less, another magic, a stored length of 0 or less or longer than the block,
    text that is not valid UTF-8, a document type declaration, text that is not plain
    well-formed XML, or elements nested deeper than maximumDepth. */
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

/** True when the text is one plain well-formed XML document (optional declaration, comments
    and processing instructions, one root element with quoted attributes, text, character and
    the five predefined entity references, CDATA; no document type declaration) whose elements
    nest no deeper than maximumDepth. Whatever passes is parsed by JUCE into exactly that
    structure, so the parse recurses no deeper. */
bool isPlainDocumentWithin (const juce::String& text, int maximumDepth);

/** The element's tag compared with a name ignoring letter case. Unlike
    juce::XmlElement::hasTagName it never asserts when only the case differs. */
bool tagNameMatches (const juce::XmlElement& element, juce::StringRef name);

/** The first child element whose tag matches the name ignoring case; null when none does. */
const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, juce::StringRef name);

/** Reads an integer the way juce::String::getIntValue does (leading white space, an optional
    minus sign, digits up to the first other character, 0 without digits) but saturates at the
    int range instead of wrapping around. */
int readInt (const juce::String& text);

/** A MIDI note from one token of a comma-separated note list: the token trimmed must be one
    to three decimal digits with a value below 128, else -1. */
int readNoteToken (const juce::String& token);

/** The attribute read with readInt; defaultValue when the attribute is absent. */
int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue);
} // namespace StateXml
