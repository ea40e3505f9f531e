/*
 * Runs the header: the logo, the title with its freeze toggle, and the preset box with its five
 * buttons, plus the preset browser and action menu it opens as overlays. The owner pushes state in
 * through the setters (current preset, lists, ratings, freeze) and gets requests back through the
 * on... callbacks. The header never loads a preset itself. Most setters update the favourite
 * button and refresh an open browser from browserData. Overlays go on the editor, and their
 * callbacks reach the header through SafePointers, so a header deleted during a callback is
 * detected and not touched again.
 */
#include "ui/editor/header/TarvelHeader.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/header/HeaderPainting.h"
#include "ui/components/look/MakerLink.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvel
{
namespace
{
bool isFactoryIndex (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFactoryPresets);
}

// A callback for an overlay that reaches the header's member of the same type through a weak
// reference: with the header or its member gone it does nothing and returns false or an empty name.
template <typename R, typename... Args>
std::function<R (Args...)> forwardTo (juce::Component::SafePointer<TarvelHeader> header,
                                      std::function<R (Args...)> TarvelHeader::*member)
{
    return [header, member] (Args... args) -> R
    {
        // Each call reads the member again, so a callback the owner sets after the overlay opened
        // is still reached. A header that is gone, or a null member, gives R(), which is false or
        // an empty String.
        if (auto* h = header.getComponent())
            if (const auto callback = h->*member)
                return callback (args...);
        return R();
    };
}

float titleWidthFor (int fontSize)
{
    return makeTitleFont ((float) fontSize).getStringWidthFloat ("TARVEL");
}

float logoAspect()
{
    const auto& logo = headerLogoImage();
    // A missing or zero-height logo falls back to defaultLogoAspect instead of dividing by zero.
    return logo.isValid() && logo.getHeight() > 0 ? (float) logo.getWidth() / (float) logo.getHeight() : defaultLogoAspect;
}

// The image area drawn into a rectangle of logical size, at the context's physical pixel size.
juce::Image imageFor (DownscaledImageCache& cache, const juce::Image& source, juce::Rectangle<int> area,
                      juce::Rectangle<float> target, float scale)
{
    // A 40 x 20 target at scale 2 asks the cache for an 80 x 40 image.
    return cache.get (source, area, juce::roundToInt (target.getWidth() * scale), juce::roundToInt (target.getHeight() * scale));
}
} // namespace

TarvelHeader::TarvelHeader()
    : browserFactory ([] { return std::make_unique<TarvelPresetBrowser>(); }),
      webAddressOpener ([] (const juce::URL& url) { url.launchInDefaultBrowser(); })
{
    for (auto* button : { &shuffleButton, &previousButton, &nextButton, &actionsButton, &favoriteButton })
        addAndMakeVisible (*button);

    shuffleButton.onClick = [this] { shufflePresets(); };
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    actionsButton.onClick = [this] { openActionMenu(); };
    // The toggle is forwarded only when a user or factory preset is current. With INIT shown there
    // is nothing to mark as favourite.
    favoriteButton.onClick = [this]
    {
        showNotice ({});
        if (isPresetCurrent())
            if (const auto toggle = onToggleCurrentFavorite)
                toggle();
    };

    // The button starts disabled unless a preset is already current.
    updateFavoriteButton();
}

TarvelHeader::~TarvelHeader()
{
    // The overlays live in another parent, so they are removed before the header goes. The
    // LookAndFeel pointers are then cleared on the buttons and the header.
    closeOverlays();
    for (auto* button : { &shuffleButton, &previousButton, &nextButton, &actionsButton, &favoriteButton })
        button->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void TarvelHeader::applyLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    setLookAndFeel (newLookAndFeel);
    for (auto* button : { &shuffleButton, &previousButton, &nextButton, &actionsButton, &favoriteButton })
        button->setLookAndFeel (newLookAndFeel);
    updateFavoriteButton();
    repaint();
}

