/*
 * Checks the factory preset table and buildFactoryPreset without a processor: the name and engine
 * of each row, the exact values of chosen rows, the span of each reverb column across the table,
 * and how a preset is written into a parameter ValueTree. makeTree builds a bare tree in which
 * every known id sits at -1, so a value the preset writes can be told apart from one it left
 * alone. Rows come in blocks of ten that cycle through ten engines, and the shimmer columns hold
 * one shared default set except in two ranges of rows.
 */
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"

#include "state/XmlIdentifiers.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvel;

namespace
{
// The engine of each block of ten rows: row i belongs to engineOrder[(i / 10) % 10], so rows 0 to
// 9 are basilica and rows 100 to 109 start the cycle again.
const char* const engineOrder[] = { "basilica", "nimbus", "drift", "shimmer", "atrium",
                                    "alloy", "coil", "phantom", "magnet", "prism" };

// The shimmer values that every row without shimmer settings of its own must hold, column by
// column.
const FactoryPresetRecord::ShimmerValues shimmerDefaults { 100, 100, 5, 100, 100, 0, 0, 0, 1, 0, 1, 0 };

// A parameter tree holding every column id and the fixed ids at value -1.
juce::ValueTree makeTree (std::initializer_list<juce::String> extraIds = {})
{
    juce::ValueTree tree ("TarvelParameters");
    // Each child is a PARAM node carrying id and value properties, the layout that valueOf and
    // setParameterValue look up by id.
    auto add = [&tree] (const juce::String& id) {
        juce::ValueTree child (ParameterTreeIDs::PARAM);
        child.setProperty (ParameterTreeIDs::id, id, nullptr);
        // A value still at -1 after a preset is built shows that the child was left alone, which
        // the source check in the writes test relies on.
        child.setProperty (ParameterTreeIDs::value, -1.0, nullptr);
        tree.appendChild (child, nullptr);
    };
    for (const auto& id : reverbSectionIds())
        add (id);
    for (const auto& id : shimmerSectionIds())
        add (id);
    // harmonicsSub is neither a table column nor one of the fixed values, so it can show that ids
    // outside the preset are kept.
    for (auto* id : { "freeze", "granularDensity", "granularSize", "granularSpread", "textureReverb",
                      "textureGranular", "texturePitch", "harmonicsSub" })
        add (id);
    for (const auto& id : extraIds)
        add (id);
    return tree;
}

double valueOf (const juce::ValueTree& tree, const juce::String& id)
{
    // Looks the child up by its id property, so the order of children in the tree does not matter.
    return tree.getChildWithProperty (ParameterTreeIDs::id, id).getProperty (ParameterTreeIDs::value);
}
} // namespace

