#include "trovik/core/JsonText.h"

#include <cstring>
#include <vector>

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

namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isNumberCharacter (char c) { return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }
bool isAsciiWhitespace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

enum class Scan
{
    ok,
    tooDeep,
    signWithoutDigits
};

/** One number whose digits JUCE's parser cannot read safely. */
struct UnsafeNumber
{
    size_t start, integerEnd, exponentStart, exponentEnd, end;
};

/** The length of the well-formed UTF-8 sequence starting at bytes[i] (Unicode's table of
    well-formed byte sequences: no overlong forms, surrogates or values past U+10FFFF), or 0. */
size_t wellFormedSequenceLength (const unsigned char* bytes, size_t length, size_t i)
{
    const auto within = [&] (size_t offset, unsigned char low, unsigned char high)
    { return i + offset < length && bytes[i + offset] >= low && bytes[i + offset] <= high; };
    const auto continuations = [&] (size_t from, size_t to)
    {
        for (auto offset = from; offset <= to; ++offset)
            if (! within (offset, 0x80, 0xbf))
                return false;
        return true;
    };

    const auto lead = bytes[i];
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuations (1, 1) ? 2 : 0;
    if (lead == 0xe0)
        return within (1, 0xa0, 0xbf) && continuations (2, 2) ? 3 : 0;
    if (lead == 0xed)
        return within (1, 0x80, 0x9f) && continuations (2, 2) ? 3 : 0;
    if (lead >= 0xe1 && lead <= 0xef)
        return continuations (1, 2) ? 3 : 0;
    if (lead == 0xf0)
        return within (1, 0x90, 0xbf) && continuations (2, 3) ? 4 : 0;
    if (lead == 0xf4)
        return within (1, 0x80, 0x8f) && continuations (2, 3) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3)
        return continuations (1, 3) ? 4 : 0;
    return 0;
}

// JUCE decodes ill-formed UTF-8 leniently: a stray byte can read as a quote, a digit, or white
// space over which it skips the bytes that follow. Each ill-formed byte is replaced by U+FFFD
// first, so the checks below and JUCE read the same characters (well-formed text is unchanged).
juce::String withWellFormedUtf8 (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto length = std::strlen (text.toRawUTF8());

    juce::MemoryOutputStream repaired;
    size_t copiedUpTo = 0;
    for (size_t i = 0; i < length;)
    {
        if (const auto sequence = wellFormedSequenceLength (bytes, length, i); sequence > 0)
        {
            i += sequence;
            continue;
        }

        repaired.write (bytes + copiedUpTo, i - copiedUpTo);
        repaired << "\xef\xbf\xbd";
        copiedUpTo = ++i;
    }

    if (copiedUpTo == 0)
        return text;

    repaired.write (bytes + copiedUpTo, length - copiedUpTo);
    return repaired.toUTF8();
}

constexpr size_t longestSafeIntegerPart = 18;
constexpr size_t longestSafeExponent = 4;
constexpr const char* const largestSafeExponent = "9999";

// Where JUCE's number reader would find the exponent digits of the number starting at `start`
// (after the integer digits, an optional fraction, "e" or "E" and an optional sign).
UnsafeNumber locateNumberParts (const char* bytes, size_t length, size_t start)
{
    UnsafeNumber number { start, start, 0, 0, start };
    auto p = start;
    while (p < length && isDigit (bytes[p]))
        ++p;
    number.integerEnd = p;

    if (p < length && bytes[p] == '.')
        for (++p; p < length && isDigit (bytes[p]);)
            ++p;

    number.exponentStart = number.exponentEnd = p;
    if (p < length && (bytes[p] == 'e' || bytes[p] == 'E'))
    {
        auto q = p + 1;
        if (q < length && (bytes[q] == '+' || bytes[q] == '-'))
            ++q;
        number.exponentStart = q;
        while (q < length && isDigit (bytes[q]))
            ++q;
        number.exponentEnd = q;
    }

    auto end = number.exponentEnd;
    while (end < length && isNumberCharacter (bytes[end]))
        ++end;
    number.end = end;
    return number;
}

bool isUnsafe (const char* bytes, const UnsafeNumber& number)
{
    auto firstSignificant = number.exponentStart;
    while (firstSignificant < number.exponentEnd && bytes[firstSignificant] == '0')
        ++firstSignificant;

    return number.integerEnd - number.start > longestSafeIntegerPart
           || number.exponentEnd - firstSignificant > longestSafeExponent;
}