void TarvelHeader::setEngineId (const juce::String& id)
{
    if (id == engineId)
        return;

    engineId = id;
    // A factory preset of another engine is replaced by the one last chosen for this engine, or by
    // none. A user preset of another engine is dropped.
    recallFactoryPresetForEngine (id);
    if (userPresetName.isNotEmpty() && userPresetEngine != id)
    {
        userPresetName.clear();
        userPresetEngine.clear();
    }
    updateFavoriteButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::recallFactoryPresetForEngine (const juce::String& id)
{
    if (isFactoryIndex (factoryPresetIndex) && getFactoryPresetEngine (factoryPresetIndex) == id)
        return;
    // When this engine has no remembered preset the index becomes -1, and the box shows INIT.
    factoryPresetIndex = lastFactoryPresetByEngine.contains (id) ? lastFactoryPresetByEngine[id] : -1;
}

void TarvelHeader::setFactoryPresetIndex (int index)
{
    // The choice is remembered per engine so that setEngineId can return to it later.
    if (isFactoryIndex (index))
        lastFactoryPresetByEngine.set (getFactoryPresetEngine (index), index);

    factoryPresetIndex = index;
    notice.clear();
    // A factory preset loaded from elsewhere moves the shuffle walk onto it, so the next step
    // continues from there, provided it is in the order.
    if (navigator.isShuffleOn() && index >= 0)
        navigator.syncPosition (index);
    userPresetName.clear();
    userPresetEngine.clear();

    updateFavoriteButton();
    updateShuffleButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setUserPreset (const juce::String& name, const juce::String& engine)
{
    userPresetName = name;
    userPresetEngine = name.isNotEmpty() ? engine : juce::String();
    notice.clear();
    // A user preset ends shuffle, because the shuffle order holds only factory presets.
    if (name.isNotEmpty() && navigator.isShuffleOn())
    {
        navigator.endShuffle();
        updateShuffleButton();
    }
    updateFavoriteButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setUserPresetNames (const juce::StringArray& names)
{
    shownLists.userPresetNames = names;
    refreshOpenBrowser();
}

void TarvelHeader::setUserPresetEngines (const juce::StringArray& engines)
{
    shownLists.userPresetEngines = engines;
    refreshOpenBrowser();
}

void TarvelHeader::setFavoriteFactoryPresetNames (const juce::StringArray& names)
{
    shownLists.favoriteFactoryPresetNames = names;
    updateFavoriteButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setFavoriteUserPresetNames (const juce::StringArray& names)
{
    shownLists.favoriteUserPresetNames = names;
    updateFavoriteButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setFactoryPresetRatings (const juce::Array<int>& ratings)
{
    shownLists.factoryPresetRatings = ratings;
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setUserPresetRatings (const juce::Array<int>& ratings)
{
    shownLists.userPresetRatings = ratings;
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setPresetLists (const PresetLists& from)
{
    // The lists arrive the same after most actions: only those that changed are taken.
    assignIfChanged (shownLists.userPresetNames, from.userPresetNames);
    assignIfChanged (shownLists.userPresetEngines, from.userPresetEngines);
    assignIfChanged (shownLists.favoriteFactoryPresetNames, from.favoriteFactoryPresetNames);
    assignIfChanged (shownLists.favoriteUserPresetNames, from.favoriteUserPresetNames);
    assignIfChanged (shownLists.factoryPresetRatings, from.factoryPresetRatings);
    assignIfChanged (shownLists.userPresetRatings, from.userPresetRatings);
    updateFavoriteButton();
    refreshOpenBrowser();
    repaint();
}

void TarvelHeader::setLibraryStatus (const juce::String& status)
{
    // An unchanged status skips the browser rebuild.
    if (shownLists.libraryStatus == status)
        return;
    shownLists.libraryStatus = status;
    refreshOpenBrowser();
}

void TarvelHeader::showNotice (const juce::String& newNotice)
{
    if (notice == newNotice)
        return;
    notice = newNotice;
    // Only the preset box is redrawn for a notice.
    repaint (layout.presetBox);
}

void TarvelHeader::setFreezeEnabled (bool enabled)
{
    if (enabled == freezeEnabled)
        return;

    freezeEnabled = enabled;
    // Disabling freeze also switches it off and fades the glow out. The timer fires every 33 ms,
    // about 30 times a second.
    if (! enabled)
    {
        freezeActive = false;
        freezeGlowTarget = 0.0f;
        startTimer (33);
        freezeHovered = false;
    }
    repaintFreeze (10);
}

void TarvelHeader::setFreezeActive (bool active)
{
    // An active request while freeze is disabled stays unlit.
    const bool lit = active && freezeEnabled;
    if (lit == freezeActive)
        return;

    freezeActive = lit;
    freezeGlowTarget = lit ? 1.0f : 0.0f;
    startTimer (33);
    repaintFreeze (10);
}

void TarvelHeader::setContextHelpShown (bool shown)
{
    contextHelpShown = shown;
    if (actionMenu != nullptr)
        actionMenu->setContextHelpTicked (shown);
}

void TarvelHeader::closeOverlays()
{
    // Here the browser closes with quietly true, while user-driven closes pass false.
    closePresetBrowser (true);
    closeActionMenu();
}

bool TarvelHeader::isPresetCurrent() const noexcept
{
    return userPresetName.isNotEmpty() || isFactoryIndex (factoryPresetIndex);
}

juce::String TarvelHeader::getShownPresetName() const
{
    if (userPresetName.isNotEmpty())
        return userPresetName;
    if (isFactoryIndex (factoryPresetIndex))
        return getFactoryPresetName (factoryPresetIndex);
    // With neither a user nor a factory preset the name is INIT, which getDisplayedPresetName
    // turns into Tarvel Init.
    return "INIT";
}

juce::String TarvelHeader::getDisplayedPresetName() const
{
    const auto name = getShownPresetName().trim();
    // The comparison ignores case, so init and Init also become Tarvel Init, and so does a name
    // that is all blanks.
    return name.isEmpty() || name.equalsIgnoreCase ("INIT") ? juce::String ("Tarvel Init") : name;
}

void TarvelHeader::updateFavoriteButton()
{
    bool favourite = false;
    if (userPresetName.isNotEmpty())
        favourite = shownLists.favoriteUserPresetNames.contains (userPresetName);
    else if (isFactoryIndex (factoryPresetIndex))
        favourite = shownLists.favoriteFactoryPresetNames.contains (getFactoryPresetName (factoryPresetIndex));

    favoriteButton.setFilled (favourite);
    favoriteButton.setEnabled (isPresetCurrent());
    favoriteButton.repaint();
}

void TarvelHeader::updateShuffleButton()
{
    shuffleButton.setLit (navigator.isShuffleOn());
    shuffleButton.setEnabled (true);
}

const PresetBrowserData& TarvelHeader::browserData()
{
    // The current preset and engine are copied into the shared lists just before each hand-off, so
    // the browser gets everything in one struct.
    shownLists.factoryPresetIndex = factoryPresetIndex;
    shownLists.userPresetName = userPresetName;
    shownLists.engineId = engineId;
    return shownLists;
}

void TarvelHeader::refreshOpenBrowser()
{
    if (presetBrowser == nullptr)
        return;
    presetBrowser->setPresetData (browserData());
    presetBrowser->rebuildRows();
    presetBrowser->repaint();
}

void TarvelHeader::closeActionMenu()
{
    if (actionMenu == nullptr)
        return;
    // dismiss drops the menu's close callback and takes the menu off its parent before the
    // unique_ptr deletes it.
    actionMenu->dismiss();
    actionMenu.reset();
}

void TarvelHeader::closePresetBrowser (bool quietly)
{
    if (presetBrowser == nullptr)
        return;
    presetBrowser->dismiss (quietly);
    presetBrowser.reset();
}

void TarvelHeader::choose (const PresetChoice& choice)
{
    if (choice.kind == PresetChoice::Kind::Factory)
    {
        if (const auto chosen = onFactoryPresetChosen)
            chosen (choice.index);
    }
    else if (choice.kind == PresetChoice::Kind::User)
    {
        if (const auto chosen = onUserPresetChosen)
            chosen (choice.index);
    }
}

void TarvelHeader::stepPreset (int delta)
{
    showNotice ({});
    // Each kind may be chosen only when the owner listens for it. With no listener step returns
    // None and choose does nothing.
    choose (navigator.step (delta, { factoryPresetIndex, userPresetName, &shownLists.userPresetNames }, onFactoryPresetChosen != nullptr,
                            onUserPresetChosen != nullptr));
}

void TarvelHeader::shufflePresets()
{
    showNotice ({});
    // Without a factory listener shuffle never starts, so the button stays unlit.
    if (onFactoryPresetChosen == nullptr)
        return;
    const auto choice = navigator.shuffle (factoryPresetIndex);
    if (choice.kind == PresetChoice::Kind::None)
        return;
    updateShuffleButton();
    choose (choice);
}

bool TarvelHeader::announceOverlay()
{
    // onOverlayOpening may delete the header. The SafePointer detects this, and the caller then
    // stops.
    const juce::Component::SafePointer<TarvelHeader> self (this);
    if (const auto opening = onOverlayOpening)
        opening();
    return self != nullptr;
}

juce::Component* TarvelHeader::overlayParent()
{
    // Inside a host the top-level component is the wrapper's: overlays belong on the editor.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    return getTopLevelComponent();
}

void TarvelHeader::openActionMenu()
{
    showNotice ({});
    if (! announceOverlay())
        return;
    // The menu takes this window's theme.
    const auto theme = themeOf (*this);

    // A second press on the actions button closes the open menu, so the button works as a toggle.
    if (actionMenu != nullptr)
    {
        closeActionMenu();
        return;
    }
    // Only one overlay is open at a time, so the browser closes before the menu opens.
    closePresetBrowser (false);

    actionMenu = std::make_unique<PresetActionMenu> (getDisplayedPresetName(), userPresetName.isNotEmpty(), theme);
    auto& menu = *actionMenu;
    menu.setContextHelpTicked (contextHelpShown);

    const juce::Component::SafePointer<TarvelHeader> self (this);
    const juce::Component::SafePointer<PresetActionMenu> sender (&menu);
    menu.onSaveUserPreset = forwardTo (self, &TarvelHeader::onSaveUserPreset);
    menu.onRenameCurrentUserPreset = forwardTo (self, &TarvelHeader::onRenameCurrentUserPreset);
    menu.onDeleteCurrentUserPreset = forwardTo (self, &TarvelHeader::onDeleteCurrentUserPreset);
    menu.onToggleTheme = [self]
    {
        if (self == nullptr)
            return;
        if (const auto toggle = self->onToggleTheme)
            toggle();
        // The owner's theme toggle may have deleted the header. If the header is still there, the
        // open menu takes the new theme.
        if (self == nullptr)
            return;
        if (self->actionMenu != nullptr)
            self->actionMenu->setLightTheme (themeOf (*self).isLight());
        self->repaint();
    };
    menu.onToggleContextHelp = forwardTo (self, &TarvelHeader::onToggleContextHelp);
    menu.onOpenPresetBrowser = [self]
    {
        if (self != nullptr)
            self->togglePresetBrowser();
    };
    // Posted: by the time it runs the header may have closed this menu itself, or opened another.
    menu.onClose = [self, sender]
    {
        if (self != nullptr && sender != nullptr && self->actionMenu.get() == sender.getComponent())
            self->actionMenu.reset();
    };

    if (auto* parent = overlayParent())
    {
        parent->addAndMakeVisible (menu);
        // The anchor bounds are in header coordinates, and the menu places itself against the
        // header.
        menu.showAt (*this, actionsButton.getBounds());
    }
}

void TarvelHeader::togglePresetBrowser()
{
    showNotice ({});
    if (! announceOverlay())
        return;
    // Opening the browser from the menu closes the menu first.
    closeActionMenu();

    if (presetBrowser != nullptr)
    {
        closePresetBrowser (false);
        return;
    }
    if (browserFactory == nullptr)
        return;

    presetBrowser = browserFactory();
    if (presetBrowser == nullptr)
        return;

    auto& browser = *presetBrowser;
    browser.open (browserData());

    const juce::Component::SafePointer<TarvelHeader> self (this);
    const juce::Component::SafePointer<PresetBrowserOverlay> sender (&browser);
    browser.onFactoryPresetChosen = forwardTo (self, &TarvelHeader::onFactoryPresetChosen);
    browser.onUserPresetChosen = forwardTo (self, &TarvelHeader::onUserPresetChosen);
    browser.onToggleFactoryFavorite = forwardTo (self, &TarvelHeader::onToggleFactoryFavorite);
    browser.onToggleUserFavorite = forwardTo (self, &TarvelHeader::onToggleUserFavorite);
    browser.onRateFactoryPreset = forwardTo (self, &TarvelHeader::onRateFactoryPreset);
    browser.onRateUserPreset = forwardTo (self, &TarvelHeader::onRateUserPreset);
    browser.onSaveUserPreset = forwardTo (self, &TarvelHeader::onSaveUserPreset);
    browser.onReplaceUserPreset = forwardTo (self, &TarvelHeader::onReplaceUserPreset);
    browser.onDeleteUserPreset = forwardTo (self, &TarvelHeader::onDeleteUserPreset);
    browser.onClose = [self, sender]
    {
        if (self != nullptr && sender != nullptr && self->presetBrowser.get() == sender.getComponent())
            self->closePresetBrowser (false);
    };

    if (auto* parent = overlayParent())
    {
        parent->addAndMakeVisible (browser);
        browser.showAnchoredTo (*this, layout.presetBox);
    }
}

void TarvelHeader::resized()
{
    // The layout is worked out again on each resize. layoutHeader gets titleWidthFor to measure
    // the title at a given font size.
    layout = layoutHeader (getWidth(), getHeight(), logoAspect(), titleWidthFor);
    shuffleButton.setBounds (layout.shuffleButton);
    previousButton.setBounds (layout.previousButton);
    nextButton.setBounds (layout.nextButton);
    actionsButton.setBounds (layout.actionsButton);
    favoriteButton.setBounds (layout.favoriteButton);

    // The editor lays the header out again when its window changes size: an open overlay follows it.
    if (presetBrowser != nullptr && presetBrowser->getParentComponent() != nullptr)
        presetBrowser->anchorMoved (*this, layout.presetBox);
    if (actionMenu != nullptr && actionMenu->getParentComponent() != nullptr)
        actionMenu->anchorMoved (*this, actionsButton.getBounds());
}

void TarvelHeader::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    const auto w = (float) getWidth(), h = (float) getHeight();
    drawHeaderPanel (g, theme, w, h);

    // The images are reduced to the pixels they cover, so they stay sharp at any display scale.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& logoSource = headerLogoImage();
    const auto& wordmarkSource = headerWordmarkImage();
    const auto& word = layout.logo.wordmark;
    // Only the cache request uses this rectangle truncated to whole pixels. The drawing call still
    // gets the unrounded layout rectangle.
    const juce::Rectangle<float> wordmarkTarget (std::trunc (word.getX()), std::trunc (word.getY()),
                                                 std::trunc (word.getWidth()), std::trunc (word.getHeight()));
    drawHeaderLogo (g, theme, layout.logo.logo, layout.logo.wordmark,
                    imageFor (logoCache, logoSource, logoSource.getBounds(), layout.logo.logo, scale),
                    imageFor (wordmarkCache, wordmarkSource, wordmarkRegion(), wordmarkTarget, scale));

    drawHeaderTitle (g, theme, layout.title.title, makeTitleFont ((float) layout.title.fontSize),
                     { freezeActive, freezeEnabled, freezeHovered, freezeGlow });

    drawPresetBox (g, theme, layout.presetBox.toFloat());
    // A notice takes the place of the preset name until a header action clears it with
    // showNotice({}).
    if (notice.isNotEmpty())
        drawPresetNotice (g, theme, layout.presetName.toFloat(), notice);
    else
        drawPresetName (g, theme, layout.presetName.toFloat(), getShownPresetName());
    drawHeaderAccent (g, theme, w, h);
}

void TarvelHeader::timerCallback()
{
    // The glow eases toward its target: 12% of the gap per tick when brightening, 18% when fading.
    // Going from 0 to 1, it reaches 0.12 after one tick. Within 0.01 of the target it snaps to the
    // target and the timer stops.
    const float rate = freezeGlowTarget > freezeGlow ? 0.12f : 0.18f;
    freezeGlow += (freezeGlowTarget - freezeGlow) * rate;
    if (std::abs (freezeGlow - freezeGlowTarget) < 0.01f)
    {
        freezeGlow = freezeGlowTarget;
        stopTimer();
    }
    repaintFreeze (10);
}

void TarvelHeader::repaintFreeze (int margin)
{
    repaint (layout.title.freeze.expanded (margin));
}

void TarvelHeader::updateHover (juce::Point<int> position)
{
    const bool overLogo = layout.logo.hit.contains (position);
    // Freeze counts as hovered only while enabled, which also keeps the hand cursor off a disabled
    // freeze.
    const bool overFreeze = freezeEnabled && layout.title.freeze.contains (position);
    if (overFreeze != freezeHovered)
    {
        freezeHovered = overFreeze;
        repaintFreeze (4);
    }
    setMouseCursor (overLogo || overFreeze ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void TarvelHeader::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void TarvelHeader::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void TarvelHeader::mouseExit (const juce::MouseEvent&)
{
    if (freezeHovered)
    {
        freezeHovered = false;
        repaintFreeze (4);
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void TarvelHeader::mouseUp (const juce::MouseEvent& e)
{
    showNotice ({});
    const auto released = e.getPosition(), pressed = e.getMouseDownPosition();
    // A click counts only when both press and release fall inside the same non-empty area, so
    // dragging off a target cancels it.
    auto hits = [&] (juce::Rectangle<int> r) { return ! r.isEmpty() && r.contains (released) && r.contains (pressed); };

    // Freeze is tested first, then the logo, then the preset name, and the first hit returns.
    if (hits (layout.title.freeze))
    {
        // A click on a disabled freeze is taken without any action.
        if (freezeEnabled)
            if (const auto toggle = onToggleFreeze)
                toggle();
        return;
    }
    if (hits (layout.logo.hit))
    {
        if (webAddressOpener)
            webAddressOpener (juce::URL (makerWebAddress));
        return;
    }
    if (hits (layout.presetName))
        togglePresetBrowser();
}
} // namespace tarvel
