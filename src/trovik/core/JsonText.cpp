#include "trovik/core/JsonText.h"

namespace trovik::json
{
namespace
{
constexpr int indentSize = 2;

void writeEscapedString (juce::MemoryOutputStream& out, const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b"; break;
            case '\f': out << "\\f"; break;
            case '\t': out << "\\t"; break;
            case '\r': out << "\\r"; break;
            case '\n': out << "\\n"; break;
            default:
                if (c < 32 || c == 127)
                {
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                }
                else
                {
                    char utf8[8] {};
                    auto numBytes = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
                    juce::CharPointer_UTF8 (utf8).write (c);
                    out.write (utf8, numBytes);
                }
                break;
        }
    }
}

juce::String formatDouble (double value, int maximumDecimalPlaces)
{
    auto text = juce::var (value).toString();
    auto dot = text.indexOfChar ('.');

    if (dot < 0 || text.containsAnyOf ("eE") || text.length() - dot - 1 <= maximumDecimalPlaces)
        return text;

    // JUCE 7 ignores the decimal-place limit for doubles; apply it and drop trailing zeros.
    text = juce::String (value, juce::jmax (1, maximumDecimalPlaces));
    while (text.endsWithChar ('0') && ! text.endsWith (".0"))
        text = text.dropLastCharacters (1);
    return text;
}

void writeNewLineAndIndent (juce::MemoryOutputStream& out, int indent)
{
    out << "\r\n";
    out.writeRepeatedByte (' ', (size_t) indent);
}

void write (juce::MemoryOutputStream& out, const juce::var& value, int indent, Layout layout, int decimals)
{
    const bool oneLine = layout == Layout::oneLine;

    if (value.isString())
    {
        out << '"';
        writeEscapedString (out, value.toString());
        out << '"';
    }
    else if (value.isVoid() || value.isUndefined())
    {
        out << "null";
    }
    else if (value.isBool())
    {
        out << ((bool) value ? "true" : "false");
    }
    else if (value.isInt() || value.isInt64())
    {
        out << value.toString();
    }
    else if (value.isDouble())
    {
        auto d = (double) value;
        out << (std::isfinite (d) ? formatDouble (d, decimals) : juce::String ("null"));
    }
    else if (auto* array = value.getArray())
    {
        out << '[';
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << (oneLine ? ", " : ",");
            if (! oneLine)
                writeNewLineAndIndent (out, indent + indentSize);
            write (out, array->getReference (i), indent + indentSize, layout, decimals);
        }
        if (! oneLine && ! array->isEmpty())
            writeNewLineAndIndent (out, indent);
        out << ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out << '{';
        if (! oneLine)
            out << "\r\n";
        for (int i = 0; i < properties.size(); ++i)
        {
            if (! oneLine)
                out.writeRepeatedByte (' ', (size_t) (indent + indentSize));
            out << '"';
            writeEscapedString (out, properties.getName (i).toString());
            out << "\": ";
            write (out, properties.getValueAt (i), indent + indentSize, layout, decimals);
            if (i < properties.size() - 1)
                out << (oneLine ? ", " : ",\r\n");
            else if (! oneLine)
                out << "\r\n";
        }
        if (! oneLine)
            out.writeRepeatedByte (' ', (size_t) indent);
        out << '}';
    }
    else
    {
        // Methods, binary data and non-dynamic objects have no JSON form.
        out << "null";
    }
}
} // namespace

juce::String toText (const juce::var& value, Layout layout, int maximumDecimalPlaces)
{
    juce::MemoryOutputStream out (1024);
    write (out, value, 0, layout, maximumDecimalPlaces);
    return out.toUTF8();
}

bool nestingDepthWithin (const juce::String& text, int maximumDepth)
{
    int depth = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (inString)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isNumberCharacter (char c) { return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// JUCE's parser accumulates the integer part of a number in an int64 and overflows (undefined
// behaviour) from 19 digits on. Such numbers are handed to it in exponent form instead, which
// it reads as a double: the value stays a huge number that readers then clamp.
juce::String withLongIntegersAsDoubles (const juce::String& text)
{
    constexpr size_t longestSafeIntegerPart = 18;
    const char* const bytes = text.toRawUTF8();
    const size_t length = std::strlen (bytes);

    juce::MemoryOutputStream rewritten;
    size_t copiedUpTo = 0;
    bool inString = false;

    for (size_t i = 0; i < length; ++i)
    {
        const char c = bytes[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
        {
            inString = true;
            continue;
        }

        const bool startsNumber = isDigit (c)
                                  && (i == 0 || ! isNumberCharacter (bytes[i - 1])
                                      || (bytes[i - 1] == '-' && (i < 2 || ! isNumberCharacter (bytes[i - 2]))));
        if (! startsNumber)
            continue;

        size_t digitsEnd = i;
        while (digitsEnd < length && isDigit (bytes[digitsEnd]))
            ++digitsEnd;
        size_t tokenEnd = digitsEnd;
        while (tokenEnd < length && isNumberCharacter (bytes[tokenEnd]))
            ++tokenEnd;

        if (digitsEnd - i > longestSafeIntegerPart)
        {
            auto token = juce::String::fromUTF8 (bytes + i, (int) (tokenEnd - i));
            auto value = juce::jmin (token.getDoubleValue(), std::numeric_limits<double>::max());
            rewritten.write (bytes + copiedUpTo, i - copiedUpTo);
            rewritten << juce::String (value, 17, true);
            copiedUpTo = tokenEnd;
        }

        i = tokenEnd - 1;
    }

    if (copiedUpTo == 0)
        return text;

    rewritten.write (bytes + copiedUpTo, length - copiedUpTo);
    return rewritten.toUTF8();
}
} // namespace

juce::Result parse (const juce::String& text, juce::var& result, int maximumDepth)
{
    result = juce::var();

    if (! nestingDepthWithin (text, maximumDepth))
        return juce::Result::fail ("JSON nesting is too deep");

    return juce::JSON::parse (withLongIntegersAsDoubles (text), result);
}

juce::String stringMember (const juce::var& object, const juce::Identifier& key)
{
    const auto value = object.getProperty (key, {});
    return value.isString() ? value.toString() : juce::String();
}

bool hasOnlyAllowedKeys (const juce::var& value, const juce::StringArray& allowed)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return false;

    for (const auto& property : object->getProperties())
        if (! allowed.contains (property.name.toString()))
            return false;
    return true;
}
} // namespace trovik::json
