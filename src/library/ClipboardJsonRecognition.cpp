/*
 * Tests whether text is usable JSON by parsing it generically to find its kind, then running that
 * kind's own parser into a local object that is discarded.
 */
#include "library/ClipboardJsonRecognition.h"

#include "engine/PatternData.h"
#include "engine/RowPattern.h"
#include "engine/SongJson.h"
#include "trovik/core/JsonText.h"

bool isRecognizedClipboardJson (const juce::String& text)
{
    juce::var root;
    if (trovik::json::parse (text, root).failed())
        return false;

    auto* object = root.getDynamicObject();
    if (object == nullptr || root.isArray())
        return false;

    juce::String error;
    if (object->hasProperty ("sections"))
    {
        SongMode::SectionedProject project;
        return SongMode::parseSongJson (project, text, error) && !project.sections.empty();
    }

    if (object->hasProperty ("sequence"))
    {
        SongMode::SongChain chain;
        return SongMode::parseSequenceJson (chain, text, error) && !chain.sequence.empty();
    }

    if (object->hasProperty ("instruments") && object->getProperty ("instruments").isObject())
    {
        try
        {
            // The pattern is converted only when the probability check returned no message. An
            // exception from either step counts as not recognised.
            return Vexla::validateProbabilities (root).isEmpty() && !Vexla::patternFromVar (root).instruments.empty();
        }
        catch (...)
        {
            return false;
        }
    }

    return false;
}
