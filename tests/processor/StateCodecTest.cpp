/*
 * Tests the state codec: createStateTree and the lock and UI-flag writers on the save side, and
 * readStateTree and readStateBlob on the restore side, plus the parameter-tree helpers. The
 * restore tests show which states are accepted, how the engine id falls back, which UI values
 * survive and how they are clamped or dropped, and how parameter values are clamped, replaced by
 * defaults or appended. A round trip checks that a written tree reads back whole. A mutation run
 * then checks that no readable blob yields out-of-range UI values, non-preset lock ids or
 * non-finite parameters. The local helpers build a state tree, restore a blob from XML text and
 * read one parameter's value.
 */
#include "processor/StateCodec.h"

#include "presets/PresetLockGroups.h"
#include "processor/UiState.h"
#include "support/BlobMutator.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tarvel;
using tarvel::test::ids;
using tarvel::test::makeParameterTree;
using tarvel::test::makeStandInDefaults;
using tarvel::test::makeXmlBlob;

namespace
{
// The parameter child type that readStateTree and readStateBlob look for under the state.
const juce::Identifier parameterType { "TarvelParameters" };


juce::ValueTree stateWith (const juce::String& attributes)
{
    // Builds a state tree with the given attributes and an empty parameter child, the least that
    // counts as a state.
    return juce::ValueTree::fromXml ("<TarvelState " + attributes + "><TarvelParameters/></TarvelState>");
}

std::optional<RestoredState> restore (const juce::String& xml, const ParameterDefaults& defaults = {})
{
    const auto blob = makeXmlBlob (xml);
    // Wraps the XML in a blob with makeXmlBlob and reads it back. With the default empty defaults,
    // no values are clamped or appended.
    return readStateBlob (blob.getData(), (int) blob.getSize(), parameterType, defaults);
}

juce::var valueOf (const juce::ValueTree& tree, const juce::String& id)
{
    // Finds the child whose id matches and returns its value property; this is void when the child
    // or the value is missing.
    return tree.getChildWithProperty (ParameterTreeIDs::id, id).getProperty (ParameterTreeIDs::value);
}
} // namespace

TEST (StateCodec, WritesEveryAttributeInOrder)
{
    // The fields are width, height, flag bits, sculpt UI state and context help. 0b10101 sets the
    // first, third and fifth flags. 0x10c is 268: sculptUi 12 in the low 8 bits plus dynamic
    // details in bit 8.
    const StoredUiState ui { 900, 600, 0b10101, 0x10c, true };
    const auto xml = createStateTree ("nimbus", makeParameterTree ({ { "mix", 40.0f } }), ui,
                                      ids ({ "decay", "freeze", "mix" }))
                         .createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TarvelState");

    // freeze is dropped from the locks, giving "decay|mix", and mixPresetLock is written because
    // mix is among them.
    const std::pair<const char*, const char*> expected[] = {
        { "stateVersion", "2" }, { "engine", "nimbus" }, { "editorWidth", "900" }, { "editorHeight", "600" },
        { "characterShowsGranular", "1" }, { "signalShowsTexture", "0" }, { "modulationShowsMovement", "1" },
        { "shimmerShowsHarmonics", "0" }, { "spaceShowsSculpt", "1" }, { "sculptUi", "12" },
        { "sculptDynamicDetails", "1" }, { "showContextHelp", "1" }, { "presetLockedParams", "decay|mix" },
        { "mixPresetLock", "1" }, { "paramLayoutVersion", "15" },
    };
    // The count is checked first so that the indexed loop below cannot run past the expected list.
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (expected));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), expected[i].first);
        EXPECT_EQ (xml->getAttributeValue (i), expected[i].second) << expected[i].first;
    }
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "TarvelParameters");

    // No stored size and no known lock: those attributes are left out.
    const auto bare = createStateTree ("basilica", makeParameterTree ({}), { 0, 600, 0, 0, false }, ids ({ "freeze" }));
    for (auto* absent : { "editorWidth", "editorHeight", "presetLockedParams", "mixPresetLock" })
        EXPECT_FALSE (bare.hasProperty (absent)) << absent;
}