TEST (FactoryPresetTable, NamesAreTheGivenOnesAndUnique)
{
    const char* const names[] = {
        "Grand Hall", "Concert Hall", "Cathedral", "Chamber", "Studio Room", "Wide Plate", "Marble Nave", "Sacred Vault", "Orchestra Balcony", "Midnight Chapel",
        "Infinite Cloud", "Frozen Air", "Slow Bloom", "Deep Atmosphere", "Dark Nebula", "Soft Horizon", "Silver Mist", "Weightless Sky", "Afterglow Field", "Moonlit Vapor",
        "Floating Chamber", "Dream Studio", "Slow Orbit", "Glass Horizon", "Lost Corridor", "Endless Bloom", "Neon Current", "Slow Satellite", "Falling Glass", "Zero Gravity",
        "Inner Halo", "Silver Choir", "Prism Veil", "Ember Shrine", "Polar Tarvel", "Infinite Ascension", "Celestial Fifth", "Luminous Third", "Starlight Choir", "Golden Octaves",
        "Control Room", "Oak Chamber", "Stone Studio", "Drum Room", "Vocal Chamber", "Small Gallery", "Bright Room", "Dark Room", "Wide Studio", "Live Atrium",
        "Silver Plate", "Velvet Steel", "Bronze Bloom", "Vocal Sheen", "Drum Flash", "Dark Alloy", "Chromed Air", "Black Plate", "Dense Metal", "Long Steel",
        "Studio Spring", "Dub Tank", "Short Splash", "Long Tank", "Dark Spring", "Bright Twang", "Stereo Coil", "Vintage Cabinet", "Soft Spring", "Wide Tank",
        "Reverse Bloom", "Ghost Gate", "Neon Gate", "Hollow Rise", "Dark Swell", "Slow Apparition", "Tight Gate", "Reverse Snare", "80s Shadow", "Cinematic Pull",
        "Tape Room", "Warm Reel", "Dusty Chamber", "Dark Reel", "Wow Space", "Soft Machine", "Vintage Bloom", "Magnetic Cloud", "Worn Tape", "Analog Horizon",
        "Glass Spectrum", "Air Bands", "Dark Spectrum", "Hollow Light", "Spectral Bloom", "Low Halo", "High Mist", "Four Colors", "Split Horizon", "Crystal Decay",
        "Amber Nave", "Velvet Apse", "Bronze Hall", "Choir Loft", "Stone Bloom", "Quiet Basilica", "Northern Vault", "Piano Sanctuary", "Vocal Aisle", "Drum Arcade",
        "Cirrus Bed", "Halo Drift", "Ocean Air", "Blue Expanse", "Vapor Piano", "Cloud Gate", "Distant Pad", "Soft Whiteout", "Aerial Bloom", "Stratos Veil",
        "Lazy Current", "Glass Tide", "Orbit Room", "Dawn Motion", "Slow Vortex", "Guitar Mirage", "Pad Undertow", "Liquid Chamber", "Afterimage", "Distant Carousel",
        "Ice Choir", "Solar Ladder", "Pearl Fifth", "Astral Pad", "Halo Octave", "Soft Constellation", "Crystal Voices", "Blue Satellites", "Guitar Heaven", "Lunar Cascade",
        "Dry Booth", "Tracking Room", "Warm Gallery", "Percussion Hallway", "Vocal Suite", "Wood Floor", "Stone Booth", "Bright Atrium", "Close Chamber", "Pocket Hall",
        "Nickel Plate", "Aluminum Bloom", "Chrome Vocal", "Steel Snare", "Brass Dust", "Soft Foil", "Wide Lamina", "Dark Mirror", "Tin Room", "Polished Tail",
        "Amp Spring", "Surf Tank", "Perc Spring", "Dub Echo Tank", "Small Coil", "Bright Cabinet", "Mono Spring", "Wide Surf", "Rusty Tail", "Dream Tank",
        "Reverse Brass", "Specter Snare", "Piano Ghost", "Tape Pull", "Vapor Gate", "Dark Reverse", "Cloud Door", "Slow Gate", "Cymbal Apparition", "Noir Swell",
        "Reel Chamber", "Cassette Hall", "Warm Dust", "Flutter Room", "Tape Cathedral", "Oxide Plate", "Vintage Pad", "Soft Warble", "Low Fidelity Hall", "Dream Reel",
        "Ice Spectrum", "Quartz Room", "Blue Refraction", "Glass Chorus", "Opal Chamber", "Bright Facet", "Dark Prism", "Chroma Plate", "Crystal Dome", "Prismatic Keys",
    };
    // Ties the length of the list to numFactoryPresets at compile time, so a row added without a
    // name here stops the build.
    static_assert (std::size (names) == numFactoryPresets);

    std::set<juce::String> seen;
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        EXPECT_EQ (getFactoryPresetName (i), names[i]) << i;
        // Row 47 gives (47 / 10) % 10 = 4, atrium. Row 130 gives 13 % 10 = 3, shimmer. Both are
        // checked again directly below.
        EXPECT_EQ (getFactoryPresetEngine (i), engineOrder[(i / 10) % 10]) << i;
        seen.insert (getFactoryPresetName (i));
    }
    // A set of all the names has as many entries as there are rows only if no two rows share a
    // name.
    EXPECT_EQ (seen.size(), (size_t) numFactoryPresets);

    EXPECT_EQ (getFactoryPresetEngine (130), "shimmer");
    EXPECT_EQ (getFactoryPresetEngine (47), "atrium");
    // Minus one, 200 (one past the last row) and a far index all give an empty name and an empty
    // engine.
    for (int outside : { -1, 200, 100000 })
    {
        EXPECT_TRUE (getFactoryPresetName (outside).isEmpty());
        EXPECT_TRUE (getFactoryPresetEngine (outside).isEmpty());
    }
}

