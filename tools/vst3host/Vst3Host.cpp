/*
 * Loads a VST3 bundle through JUCE's VST3PluginFormat and offers helpers that work on the
 * resulting instance: finding a parameter by the plug-in's own id, moving the plug-in's component
 * state in and out of the host's XML state, listing its programs through the VST3 unit interface,
 * and setting a parameter from text. The functions share no state; each takes the instance, so
 * loadVst3 has to succeed first. findParameter relies on hostedParameterId to turn a plug-in id
 * into the id the wrapper publishes, and getComponentState and setComponentState read and write
 * the same IComponent element.
 */
#include "Vst3Host.h"

// Only the VST3 SDK interface declarations are pulled in, for the IComponent and IUnitInfo types
// that programNames uses.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace tarvel::host
{
namespace
{
// The file JUCE's VST3 hosting opens: on Windows (in 7.0.5) the module's DLL inside the bundle, not
// the bundle folder.
juce::File moduleFile (const juce::File& bundle)
{
#if JUCE_WINDOWS
    // A bundle given as a folder maps to Contents/x86_64-win/<bundle name>; a path to a file is
    // used as it is.
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
    return bundle;
}
} // namespace

LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin result;
    if (! bundle.exists())
    {
        result.error = "no plug-in at " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, moduleFile (bundle).getFullPathName());
    if (found.isEmpty())
    {
        result.error = "no VST3 effect in " + bundle.getFullPathName();
        return result;
    }

    // Only the first type found is used; any other types in the same module are left out.
    result.description = *found.getFirst();
    result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, result.error);
    // Creation can fail without an error text, so a generic one keeps error non-empty whenever
    // instance is null.
    if (result.instance == nullptr && result.error.isEmpty())
        result.error = "the plug-in could not be created";
    return result;
}

juce::String hostedParameterId (const juce::String& pluginParameterId)
{
    // JUCE's VST3 wrapper hashes the string id and clears the sign bit.
    const auto hash = (juce::uint32) pluginParameterId.hashCode() & 0x7fffffffu;
    // A hash of 0x80000005, for example, becomes 5 and is published as the text "5".
    return juce::String (hash);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& pluginParameterId)
{
    const auto wanted = hostedParameterId (pluginParameterId);
    // A linear search; parameters that are not HostedAudioProcessorParameter carry no id and are
    // skipped.
    for (auto* p : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == wanted)
                return p;
    return nullptr;
}

juce::Array<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    for (auto* p : plugin.getParameters())
        if (p->isAutomatable())
            list.add (p);
    return list;
}

// JUCE's VST3 host keeps the plug-in's component state as base64 text in an "IComponent" element.
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, component;
    plugin.getStateInformation (hostState);
    // Unreadable host state or a missing IComponent element gives an empty block.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState)
{
    // Only the IComponent element is supplied, so only the component state is set.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::StringArray programNames (juce::AudioPluginInstance& plugin)
{
    using namespace Steinberg;
    struct ComponentOf : juce::ExtensionsVisitor
    {
        // The visitor fills component only when the instance is a VST3 client; otherwise it stays
        // null and an empty list is returned.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    auto* component = visitor.component;

    juce::StringArray names;
    if (component == nullptr)
        return names;

    Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface adds a reference, which the release at the end gives back.
    if (component->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != kResultOk || units == nullptr)
        return names;

    for (int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Vst::ProgramListInfo info {};
        // A list whose info cannot be read is skipped, as is any program whose name cannot be
        // read.
        if (units->getProgramListInfo (list, info) != kResultOk)
            continue;
        for (int32 program = 0; program < info.programCount; ++program)
        {
            Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == kResultOk)
                names.add (juce::String (list) + "." + juce::String (program) + ": "
                           + juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)));
        }
    }
    units->release();
    return names;
}

void setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // getValueForText turns the text into a normalised value the plug-in's own way, and
    // setValueNotifyingHost applies it as a host change would.
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
}
} // namespace tarvel::host