TEST (StateCodec, LockedParametersAreWrittenAndReadBack)
{
    auto state = stateWith ("stateVersion=\"2\"");
    // Writing keeps the given order and duplicates, but drops freeze.
    writeLockedParameters (state, ids ({ "size", "freeze", "mix", "size" }));
    EXPECT_EQ (state.getProperty ("presetLockedParams").toString(), "size|mix|size");
    EXPECT_TRUE (state.hasProperty ("mixPresetLock"));
    EXPECT_EQ (readLockedParameters (state), ids ({ "size", "mix", "size" }));

    // A list with nothing writable removes both lock attributes already present, rather than
    // writing empty ones.
    writeLockedParameters (state, ids ({ "freeze" }));
    EXPECT_FALSE (state.hasProperty ("presetLockedParams"));
    EXPECT_FALSE (state.hasProperty ("mixPresetLock"));

    // Reading trims spaces, skips empty and unknown ids, and matches case exactly, so "Decay" is
    // dropped. mixPresetLock set to 1 or true appends mix unless it is already listed; 0 adds
    // nothing.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "presetLockedParams=\" decay | |mix||noSuch| size \"", ids ({ "decay", "mix", "size" }) },
        { "mixPresetLock=\"1\"", ids ({ "mix" }) },
        { "presetLockedParams=\"decay|mix\" mixPresetLock=\"1\"", ids ({ "decay", "mix" }) },
        { "presetLockedParams=\"decay\" mixPresetLock=\"true\"", ids ({ "decay", "mix" }) },
        { "presetLockedParams=\"decay\" mixPresetLock=\"0\"", ids ({ "decay" }) },
        { "presetLockedParams=\"Decay|freeze|\"", {} },
    };
    for (const auto& [attributes, expected] : cases)
        EXPECT_EQ (readLockedParameters (stateWith (attributes)), expected) << attributes;

    // On a tree that is not a TarvelState, reading gives nothing and both writers add nothing, so
    // only its two original properties remain.
    auto other = juce::ValueTree::fromXml ("<TarvelParameters presetLockedParams=\"mix\" mixPresetLock=\"1\"/>");
    EXPECT_TRUE (readLockedParameters (other).isEmpty());
    writeLockedParameters (other, ids ({ "size" }));
    writeUiFlags (other, true, true, true, true, true);
    EXPECT_EQ (other.getNumProperties(), 2);
}

TEST (StateCodec, ReadStateTreeAcceptsRestorableStatesOnly)
{
    // engine is the id readStateTree should return; an empty one means the state is refused.
    const struct
    {
        const char* xml;
        const char* engine;
    } cases[] = {
        { "<TarvelState stateVersion=\"2\" engine=\"nimbus\"><TarvelParameters/></TarvelState>", "nimbus" },
        { "<TarvelState stateVersion=\"1\" engine=\"prism\"><Other/><TarvelParameters/></TarvelState>", "prism" },
        { "<TarvelState stateVersion=\"2\" engine=\"Nimbus\"><TarvelParameters/></TarvelState>", "basilica" },
        { "<TarvelState stateVersion=\"2\" engine=\"\"><TarvelParameters/></TarvelState>", "basilica" },
        { "<TarvelState stateVersion=\"2\"><TarvelParameters/></TarvelState>", "basilica" },
        { "<TarvelState stateVersion=\"0\" engine=\"nimbus\"><TarvelParameters/></TarvelState>", "" },
        { "<TarvelState engine=\"nimbus\"><TarvelParameters/></TarvelState>", "" },
        { "<TarvelState stateVersion=\"2\" engine=\"nimbus\"><Other/></TarvelState>", "" },
        { "<TarvelParameters/>", "basilica" },
        { "<TarvelPreset presetVersion=\"1\"><TarvelParameters/></TarvelPreset>", "" },
    };
    // Versions 1 and 2 are accepted, while 0 or a missing version are refused. An unknown, wrongly
    // cased, empty or missing engine falls back to basilica. A missing parameter child refuses the
    // state, though other children are ignored. A bare TarvelParameters tree is taken as basilica,
    // and a preset is refused.
    for (const auto& c : cases)
    {
        const auto tree = juce::ValueTree::fromXml (c.xml);
        juce::ValueTree parameters ("Stale");
        EXPECT_EQ (readStateTree (tree, parameterType, parameters), c.engine) << c.xml;
        // The output tree is replaced by the found parameter child or made invalid, so the "Stale"
        // tree never survives either way.
        EXPECT_EQ (parameters.isValid(), juce::String (c.engine).isNotEmpty()) << c.xml;
        if (parameters.isValid())
            EXPECT_TRUE (parameters.hasType (parameterType));
    }

    juce::ValueTree parameters ("Stale");
    // An invalid input tree gives an empty id and leaves the parameters invalid.
    EXPECT_TRUE (readStateTree ({}, parameterType, parameters).isEmpty());
    EXPECT_FALSE (parameters.isValid());
}

