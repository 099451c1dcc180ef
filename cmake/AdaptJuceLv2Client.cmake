# JUCE 7.0.5's LV2 client reads a host's time:Position for its play head, but takes the beat
# position only from time:beat, which Ardour and jalv never send: they send time:bar and
# time:barBeat, which the client keeps as a bar count or drops. The plug-in was then left with the
# frame at the host's tempo, which is not the host's beat once its tempo map changes anywhere
# before the position. It also takes time:beatsPerMinute as quarter notes a minute, which LV2
# counts in the meter's beat unit.
#
# vexla_adapt_juce_lv2_client() writes, at configure time, a copy of JUCE's LV2 client into the
# build folder with a few lines changed so that its play head also reads time:barBeat, reports
# quarterNotePosition and quarterNoteTempo (src/processor/Lv2TimePosition.h) as the beat position
# and the tempo, counted as the host counts them (lv2BeatCountingOf the host's features), and
# builds the LV2 plug-in from that copy. Nothing of JUCE is kept in the repository: the changes
# are the replacements below, each of which must match exactly once, or the configure step
# fails.

# Replaces the one occurrence of `anchor` in the variable named by `text_var` with `replacement`.
function(vexla_replace_once text_var anchor replacement)
    string(FIND "${${text_var}}" "${anchor}" first)
    string(FIND "${${text_var}}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "Adapting JUCE's LV2 client: expected exactly one \"${anchor}\" in juce_LV2_Client.cpp")
    endif()
    string(REPLACE "${anchor}" "${replacement}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

function(vexla_adapt_juce_lv2_client)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${module_path}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
    file(READ "${original}" client)

    vexla_replace_once(client "#include <fstream>\n"
        "#include <fstream>\n#include \"processor/Lv2TimePosition.h\"\n")
    vexla_replace_once(client "        const LV2_Atom* atomBeat           = nullptr;\n"
        "        const LV2_Atom* atomBeat           = nullptr;\n        const LV2_Atom* atomBarBeat        = nullptr;\n")
    vexla_replace_once(client "{ mLV2_TIME__beat,              &atomBeat },\n"
        "{ mLV2_TIME__beat,              &atomBeat },\n                                        { mLV2_TIME__barBeat,           &atomBarBeat },\n")
    vexla_replace_once(client "        info->setBpm (parser.parseNumericAtom<float> (atomBeatsPerMinute));\n        info->setPpqPosition (parser.parseNumericAtom<double> (atomBeat));\n"
        [=[
        const auto valueOf = [this] (const LV2_Atom* atom)
        {
            const auto parsed = parser.parseNumericAtom<double> (atom);
            return parsed.hasValue() ? std::optional<double> (*parsed) : std::nullopt;
        };
        const auto quarters = quarterNotePosition ({ valueOf (atomBeat), valueOf (atomBar), valueOf (atomBarBeat),
                                                     valueOf (atomBeatsPerBar), valueOf (atomBeatUnit) },
                                                   beatCounting);
        info->setPpqPosition (quarters.has_value() ? Optional<double> (*quarters) : Optional<double>());
        const auto tempo = quarterNoteTempo (valueOf (atomBeatsPerMinute), valueOf (atomBeatUnit), beatCounting);
        info->setBpm (tempo.has_value() ? Optional<double> (*tempo) : Optional<double>());
]=])
    vexla_replace_once(client "    void invalidate() { info = nullopt; }\n"
        "    void invalidate() { info = nullopt; }\n\n    Lv2BeatCounting beatCounting = Lv2BeatCounting::inBeatUnits;\n")
    vexla_replace_once(client "    void activate() {}\n"
        "    void activate() {}\n\n    void setBeatCounting (Lv2BeatCounting counting) { playHead.beatCounting = counting; }\n")
    vexla_replace_once(client "            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };\n"
        [=[
            std::vector<const char*> featureUris;
            for (auto feature = features; *feature != nullptr; ++feature)
                featureUris.push_back ((*feature)->URI);
            auto* instance = new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };
            instance->setBeatCounting (lv2BeatCountingOf (featureUris.data(), (int) featureUris.size()));
            return instance;
]=])
    vexla_replace_once(client "    X (LV2_TIME__bar)\n   #undef X"
        "    X (LV2_TIME__bar)\n    X (LV2_TIME__barBeat)\n   #undef X")

    # Written only when it changes, so a new configure does not rebuild the plug-in.
    set(adapted "${CMAKE_BINARY_DIR}/juce_lv2_client/juce_LV2_Client.cpp")
    file(WRITE "${adapted}.new" "${client}")
    configure_file("${adapted}.new" "${adapted}" COPYONLY)
    file(REMOVE "${adapted}.new")

    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${adapted}")
endfunction()
