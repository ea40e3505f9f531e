/*
 * Maintains a ValueTree of parameter children, each holding an id and a value property, against a
 * list of known defaults with ranges. It can append children for ids the tree lacks, copy one
 * value between trees, pull stored values back into range, and compare two trees within a
 * tolerance scaled by each range. Each of these works by id, never by child position.
 */
#include "processor/ParameterTree.h"

#include "state/XmlIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace tarvel
{
namespace
{
// The id texts of the tree's children, sorted, for lookups that stay cheap on large trees.
std::vector<juce::String> sortedChildIds (const juce::ValueTree& tree)
{
    // Children without an id are skipped; duplicate ids stay in the list, which binary_search
    // tolerates.
    std::vector<juce::String> ids;
    ids.reserve ((size_t) tree.getNumChildren());
    for (const auto& child : tree)
        if (child.hasProperty (ParameterTreeIDs::id))
            ids.push_back (child.getProperty (ParameterTreeIDs::id).toString());
    std::sort (ids.begin(), ids.end());
    return ids;
}

const ParameterDefault* findDefault (const std::vector<const ParameterDefault*>& sorted, const juce::String& id)
{
    auto it = std::lower_bound (sorted.begin(), sorted.end(), id,
                                [] (const ParameterDefault* d, const juce::String& text) { return d->id < text; });
    // Needs sorted in ascending id order by the same < used here; returns null when the id is
    // absent.
    return it != sorted.end() && (*it)->id == id ? *it : nullptr;
}

bool isFiniteFloat (double value)
{
    // A double beyond float's largest finite value counts as not finite, since it would become
    // infinite as a float; 1e39 therefore falls back to the default.
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}
} // namespace

int addMissingParameters (juce::ValueTree parameterTree, const ParameterDefaults& defaults)
{
    if (! parameterTree.isValid())
        return 0;

    // The present ids are taken once before appending, so two defaults sharing one id would both
    // be appended.
    const auto present = sortedChildIds (parameterTree);
    int added = 0;
    for (const auto& parameter : defaults)
    {
        if (std::binary_search (present.begin(), present.end(), parameter.id))
            continue;

        juce::ValueTree child (ParameterTreeIDs::PARAM);
        child.setProperty (ParameterTreeIDs::id, parameter.id, nullptr);
        child.setProperty (ParameterTreeIDs::value, (double) parameter.value, nullptr);
        parameterTree.appendChild (child, nullptr);
        ++added;
    }
    return added;
}

bool copyParameterValue (juce::ValueTree target, const juce::ValueTree& source, const juce::String& id)
{
    if (! target.isValid() || ! source.isValid())
        return false;

    // Uses the first child with the id in each tree; nothing is created when the target lacks that
    // child.
    auto targetChild = target.getChildWithProperty (ParameterTreeIDs::id, id);
    auto sourceChild = source.getChildWithProperty (ParameterTreeIDs::id, id);
    if (! targetChild.isValid() || ! sourceChild.isValid() || ! sourceChild.hasProperty (ParameterTreeIDs::value))
        return false;

    targetChild.setProperty (ParameterTreeIDs::value, sourceChild.getProperty (ParameterTreeIDs::value), nullptr);
    return true;
}

int sanitizeStoredValues (juce::ValueTree parameterTree, const ParameterDefaults& defaults)
{
    std::vector<const ParameterDefault*> sorted;
    for (const auto& parameter : defaults)
        sorted.push_back (&parameter);
    // Pointers into defaults are sorted once so each child costs a binary search; defaults must
    // not change during the call.
    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return a->id < b->id; });

    int changed = 0;
    for (auto child : parameterTree)
    {
        if (! child.hasProperty (ParameterTreeIDs::value))
            continue;
        const auto* parameter = findDefault (sorted, child.getProperty (ParameterTreeIDs::id).toString());
        if (parameter == nullptr)
            continue;

        const double value = child.getProperty (ParameterTreeIDs::value);
        double legal = value;
        // With a range of 0 to 100, 150 becomes 100, -3 becomes 0 and infinity becomes the
        // parameter's default; in-range values are left as they are.
        if (! isFiniteFloat (value))
            legal = parameter->value;
        else if (value < parameter->minimum)
            legal = parameter->minimum;
        else if (value > parameter->maximum)
            legal = parameter->maximum;

        if (legal != value) // always so for NaN
        {
            child.setProperty (ParameterTreeIDs::value, legal, nullptr);
            ++changed;
        }
    }
    return changed;
}
bool holdSameValues (const juce::ValueTree& a, const juce::ValueTree& b, const ParameterDefaults& defaults,
                     const juce::StringArray& ignoredIds)
{
    auto valuesOf = [] (const juce::ValueTree& tree)
    {
        // emplace keeps the first child for a repeated id.
        std::unordered_map<std::string, double> values;
        for (const auto& child : tree)
            if (child.hasProperty (ParameterTreeIDs::value))
                values.emplace (child.getProperty (ParameterTreeIDs::id).toString().toStdString(),
                                (double) child.getProperty (ParameterTreeIDs::value));
        return values;
    };
    const auto first = valuesOf (a), second = valuesOf (b);
    for (const auto& parameter : defaults)
    {
        if (ignoredIds.contains (parameter.id))
            continue;
        const auto id = parameter.id.toStdString();
        const auto x = first.find (id), y = second.find (id);
        // Any non-ignored default missing from either tree makes the trees differ; ids outside
        // defaults are never compared.
        if (x == first.end() || y == second.end())
            return false;
        // 1e-6 of the range, and at least 1e-6: a range of 20 to 20000 allows 0.01998, and a 0 to
        // 1 switch allows 0.000001.
        const double tolerance = 1.0e-6 * std::max (1.0, (double) parameter.maximum - (double) parameter.minimum);
        // Written as a negated <= so that a NaN on either side counts as different.
        if (! (std::abs (x->second - y->second) <= tolerance))
            return false;
    }
    return true;
}
} // namespace tarvel