TEST (StateCodec, RestoresUiValuesByTheirRules)
{
    const auto state = [] (const juce::String& attributes) {
        return "<TarvelState stateVersion=\"2\" " + attributes + "><TarvelParameters/></TarvelState>";
    };
    // A size is kept only when both dimensions are present and positive. sculptUi clamps to 255
    // and a negative value drops to 0, and dynamic details adds 256, so 12 gives 268 and the
    // overflowing value gives 511. Flags read "1", "yes", "true" and "7" as set and "no" or "0" as
    // clear, with spaceShowsSculpt alone giving 16.
    const struct
    {
        juce::String xml;
        const char* engine;
        StoredUiState ui;
    } cases[] = {
        { state (""), "basilica", {} },
        { state ("editorWidth=\"900\" editorHeight=\"600\""), "basilica", { 900, 600 } },
        { state ("editorWidth=\"900\""), "basilica", {} },
        { state ("editorWidth=\"-5\" editorHeight=\"600\""), "basilica", {} },
        { state ("editorWidth=\"-2147483648\" editorHeight=\"-2147483648\""), "basilica", {} },
        { state ("sculptUi=\"300\""), "basilica", { 0, 0, 0, 255 } },
        { state ("sculptUi=\"-5\""), "basilica", {} },
        { state ("sculptUi=\"12\" sculptDynamicDetails=\"1\""), "basilica", { 0, 0, 0, 268 } },
        { state ("sculptUi=\"99999999999\" sculptDynamicDetails=\"true\""), "basilica", { 0, 0, 0, 511 } },
        { state ("characterShowsGranular=\"1\" signalShowsTexture=\"yes\" modulationShowsMovement=\"true\" "
                 "shimmerShowsHarmonics=\"7\" spaceShowsSculpt=\"1\""), "basilica", { 0, 0, 31 } },
        { state ("spaceShowsSculpt=\"1\" characterShowsGranular=\"no\" signalShowsTexture=\"0\""), "basilica", { 0, 0, 16 } },
        { state ("showContextHelp=\"1\" engine=\"coil\""), "coil", { 0, 0, 0, 0, true } },
        { "<TarvelState stateVersion=\"4294967297\"><TarvelParameters/></TarvelState>", "basilica", {} }, // wraps to 1
        { "<TarvelState stateVersion=\"0\" editorWidth=\"900\" editorHeight=\"600\" showContextHelp=\"1\"><TarvelParameters/></TarvelState>",
          "", { 900, 600 } },
        { "<TarvelState stateVersion=\"3\" editorWidth=\"800\" editorHeight=\"500\"/>", "", { 800, 500 } },
        { "<TarvelParameters sculptUi=\"7\" sculptDynamicDetails=\"1\" spaceShowsSculpt=\"1\" showContextHelp=\"1\" "
          "editorWidth=\"900\" editorHeight=\"600\"/>", "basilica", { 0, 0, 0, 263 } },
        { "<Foo editorWidth=\"900\" editorHeight=\"600\"/>", "", {} },
    };
    // Refused states still return a value with an empty engine. Versions 0 and 3 keep their editor
    // size but not context help, a bare parameter tree keeps only its sculpt values, and a tree of
    // any other type keeps nothing.
    for (const auto& c : cases)
    {
        const auto restored = restore (c.xml);
        ASSERT_TRUE (restored.has_value()) << c.xml;
        EXPECT_EQ (restored->engineId, c.engine) << c.xml;
        EXPECT_EQ (restored->ui.editorWidth, c.ui.editorWidth) << c.xml;
        EXPECT_EQ (restored->ui.editorHeight, c.ui.editorHeight) << c.xml;
        EXPECT_EQ (restored->ui.flagBits, c.ui.flagBits) << c.xml;
        EXPECT_EQ (restored->ui.sculptUiState, c.ui.sculptUiState) << c.xml;
        EXPECT_EQ (restored->ui.contextHelp, c.ui.contextHelp) << c.xml;
    }

    // Lock attributes on a bare parameter tree are ignored, as readLockedParameters showed above.
    const auto bare = restore ("<TarvelParameters presetLockedParams=\"mix\" mixPresetLock=\"1\"/>");
    ASSERT_TRUE (bare.has_value());
    EXPECT_TRUE (bare->lockedIds.isEmpty());
    // Only unreadable XML gives no result at all.
    EXPECT_FALSE (restore ("not xml").has_value());
}