/** Walks the text as JUCE's parser reads it, without recursing: strings open with either
    quote kind (JUCE also reads single-quoted values) and end at the same unescaped quote, a
    backslash escapes the next character. Counts the nesting of brackets outside strings and
    collects the numbers JUCE would read with an overflowing integer or exponent. JUCE reads
    the character after a minus sign (and white space) as a digit whatever it is, even a quote
    or the end of the text, so a sign without digits is refused. */
Scan scanAsJuceReads (const char* bytes, size_t length, int maximumDepth, std::vector<UnsafeNumber>* unsafeNumbers)
{
    int depth = 0;
    char quote = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const char c = bytes[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return Scan::tooDeep;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
        else if (c == '-')
        {
            auto next = i + 1;
            while (next < length && isAsciiWhitespace (bytes[next]))
                ++next;
            if (next == length || ! isDigit (bytes[next]))
                return Scan::signWithoutDigits;
        }
        else if (isDigit (c) && (i == 0 || ! isNumberCharacter (bytes[i - 1]) || bytes[i - 1] == '-'))
        {
            const auto number = locateNumberParts (bytes, length, i);
            if (unsafeNumbers != nullptr && isUnsafe (bytes, number))
                unsafeNumbers->push_back (number);
            i = number.end - 1;
        }
    }

    return Scan::ok;
}

// JUCE's parser accumulates the integer part of a number in an int64 and the exponent in an
// int, both overflowing (undefined behaviour) on long digit runs. Such numbers are handed to
// it in a form it reads safely: a longer exponent as the largest one that still means
// "out of range" (infinity or zero, as JUCE gives for 1e400), a long integer part in exponent
// form, which it reads as a double: the value stays a huge number that readers then clamp.
juce::String withSafeNumbers (const char* bytes, size_t length, const std::vector<UnsafeNumber>& numbers)
{
    juce::MemoryOutputStream rewritten;
    size_t copiedUpTo = 0;

    for (const auto& number : numbers)
    {
        juce::MemoryOutputStream token;
        token.write (bytes + number.start, number.exponentStart - number.start);
        auto firstSignificant = number.exponentStart;
        while (firstSignificant < number.exponentEnd && bytes[firstSignificant] == '0')
            ++firstSignificant;
        if (number.exponentEnd - firstSignificant > longestSafeExponent)
            token << largestSafeExponent;
        else
            token.write (bytes + number.exponentStart, number.exponentEnd - number.exponentStart);

        auto safe = token.toString();
        if (number.integerEnd - number.start > longestSafeIntegerPart)
            safe = juce::String (juce::jmin (safe.getDoubleValue(), std::numeric_limits<double>::max()), 17, true);

        rewritten.write (bytes + copiedUpTo, number.start - copiedUpTo);
        rewritten << safe;
        copiedUpTo = number.exponentEnd;
    }

    rewritten.write (bytes + copiedUpTo, length - copiedUpTo);
    return rewritten.toUTF8();
}
} // namespace

bool nestingDepthWithin (const juce::String& text, int maximumDepth)
{
    const auto wellFormed = withWellFormedUtf8 (text);
    const char* const bytes = wellFormed.toRawUTF8();
    return scanAsJuceReads (bytes, std::strlen (bytes), maximumDepth, nullptr) != Scan::tooDeep;
}

juce::Result parse (const juce::String& text, juce::var& result, int maximumDepth)
{
    result = juce::var();

    const auto wellFormed = withWellFormedUtf8 (text);
    const char* const bytes = wellFormed.toRawUTF8();
    const auto length = std::strlen (bytes);
    std::vector<UnsafeNumber> unsafeNumbers;

    switch (scanAsJuceReads (bytes, length, maximumDepth, &unsafeNumbers))
    {
        case Scan::tooDeep:
            return juce::Result::fail ("JSON nesting is too deep");
        case Scan::signWithoutDigits:
            return juce::Result::fail ("Syntax error in number");
        case Scan::ok:
            break;
    }

    return juce::JSON::parse (unsafeNumbers.empty() ? wellFormed : withSafeNumbers (bytes, length, unsafeNumbers), result);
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
