#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// The preset data the header hands to an open preset browser.
struct PresetBrowserData
{
    int factoryPresetIndex = -1;
    juce::String userPresetName;
    juce::String engineId { "basilica" };
    juce::StringArray userPresetNames, userPresetEngines;
    juce::StringArray favoriteFactoryPresetNames, favoriteUserPresetNames;
    juce::Array<int> factoryPresetRatings, userPresetRatings;
    // A line on the state of the library (while it still reads its presets), empty otherwise.
    juce::String libraryStatus;
};

// Whether two lists hold the same texts. Lists handed on from one owner to the next share their
// strings, so equal ones are most often told by their storage alone.
inline bool sameTexts (const juce::StringArray& a, const juce::StringArray& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
    {
        const auto& x = a.getReference (i);
        const auto& y = b.getReference (i);
        if (x.getCharPointer().getAddress() != y.getCharPointer().getAddress() && x != y)
            return false;
    }
    return true;
}

// Adds to differing the texts of two lists that are not paired with an equal text of the other as the
// lists are walked side by side (any other text is in both lists or in neither); false once more
// than limit texts were added.
inline bool collectTextsThatDiffer (const juce::StringArray& a, const juce::StringArray& b, juce::StringArray& differing, int limit)
{
    const auto same = [] (const juce::String& x, const juce::String& y)
    { return x.getCharPointer().getAddress() == y.getCharPointer().getAddress() || x == y; };
    for (int i = 0, j = 0; i < a.size() || j < b.size();)
    {
        const bool inA = i < a.size(), inB = j < b.size();
        if (inA && inB && same (a.getReference (i), b.getReference (j)))
        {
            ++i;
            ++j;
        }
        else if (inA && (! inB || (i + 1 < a.size() && same (a.getReference (i + 1), b.getReference (j)))))
        {
            differing.add (a.getReference (i++)); // gone from b
        }
        else if (inB && (! inA || (j + 1 < b.size() && same (a.getReference (i), b.getReference (j + 1)))))
        {
            differing.add (b.getReference (j++)); // new in b
        }
        else
        {
            differing.add (a.getReference (i++));
            differing.add (b.getReference (j++));
        }
        if (differing.size() > limit)
            return false;
    }
    return true;
}

// Copies the source unless the target holds the same already; true when it copied.
inline bool assignIfChanged (juce::StringArray& target, const juce::StringArray& source)
{
    if (sameTexts (target, source))
        return false;
    target = source;
    return true;
}

inline bool assignIfChanged (juce::Array<int>& target, const juce::Array<int>& source)
{
    if (target == source)
        return false;
    target = source;
    return true;
}

// What the header needs of the preset browser overlay: it creates one on demand, hands it the preset
// data, wires its callbacks to its own members of the same name, shows it on the editor and deletes it
// when it closes.
class PresetBrowserOverlay : public juce::Component
{
public:
    ~PresetBrowserOverlay() override = default;

    std::function<void (int)> onFactoryPresetChosen;
    std::function<void (int)> onUserPresetChosen;
    std::function<bool (int)> onToggleFactoryFavorite;
    std::function<bool (int)> onToggleUserFavorite;
    std::function<bool (int, int)> onRateFactoryPreset;
    std::function<bool (int, int)> onRateUserPreset;
    std::function<bool (juce::String)> onSaveUserPreset;
    std::function<bool (juce::String)> onReplaceUserPreset;
    std::function<bool (int)> onDeleteUserPreset;
    // Posted by the browser when it asks to be closed; the header deletes it then.
    std::function<void()> onClose;

    // Takes the data and chooses the section to start in.
    virtual void open (const PresetBrowserData& data) = 0;
    // Takes fresh data while open; the header then calls rebuildRows.
    virtual void setPresetData (const PresetBrowserData& data) = 0;
    virtual void rebuildRows() = 0;
    // Covers its parent (the editor) and floats the panel near the anchor, given in the owner's coordinates.
    virtual void showAnchoredTo (juce::Component& anchorOwner, juce::Rectangle<int> anchor) = 0;
    // The parent or the anchor was laid out anew while open: cover the parent again, keeping the focus.
    virtual void anchorMoved (juce::Component& anchorOwner, juce::Rectangle<int> anchor) { juce::ignoreUnused (anchorOwner, anchor); }
    // Clears the callbacks, hides and leaves the parent; quietly means without moving the keyboard focus.
    virtual void dismiss (bool quietly) = 0;
};

using PresetBrowserFactory = std::function<std::unique_ptr<PresetBrowserOverlay>()>;
} // namespace tarvel