TEST (StateCodec, RestoredValuesOutsideTheirRangeTakeTheNearerEnd)
{
    // Each entry gives an id, a default, a minimum and a maximum. Decay 1000 clamps to 20 and mix
    // -0.5 clamps to 0.
    const ParameterDefaults defaults { { "decay", 2.5f, 0.2f, 20.0f }, { "mix", 35.0f, 0.0f, 100.0f } };
    const auto restored = restore ("<TarvelState stateVersion=\"2\"><TarvelParameters>"
                                   "<PARAM id=\"decay\" value=\"1000\"/><PARAM id=\"mix\" value=\"-0.5\"/>"
                                   "</TarvelParameters></TarvelState>",
                                   defaults);
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ ((double) valueOf (restored->parameters, "decay"), 20.0);
    EXPECT_EQ ((double) valueOf (restored->parameters, "mix"), 0.0);
}

TEST (StateCodec, RestoredParametersTakeDefaultsWhereMissingOrNotFinite)
{
    const ParameterDefaults defaults { { "mix", 35.0f }, { "decay", 2.5f }, { "size", 50.0f }, { "tone", 0.5f } };
    // "1e300" and "-3.5e38" are finite as doubles but beyond float range, so they are treated like
    // NaN and infinity and mix takes its default of 35.
    for (auto* bad : { "nan", "-nan", "inf", "-inf", "1e999", "1e300", "-3.5e38", "nan(0x1)" })
    {
        const auto restored = restore ("<TarvelState stateVersion=\"2\"><TarvelParameters>"
                                       "<PARAM id=\"mix\" value=\"" + juce::String (bad) + "\"/>"
                                       "<PARAM id=\"decay\" value=\"3.5\"/><PARAM id=\"tone\"/>"
                                       "<PARAM id=\"other\" value=\"nan\"/>"
                                       "</TarvelParameters></TarvelState>",
                                       defaults);
        ASSERT_TRUE (restored.has_value()) << bad;
        const auto& tree = restored->parameters;
        EXPECT_EQ ((double) valueOf (tree, "mix"), 35.0) << bad;
        EXPECT_EQ ((double) valueOf (tree, "decay"), 3.5) << bad;
        EXPECT_EQ ((double) valueOf (tree, "size"), 50.0) << bad; // missing: appended with its default
        EXPECT_TRUE (valueOf (tree, "tone").isVoid()) << bad;    // present without a value: left to the tree's owner
        // The 5 children are mix, decay, tone, the unknown "other" left as found, and the appended
        // size.
        EXPECT_EQ (tree.getNumChildren(), 5) << bad;
    }
}

TEST (StateCodec, StateSurvivesTheBlobRoundTrip)
{
    const auto defaults = makeStandInDefaults();
    const StoredUiState ui { 1024, 700, 0b01011, 0x1ff, true };
    const auto locks = ids ({ "mix", "sculptPostB3Gain", "decay" });
    const auto state = createStateTree ("magnet", makeParameterTree (defaults), ui, locks);
    // The whole tree is written through makeXmlBlob, so the check covers the writer and the reader
    // together.
    const auto blob = makeXmlBlob (*state.createXml());

    const auto restored = readStateBlob (blob.getData(), (int) blob.getSize(), parameterType, {});
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (restored->engineId, "magnet");
    EXPECT_EQ (restored->ui.editorWidth, 1024);
    EXPECT_EQ (restored->ui.editorHeight, 700);
    EXPECT_EQ (restored->ui.flagBits, 0b01011);
    EXPECT_EQ (restored->ui.sculptUiState, 0x1ff);
    EXPECT_TRUE (restored->ui.contextHelp);
    EXPECT_EQ (restored->lockedIds, locks);
    // Every parameter in the fixture defaults must come back, no more and no fewer.
    ASSERT_EQ (restored->parameters.getNumChildren(), numParameters);
    for (const auto& d : defaults)
        EXPECT_FLOAT_EQ ((float) valueOf (restored->parameters, d.id), d.value) << d.id;
}

