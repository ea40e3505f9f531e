#include "processor/ParameterTree.h"

#include "processor/XmlIdentifiers.h"

#include <cmath>
#include <limits>

namespace tarvel
{
int addMissingParameters (juce::ValueTree parameterTree, const ParameterDefaults& defaults)
{
    if (! parameterTree.isValid())
        return 0;

    int added = 0;
    for (const auto& parameter : defaults)
    {
        if (parameterTree.getChildWithProperty (ParameterTreeIDs::id, parameter.id).isValid())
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

    auto targetChild = target.getChildWithProperty (ParameterTreeIDs::id, id);
    auto sourceChild = source.getChildWithProperty (ParameterTreeIDs::id, id);
    if (! targetChild.isValid() || ! sourceChild.isValid() || ! sourceChild.hasProperty (ParameterTreeIDs::value))
        return false;

    targetChild.setProperty (ParameterTreeIDs::value, sourceChild.getProperty (ParameterTreeIDs::value), nullptr);
    return true;
}

int replaceNonFiniteValues (juce::ValueTree parameterTree, const ParameterDefaults& defaults)
{
    int replaced = 0;
    for (const auto& parameter : defaults)
    {
        auto child = parameterTree.getChildWithProperty (ParameterTreeIDs::id, parameter.id);
        if (! child.hasProperty (ParameterTreeIDs::value))
            continue;

        const auto value = (double) child.getProperty (ParameterTreeIDs::value);
        if (std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max())
            continue;

        child.setProperty (ParameterTreeIDs::value, (double) parameter.value, nullptr);
        ++replaced;
    }
    return replaced;
}
} // namespace tarvel