TEST (FactoryPresetTable, GivenRowsAreExact)
{
    const struct
    {
        // Chosen rows are compared with their whole reverb list using exact equality, so a change
        // to any single value in them fails.
        int row;
        FactoryPresetRecord::ReverbValues reverb;
    } given[] = {
        { 0, { 0, 30, 80, 3.2, 72, 65, 38, 0, 125, 0.45, 18, 40, 0 } },
        { 34, { 0, 65, 88, 10, 94, 15, 25, 12, 170, 0.06, 55, 58, 0 } },
        { 36, { 0, 55, 88, 7, 92, 28, 34, 12, 160, 0.14, 38, 48, 0 } },
        { 40, { 0, 4, 18, 0.55, 48, 88, 28, 2, 85, 0.45, 8, 22, 0 } },
        { 79, { 0, 95, 100, 9, 92, 10, 44, 0, 176, 0.06, 50, 55, 0 } },
        { 199, { 0, 28, 74, 4.6, 88, 32, 38, 24, 164, 0.26, 36, 46, 0 } },
    };
    for (const auto& g : given)
        EXPECT_EQ (FactoryPresetTable[(size_t) g.row].reverb, g.reverb) << g.row;

    // The fourteen rows with shimmer settings of their own. These are the rows 36 to 39 and 130 to
    // 139 that the load test treats apart.
    const std::pair<int, FactoryPresetRecord::ShimmerValues> shimmer[] = {
        { 36, { 130, 115, 5, 115, 160, 55, 1, 7, 1, 1, 2, 0 } },
        { 37, { 112, 102, 4, 128, 130, 42, 1, 9, 5, 3, 1, 0 } },
        { 38, { 142, 120, 6, 122, 180, 68, 1, 2, 7, 6, 3, 0 } },
        { 39, { 145, 125, 7, 135, 170, 52, 0, 0, 1, 0, 1, 0 } },
        { 130, { 138, 112, 5, 142, 178, 62, 1, 0, 1, 4, 3, 0 } },
        { 131, { 150, 128, 7, 158, 164, 54, 0, 2, 5, 7, 2, 0 } },
        { 132, { 118, 105, 5, 126, 142, 44, 1, 7, 1, 1, 2, 0 } },
        { 133, { 170, 138, 7, 132, 192, 72, 1, 9, 7, 6, 3, 0 } },
        { 134, { 145, 122, 7, 138, 174, 58, 0, 0, 1, 0, 1, 0 } },
        { 135, { 130, 116, 6, 112, 166, 66, 1, 4, 11, 8, 2, 0 } },
        { 136, { 126, 108, 4, 166, 188, 48, 1, 11, 3, 3, 2, 0 } },
        { 137, { 160, 130, 7, 104, 182, 70, 1, 5, 20, 6, 3, 0 } },
        { 138, { 110, 102, 5, 118, 150, 40, 0, 0, 1, 1, 1, 0 } },
        { 139, { 185, 142, 7, 148, 196, 78, 1, 2, 7, 8, 3, 0 } },
    };
    std::set<int> ownShimmer;
    for (const auto& [row, values] : shimmer)
    {
        EXPECT_EQ (FactoryPresetTable[(size_t) row].shimmer, values) << row;
        ownShimmer.insert (row);
    }
    // Every row outside that set must hold shimmerDefaults exactly.
    for (int i = 0; i < numFactoryPresets; ++i)
        if (ownShimmer.count (i) == 0)
            EXPECT_EQ (FactoryPresetTable[(size_t) i].shimmer, shimmerDefaults) << i;
}

TEST (FactoryPresetTable, ColumnsSpanTheirStatedRanges)
{
    // Reverb columns with the lowest and highest value across the table.
    const struct
    {
        // column indexes the reverb values of each row, and low and high are the exact smallest
        // and largest values expected across all rows.
        int column;
        float low, high;
    } spans[] = {
        { 0, 0, 0 }, { 1, 2, 95 }, { 2, 16, 100 }, { 3, 0.38f, 19 }, { 4, 42, 100 }, { 5, 10, 94 }, { 6, 8, 92 },
        { 7, -66, 64 }, { 8, 40, 196 }, { 9, 0.06f, 0.92f }, { 10, 6, 86 }, { 11, 18, 66 }, { 12, 0, 0 },
    };
    for (const auto& span : spans)
    {
        // The start values lie beyond any column's range, so the first row sets both bounds.
        float low = 1.0e9f, high = -1.0e9f;
        for (const auto& row : FactoryPresetTable)
        {
            low = std::min (low, row.reverb[(size_t) span.column]);
            high = std::max (high, row.reverb[(size_t) span.column]);
        }
        // Exact equality on the extremes: a row moved past a stated bound fails, and so does a
        // bound that no row reaches. Columns 0 and 12 must be zero in every row.
        EXPECT_EQ (low, span.low) << reverbSectionIds()[(size_t) span.column];
        EXPECT_EQ (high, span.high) << reverbSectionIds()[(size_t) span.column];
    }
    for (const auto& row : FactoryPresetTable)
        EXPECT_EQ (row.shimmer[11], 0.0f) << row.name; // MIDI follow is off in every preset
}