// Flips, cuts, splices and plants hostile tokens in a valid blob: every readable result must hold
// finite parameters, preset ids only and UI values in their ranges.
TEST (StateCodec, MutatedBlobsNeverCrashOrLeaveNonFiniteValues)
{
    const auto defaults = makeStandInDefaults();
    const auto state = createStateTree ("shimmer", makeParameterTree (defaults), { 900, 600, 0b10010, 0x105, true },
                                        ids ({ "mix", "decay", "sculptPreB2Q" }));
    const auto valid = makeXmlBlob (*state.createXml());
    std::set<juce::String> listed;
    for (const auto& d : defaults)
        listed.insert (d.id);
    auto isListed = [&listed] (const juce::var& id) { return listed.count (id.toString()) > 0; };

    // A fixed seed makes the 100000 mutations the same on every run, so a failing index n can be
    // replayed.
    tarvel::test::BlobMutator mutator (20240521u);
    int restorable = 0;
    constexpr int numCases = 100000;
    for (int n = 0; n < numCases; ++n)
    {
        const auto bytes = mutator.mutate (valid);
        const auto restored = readStateBlob (bytes.data(), (int) bytes.size(), parameterType, defaults);
        if (! restored.has_value())
            continue;

        const auto& ui = restored->ui;
        // The editor size is both positive or both zero, never one without the other.
        ASSERT_TRUE (ui.editorWidth >= 0 && ui.editorHeight >= 0 && (ui.editorWidth > 0) == (ui.editorHeight > 0)) << n;
        ASSERT_TRUE (ui.flagBits >= 0 && ui.flagBits <= uiFlagMask) << n;
        ASSERT_TRUE (ui.sculptUiState >= 0 && ui.sculptUiState <= sculptUiStateMask) << n;
        for (const auto& id : restored->lockedIds)
            ASSERT_TRUE (isPresetParameterId (id)) << n;

        // An empty engine id marks a refused state, so its parameter tree is not checked.
        if (restored->engineId.isEmpty())
            continue;
        ++restorable;
        for (const auto& child : restored->parameters)
        {
            const auto& v = child.getProperty (ParameterTreeIDs::value);
            if (! v.isVoid() && isListed (child.getProperty (ParameterTreeIDs::id)))
                ASSERT_TRUE (std::isfinite ((double) v) && std::abs ((double) v) <= 3.4028234663852886e38) << n;
        }
    }
    // The mutations must leave enough blobs readable to reach the parameter checks.
    EXPECT_GT (restorable, numCases / 20);
}

TEST (ParameterTree, AddsMissingParametersAndCopiesSingleValues)
{
    auto tree = makeParameterTree ({ { "mix", 40.0f }, { "decay", 3.0f } });
    // Size and tone are added, so 2 is returned. The existing decay keeps 3.0 rather than taking
    // the 2.5 offered.
    EXPECT_EQ (addMissingParameters (tree, { { "decay", 2.5f }, { "size", 50.0f }, { "tone", -1.5f } }), 2);
    EXPECT_EQ (tree.getNumChildren(), 4);
    EXPECT_EQ ((double) valueOf (tree, "decay"), 3.0);
    EXPECT_EQ ((double) valueOf (tree, "tone"), -1.5);
    EXPECT_TRUE (tree.getChild (3).hasType (ParameterTreeIDs::PARAM));
    // Nothing is added for an id already present, nor to an invalid tree.
    EXPECT_EQ (addMissingParameters (tree, { { "size", 1.0f } }), 0);
    EXPECT_EQ (addMissingParameters ({}, { { "size", 1.0f } }), 0);

    auto source = makeParameterTree ({ { "mix", 75.0f }, { "size", 12.0f } });
    source.getChild (1).removeProperty (ParameterTreeIDs::value, nullptr);
    // copyParameterValue succeeds only when both trees are valid and the source's child with that
    // id has a value.
    EXPECT_TRUE (copyParameterValue (tree, source, "mix"));
    EXPECT_EQ ((double) valueOf (tree, "mix"), 75.0);
    EXPECT_FALSE (copyParameterValue (tree, source, "size")); // the source holds no value
    EXPECT_FALSE (copyParameterValue (tree, source, "decay")); // the source lacks it
    EXPECT_FALSE (copyParameterValue (tree, {}, "mix"));
    EXPECT_FALSE (copyParameterValue ({}, source, "mix"));
    // The failed copy leaves size at the 50 that addMissingParameters gave it.
    EXPECT_EQ ((double) valueOf (tree, "size"), 50.0);
}

TEST (StateCodec, UiFlagsAreWrittenAndReadOnlyOnAState)
{
    auto state = stateWith ("stateVersion=\"2\"");
    // The arguments follow the attribute order characterShowsGranular, signalShowsTexture,
    // modulationShowsMovement, shimmerShowsHarmonics and spaceShowsSculpt, and are written as "1"
    // or "0".
    writeUiFlags (state, false, true, false, true, false);
    EXPECT_EQ (state.getProperty ("signalShowsTexture").toString(), "1");
    EXPECT_EQ (state.getProperty ("spaceShowsSculpt").toString(), "0");
    EXPECT_TRUE (readShimmerShowsHarmonics (state));
    EXPECT_FALSE (readShimmerShowsHarmonics (stateWith ("stateVersion=\"2\"")));
    // readShimmerShowsHarmonics is false when the attribute is absent, and also on a tree that is
    // not a state, even one that carries the attribute.
    EXPECT_FALSE (readShimmerShowsHarmonics (juce::ValueTree::fromXml ("<TarvelParameters shimmerShowsHarmonics=\"1\"/>")));
}