TEST (FactoryPreset, WritesTheRowAndFixedValuesAndKeepsTheRest)
{
    // movementSwell is outside both the table columns and the fixed set. It is added to show that
    // buildFactoryPreset keeps values it has no row value for.
    auto source = makeTree ({ "movementSwell" });
    setParameterValue (source, "harmonicsSub", 80.0f);
    setParameterValue (source, "freeze", 1.0f);
    setParameterValue (source, "movementSwell", 33.0f);

    // Row 0 is written over a tree with freeze at 1, harmonicsSub at 80 and movementSwell at 33.
    // harmonicsSub and movementSwell survive, freeze is forced to 0, the granular and texture ids
    // get their fixed values, and every reverb column takes row 0's numbers.
    const auto preset = buildFactoryPreset (0, source);
    EXPECT_EQ (preset.name, "Grand Hall");
    EXPECT_EQ (preset.engineId, "basilica");
    EXPECT_EQ (valueOf (preset.parameters, "harmonicsSub"), 80.0);
    EXPECT_EQ (valueOf (preset.parameters, "movementSwell"), 33.0);
    EXPECT_EQ (valueOf (preset.parameters, "freeze"), 0.0);
    EXPECT_EQ (valueOf (preset.parameters, "granularSize"), 120.0);
    EXPECT_EQ (valueOf (preset.parameters, "granularSpread"), 75.0);
    EXPECT_EQ (valueOf (preset.parameters, "textureReverb"), 100.0);
    for (size_t i = 0; i < reverbSectionIds().size(); ++i)
        EXPECT_EQ (valueOf (preset.parameters, reverbSectionIds()[i]), (double) FactoryPresetTable[0].reverb[i]);
    // Row 0 has no shimmer settings of its own, so this shimmer id takes its value from the shared
    // defaults.
    EXPECT_EQ (valueOf (preset.parameters, "shimmerInterval"), 5.0);

    // The source is untouched: the preset works on its own copy.
    EXPECT_EQ (valueOf (source, "freeze"), 1.0);
    // decay is one of the column ids, which the preset writes, yet it is still -1 in the source.
    EXPECT_EQ (valueOf (source, "decay"), -1.0);
}

TEST (FactoryPreset, OutOfRangeIndexOrInvalidSourceWritesNothing)
{
    auto source = makeTree();
    // -1 and 200 fall just outside rows 0 to 199. The result carries no name and no engine, and
    // its parameters are equivalent to the untouched source.
    for (int outside : { -1, 200 })
    {
        const auto preset = buildFactoryPreset (outside, source);
        EXPECT_TRUE (preset.name.isEmpty());
        EXPECT_TRUE (preset.engineId.isEmpty());
        EXPECT_TRUE (preset.parameters.isEquivalentTo (source));
    }
    // An invalid source tree gives invalid parameters even for a row that exists.
    EXPECT_FALSE (buildFactoryPreset (3, juce::ValueTree()).parameters.isValid());
}

TEST (FactoryPreset, SetParameterValueAddsNoMissingChild)
{
    juce::ValueTree tree ("TarvelParameters");
    // The tree has no PARAM child for decay, so the call changes nothing: setParameterValue only
    // updates children that already exist.
    setParameterValue (tree, "decay", 4.0f);
    EXPECT_EQ (tree.getNumChildren(), 0);

    tree = makeTree();
    setParameterValue (tree, "decay", 4.5f);
    EXPECT_EQ (valueOf (tree, "decay"), 4.5);
    // The value is stored as a double property although it was passed as a float.
    EXPECT_TRUE (tree.getChildWithProperty (ParameterTreeIDs::id, "decay").getProperty (ParameterTreeIDs::value).isDouble());
}
