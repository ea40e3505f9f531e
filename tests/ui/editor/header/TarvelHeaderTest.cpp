#include "ui/editor/header/TarvelHeader.h"

#include "presets/FactoryPreset.h"
#include "support/TempFolder.h"
#include "ui/editor/HeaderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::TarvelHeader;
using tarvel::test::makeMouseEvent;
using tarvel::test::pumpMessages;

// Factory presets come in groups of ten per engine: 0..9 basilica, 10..19 nimbus, ...
int firstPresetOf (const juce::String& engine)
{
    // A linear scan over the 200 factory presets that returns the first index whose engine matches
    // exactly, or -1 if none does.
    for (int i = 0; i < 200; ++i)
        if (tarvel::getFactoryPresetEngine (i) == engine)
            return i;
    return -1;
}

struct HeaderFixture : ::testing::Test
{
    TarvelHeader header;
    juce::Array<int> factoryChosen, userChosen;

    void SetUp() override
    {
        // The size is set first because getLayout's rectangles, which click, titleCentre and the
        // layout test rely on, come from the header's bounds.
        header.setBounds (0, 0, 880, 64);
        header.onFactoryPresetChosen = [this] (int i) { factoryChosen.add (i); };
        header.onUserPresetChosen = [this] (int i) { userChosen.add (i); };
    }

    // Sends only a mouse-up at `up` whose press position is `down`, so a press and a release can
    // land on different targets. click passes the same point for both.
    void release (juce::Point<int> down, juce::Point<int> up) { header.mouseUp (makeMouseEvent (header, up.toFloat(), {}, 1, false, down.toFloat())); }
    void click (juce::Point<int> at) { release (at, at); }
    juce::Point<int> titleCentre() const { return header.getLayout().title.freeze.getCentre(); }
    juce::Point<int> nameCentre() const { return header.getLayout().presetName.getCentre(); }

    // Runs timerCallback by hand until the header stops its timer and returns the number of ticks
    // taken. The 1000-tick cap ends the loop if the glow never settles.
    int ticksUntilTheGlowRests()
    {
        int ticks = 0;
        while (header.isTimerRunning() && ticks < 1000)
        {
            header.timerCallback();
            ++ticks;
        }
        return ticks;
    }
};
} // namespace

TEST_F (HeaderFixture, NoPresetShowsInitOffersTarvelInitAndDisablesTheHeart)
{
    // With no preset current, the label shows INIT while the displayed name used elsewhere, such
    // as in the action menu, is the init preset's full name.
    EXPECT_EQ (header.getShownPresetName(), "INIT");
    EXPECT_EQ (header.getDisplayedPresetName(), "Tarvel Init");
    EXPECT_FALSE (header.getFavoriteButton().isEnabled());

    header.getNextButton().onClick();
    header.getPreviousButton().onClick();
    // These match the navigator's "none" cases: Next chooses factory 0 and Previous chooses 199.
    EXPECT_EQ (factoryChosen, juce::Array<int> ({ 0, 199 }));

    header.setFactoryPresetIndex (42);
    EXPECT_EQ (header.getShownPresetName(), tarvel::getFactoryPresetName (42));
    EXPECT_EQ (header.getDisplayedPresetName(), tarvel::getFactoryPresetName (42));
    EXPECT_TRUE (header.getFavoriteButton().isEnabled());

    // A user preset named with padding and in lower case is shown exactly as given, but its
    // displayed name maps to the same init name as no preset.
    header.setUserPreset ("  init ", "basilica");
    EXPECT_EQ (header.getShownPresetName(), "  init ");
    EXPECT_EQ (header.getDisplayedPresetName(), "Tarvel Init");
}

TEST_F (HeaderFixture, ButtonsStepThroughUserPresetsWhileOneIsCurrent)
{
    header.setUserPresetNames ({ "Air", "Bloom", "Cave" });
    // Cave is user index 2. Next wraps to 0, and because nothing reports a new load, Previous
    // still starts from Cave and gives 1.
    header.setUserPreset ("Cave", "drift");
    header.getNextButton().onClick();
    header.getPreviousButton().onClick();
    EXPECT_EQ (userChosen, juce::Array<int> ({ 0, 1 }));
    EXPECT_TRUE (factoryChosen.isEmpty());

    // With no user listener, the user flag passed to step is false, so nothing is chosen and the
    // press does not fall through to a factory step.
    header.onUserPresetChosen = nullptr; // nobody listens: nothing happens, nor a factory step
    header.getNextButton().onClick();
    EXPECT_TRUE (factoryChosen.isEmpty());
}

TEST_F (HeaderFixture, ShuffleChoosesFromANewOrderAndEndsWithAUserPreset)
{
    header.setFactoryPresetIndex (37);
    // A fixed seed makes the shuffle order repeatable.
    header.setShuffleSeed (2024);
    header.getShuffleButton().onClick();
    ASSERT_EQ (factoryChosen.size(), 1);
    const auto order = header.getNavigator().getOrder();
    EXPECT_NE (factoryChosen[0], 37);
    EXPECT_EQ (factoryChosen[0], order[0]);
    EXPECT_TRUE (header.getShuffleButton().isLit());

    // The editor loads it and tells the header; Next and Previous walk the order.
    header.setFactoryPresetIndex (order[0]);
    header.getNextButton().onClick();
    header.setFactoryPresetIndex (order[1]);
    header.getNextButton().onClick();
    header.getPreviousButton().onClick();
    EXPECT_EQ (factoryChosen, juce::Array<int> ({ order[0], order[1], order[2], order[0] }));

    // Every click draws a new order.
    header.getShuffleButton().onClick();
    EXPECT_NE (header.getNavigator().getOrder(), order);

    // Loading a user preset ends shuffle, clearing the order and unlighting the button.
    header.setUserPreset ("Air", "basilica");
    EXPECT_FALSE (header.getNavigator().isShuffleOn());
    EXPECT_TRUE (header.getNavigator().getOrder().empty());
    EXPECT_FALSE (header.getShuffleButton().isLit());

    // With no factory listener, the shuffle button does not start shuffle mode.
    header.onFactoryPresetChosen = nullptr;
    header.getShuffleButton().onClick();
    EXPECT_FALSE (header.getNavigator().isShuffleOn());
}

TEST_F (HeaderFixture, EngineChangesRecallTheLastFactoryPresetOfThatEngine)
{
    // Adding an offset to the first preset of an engine picks a preset inside that engine's group,
    // for example the fourth nimbus preset.
    const int nimbus = firstPresetOf ("nimbus") + 3, drift = firstPresetOf ("drift") + 1;
    header.setEngineId ("nimbus");
    header.setFactoryPresetIndex (nimbus);

    header.setEngineId ("drift");
    // The header remembers a factory index for each engine id. Drift has none yet, so the index
    // reads -1.
    EXPECT_EQ (header.getFactoryPresetIndex(), -1); // none set for drift yet
    header.setFactoryPresetIndex (drift);
    header.setEngineId ("nimbus");
    EXPECT_EQ (header.getFactoryPresetIndex(), nimbus);

    // A user preset of another engine is forgotten; one of the same engine stays.
    header.setUserPreset ("Mine", "nimbus");
    // A user preset tagged with the current engine survives setting the same id. Changing to
    // another engine drops it and restores that engine's remembered factory index.
    header.setEngineId ("nimbus");
    EXPECT_EQ (header.getUserPresetName(), "Mine");
    header.setEngineId ("drift");
    EXPECT_TRUE (header.getUserPresetName().isEmpty());
    EXPECT_EQ (header.getFactoryPresetIndex(), drift);

    // The same id (exactly) changes nothing.
    header.setFactoryPresetIndex (5);
    header.setEngineId ("drift");
    EXPECT_EQ (header.getFactoryPresetIndex(), 5);
}

TEST_F (HeaderFixture, FavoriteButtonFollowsTheCurrentPresetsFavouriteState)
{
    int toggles = 0;
    header.onToggleCurrentFavorite = [&] { ++toggles; };
    // With no preset current the heart is disabled, and its click does not call
    // onToggleCurrentFavorite.
    header.getFavoriteButton().onClick();
    EXPECT_EQ (toggles, 0); // nothing current

    header.setFactoryPresetIndex (7);
    // Favourites are matched by preset name, so putting preset 7's name in the list fills the
    // heart.
    header.setFavoriteFactoryPresetNames ({ tarvel::getFactoryPresetName (7) });
    EXPECT_TRUE (header.getFavoriteButton().isFilled());
    header.getFavoriteButton().onClick();
    EXPECT_EQ (toggles, 1);

    header.setUserPreset ("Mine", "basilica");
    EXPECT_FALSE (header.getFavoriteButton().isFilled());
    header.setFavoriteUserPresetNames ({ "mine" }); // exact names only
    EXPECT_FALSE (header.getFavoriteButton().isFilled());
    header.setFavoriteUserPresetNames ({ "Mine" });
    EXPECT_TRUE (header.getFavoriteButton().isFilled());
}

TEST_F (HeaderFixture, FreezeGlowRisesAndFadesInThirtyThreeMillisecondTicks)
{
    // Activating freeze starts a 33 ms timer that animates the glow.
    header.setFreezeActive (true);
    EXPECT_TRUE (header.isFreezeActive());
    EXPECT_TRUE (header.isTimerRunning());
    EXPECT_EQ (header.getTimerInterval(), 33);
    header.timerCallback();
    // The first tick moves the glow 12% of the way from 0 to 1, giving 0.12.
    EXPECT_NEAR (header.getFreezeGlow(), 0.12f, 1.0e-6f);
    // 1 - 0.88^n first falls within 0.01 of 1 at n = 37.
    EXPECT_EQ (ticksUntilTheGlowRests(), 36);
    // Once within 0.01 of its target, the glow lands on exactly 1.0 and the timer stops, so an
    // exact compare holds.
    EXPECT_EQ (header.getFreezeGlow(), 1.0f);

    header.setFreezeActive (false);
    EXPECT_EQ (ticksUntilTheGlowRests(), 24); // 0.82^24 < 0.01
    // Fading keeps 82% each tick, and 0.82^23 is about 0.0104, still above the threshold, so 24
    // ticks are needed before the glow lands on exactly 0.
    EXPECT_EQ (header.getFreezeGlow(), 0.0f);

    // Disabling while lit turns the title off and fades the glow out.
    header.setFreezeActive (true);
    ticksUntilTheGlowRests();
    // Disabling freeze while it is active also clears the active state and starts the fade.
    header.setFreezeEnabled (false);
    EXPECT_FALSE (header.isFreezeActive());
    EXPECT_EQ (ticksUntilTheGlowRests(), 24);
    header.setFreezeActive (true); // not available: stays dark
    EXPECT_FALSE (header.isFreezeActive());
    // With nothing to animate, the timer stays stopped.
    EXPECT_FALSE (header.isTimerRunning());
}

TEST_F (HeaderFixture, TitleHoversAndTogglesFreezeOnlyWhileAvailable)
{
    int toggles = 0;
    header.onToggleFreeze = [&] { ++toggles; };

    // While freeze is available, hovering the title sets the hover state and a pointing-hand
    // cursor; when it is unavailable, neither happens.
    header.mouseMove (makeMouseEvent (header, titleCentre().toFloat()));
    EXPECT_TRUE (header.isFreezeHovered());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    click (titleCentre());
    EXPECT_EQ (toggles, 1);
    header.mouseExit (makeMouseEvent (header, { 0.0f, 0.0f }));
    EXPECT_FALSE (header.isFreezeHovered());

    header.setFreezeEnabled (false);
    header.mouseMove (makeMouseEvent (header, titleCentre().toFloat()));
    EXPECT_FALSE (header.isFreezeHovered());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    click (titleCentre());
    EXPECT_EQ (toggles, 1);

    // Press and release must both be on the target.
    header.setFreezeEnabled (true);
    // Pressing on the name and releasing on the title, or the other way round, does not toggle
    // freeze.
    release (nameCentre(), titleCentre());
    release (titleCentre(), nameCentre());
    EXPECT_EQ (toggles, 1);
}

TEST_F (HeaderFixture, LogoOpensTheMakersWebAddress)
{
    juce::StringArray opened;
    header.setWebAddressOpener ([&] (const juce::URL& url) { opened.add (url.toString (false)); });
    // The logo's hit rectangle is taken from the layout. The injected opener records the URL
    // string that a click on it produces.
    const auto logo = header.getLayout().logo.hit;
    header.mouseMove (makeMouseEvent (header, logo.getCentre().toFloat()));
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    click (logo.getCentre());
    EXPECT_EQ (opened, juce::StringArray ("https://drovix.com"));
}

TEST_F (HeaderFixture, LayoutWithTheTitleFontKeepsTheFreezeAreaBetweenLogoAndBox)
{
    // Covers a narrow, a default and a wide header.
    for (int width : { 660, 880, 1540 })
    {
        SCOPED_TRACE (width);
        header.setSize (width, 64);
        const auto& l = header.getLayout();
        // The child buttons must sit exactly on the rectangles the layout computes.
        EXPECT_EQ (header.getNextButton().getBounds(), l.nextButton);
        EXPECT_EQ (header.getActionsButton().getBounds(), l.actionsButton);
        EXPECT_FALSE (l.title.freeze.isEmpty());
        EXPECT_GE (l.title.freeze.getX(), l.logo.hit.getRight());
        EXPECT_LE (l.title.freeze.getRight(), l.presetBox.getX());
        // The title font must be at least 48% of 24, that is 11.52 rounded to 12.
        EXPECT_GE (l.title.fontSize, juce::roundToInt (0.48f * 24.0f));
        EXPECT_TRUE (l.presetBox.contains (l.presetName));
    }
}

namespace
{
// A header inside a stand-in editor, which a host's wrapper component holds.
struct OverlayFixture : ::testing::Test
{
    // The temporary folder gives the processor somewhere to keep its settings during the test.
    tarvel::test::TempFolder settings;
    TarvelAudioProcessor processor { settings.get() };
    juce::Component wrapper;
    std::unique_ptr<tarvel::test::StandInEditor> editor;
    // A counter shared with each fake browser. The tests expect it to be 0 again once every
    // browser has been closed and destroyed.
    std::shared_ptr<int> browsers = std::make_shared<int> (0);
    // Points at the most recent browser made by the factory; it is read only while the header
    // still holds that browser.
    tarvel::test::FakePresetBrowser* lastBrowser = nullptr;
    int overlayOpenings = 0;

    void SetUp() override
    {
        editor = std::make_unique<tarvel::test::StandInEditor> (processor);
        wrapper.setSize (900, 600);
        wrapper.addAndMakeVisible (*editor);
        // The editor is offset inside the wrapper, so the menu bounds check tells editor
        // coordinates apart from wrapper coordinates.
        editor->setTopLeftPosition (10, 20);
        header().onOverlayOpening = [this] { ++overlayOpenings; };
        // The header owns each browser through the returned unique_ptr; the fixture keeps only the
        // raw pointer.
        header().setPresetBrowserFactory ([this]
        {
            auto browser = std::make_unique<tarvel::test::FakePresetBrowser> (browsers);
            lastBrowser = browser.get();
            return browser;
        });
    }

    TarvelHeader& header() { return editor->header; }
    // A mouse-up at the centre of the preset name, used as a click that toggles the browser.
    void clickName() { header().mouseUp (makeMouseEvent (header(), header().getLayout().presetName.getCentre().toFloat())); }
};
} // namespace

TEST_F (OverlayFixture, MenuIsShownOnTheEditorAndTogglesWithItsButton)
{
    header().getActionsButton().onClick();
    auto* menu = header().getActionMenu();
    ASSERT_NE (menu, nullptr);
    // The menu is attached to the editor, not the header, and covers the editor's whole area.
    EXPECT_EQ (menu->getParentComponent(), editor.get());
    EXPECT_EQ (menu->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (overlayOpenings, 1);
    EXPECT_EQ (menu->getDisplayedName(), "Tarvel Init");
    // Item 2 is disabled while no preset is current.
    EXPECT_FALSE (menu->buildItems()[2].enabled);
    // Under the Preset Actions button, in the editor's coordinates.
    EXPECT_EQ (menu->getPanelBounds().getY(), header().getLayout().actionsButton.getBottom() + 8);

    header().getActionsButton().onClick();
    EXPECT_EQ (header().getActionMenu(), nullptr);
    EXPECT_EQ (overlayOpenings, 2);
}

TEST_F (OverlayFixture, APostedCloseTakesDownOnlyTheMenuThatAskedForIt)
{
    header().getActionsButton().onClick();
    auto* first = header().getActionMenu();
    ASSERT_NE (first, nullptr);
    // Escape only hides the menu and posts its close; the header still holds it until messages
    // run.
    first->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); // posts its close

    header().getActionsButton().onClick(); // the hidden menu is taken down now...
    EXPECT_EQ (header().getActionMenu(), nullptr);
    header().getActionsButton().onClick(); // ...and a new one opens before the posted close runs
    auto* second = header().getActionMenu();
    ASSERT_NE (second, nullptr);
    pumpMessages();
    // The posted close belonged to the first menu, so pumping leaves the second menu open.
    EXPECT_EQ (header().getActionMenu(), second);
    EXPECT_TRUE (second->isVisible());

    second->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (header().getActionMenu(), nullptr);
}

TEST_F (OverlayFixture, ThemeAndContextHelpItemsReachTheEditorAndTheTickFollows)
{
    int themes = 0, helps = 0;
    header().onToggleTheme = [&] { ++themes; };
    header().onToggleContextHelp = [&] { ++helps; };
    header().setContextHelpShown (true);

    header().getActionsButton().onClick();
    auto* menu = header().getActionMenu();
    ASSERT_NE (menu, nullptr);
    // Item 5's tick mirrors setContextHelpShown. buildItems reads the header's state each time, so
    // the tick changes with no reopen.
    EXPECT_TRUE (menu->buildItems()[5].ticked);
    tarvel::test::clickAt (*menu, menu->itemBounds (5).getCentre());
    EXPECT_EQ (helps, 1);
    header().setContextHelpShown (false);
    EXPECT_FALSE (menu->buildItems()[5].ticked);

    // Item 4 calls onToggleTheme, and the menu goes once the posted close runs.
    tarvel::test::clickAt (*menu, menu->itemBounds (4).getCentre());
    EXPECT_EQ (themes, 1);
    pumpMessages();
    EXPECT_EQ (header().getActionMenu(), nullptr);
}

TEST_F (OverlayFixture, NameTogglesTheBrowserWhichFollowsThePresetState)
{
    header().setFactoryPresetIndex (12);
    clickName();
    ASSERT_NE (lastBrowser, nullptr);
    auto* browser = lastBrowser;
    EXPECT_EQ (header().getPresetBrowser(), browser);
    EXPECT_EQ (browser->getParentComponent(), editor.get());
    EXPECT_EQ (browser->opens, 1);
    // The browser starts from the header's current state and is anchored to the header's preset
    // box.
    EXPECT_EQ (browser->data.factoryPresetIndex, 12);
    EXPECT_EQ (browser->anchorOwner, &header());
    EXPECT_EQ (browser->anchor, header().getLayout().presetBox);
    EXPECT_EQ (overlayOpenings, 1);

    // While open it gets every change, and its choices reach the header's callbacks.
    juce::Array<int> chosen;
    header().onFactoryPresetChosen = [&] (int i) { chosen.add (i); };
    // While the browser is open, each change to the header is pushed into its data and triggers a
    // rebuild.
    header().setFactoryPresetIndex (30);
    EXPECT_EQ (browser->data.factoryPresetIndex, 30);
    EXPECT_GT (browser->rebuilds, 0);
    header().setUserPresetNames ({ "Air" });
    EXPECT_EQ (browser->data.userPresetNames, juce::StringArray ("Air"));
    browser->onFactoryPresetChosen (44);
    EXPECT_EQ (chosen, juce::Array<int> ({ 44 }));

    // Opening the menu closes the browser; opening the browser closes the menu.
    header().getActionsButton().onClick();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);
    // A browser closed by opening the menu is destroyed straight away, so the counter is already
    // back to 0.
    EXPECT_EQ (*browsers, 0);
    ASSERT_NE (header().getActionMenu(), nullptr);
    clickName();
    EXPECT_EQ (header().getActionMenu(), nullptr);
    ASSERT_NE (header().getPresetBrowser(), nullptr);

    clickName();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);
    EXPECT_EQ (*browsers, 0);
}

TEST_F (OverlayFixture, BrowserClosesItselfThroughThePostedCallbackAndQuietlyWithTheEditor)
{
    clickName();
    auto* browser = lastBrowser;
    ASSERT_NE (browser, nullptr);
    // requestClose hides the browser, and the header lets it go only when the posted callback
    // runs.
    browser->requestClose();
    EXPECT_EQ (header().getPresetBrowser(), browser); // hidden, deleted later
    pumpMessages();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);
    EXPECT_EQ (*browsers, 0);

    clickName();
    ASSERT_NE (lastBrowser, nullptr);
    bool quiet = false;
    // Clearing onClose leaves only the quiet dismissal path that closeOverlays takes; onDeleting
    // reads the flag just before the browser is destroyed.
    lastBrowser->onClose = nullptr;
    lastBrowser->onDeleting = [&quiet] (const tarvel::test::FakePresetBrowser& b) { quiet = b.dismissedQuietly; };
    header().closeOverlays();
    EXPECT_TRUE (quiet);
    EXPECT_EQ (*browsers, 0);
}

TEST_F (OverlayFixture, MenuBrowserItemOpensTheBrowserAfterTheMenuIsGone)
{
    header().getActionsButton().onClick();
    auto* menu = header().getActionMenu();
    ASSERT_NE (menu, nullptr);
    // Item 6 hides the menu, and the browser opens only after the posted work has removed the
    // menu.
    tarvel::test::clickAt (*menu, menu->itemBounds (6).getCentre());
    EXPECT_FALSE (menu->isVisible());
    EXPECT_EQ (header().getPresetBrowser(), nullptr);
    pumpMessages();
    EXPECT_EQ (header().getActionMenu(), nullptr);
    EXPECT_NE (header().getPresetBrowser(), nullptr);
}

TEST_F (OverlayFixture, WithoutABrowserTheNameOpensNothingAndOverlaysOutliveNoHeader)
{
    // With an empty factory, clicking the name creates no browser.
    header().setPresetBrowserFactory ({});
    clickName();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);

    // The editor goes while the menu's close is still posted: nothing is touched afterwards.
    header().getActionsButton().onClick();
    header().getActionMenu()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The editor is destroyed while the menu's close is still posted. Pumping must run without
    // reaching the freed header, and the wrapper ends with no children.
    editor.reset();
    pumpMessages();
    EXPECT_EQ (wrapper.getNumChildComponents(), 0);
}

TEST_F (OverlayFixture, InAWindowTheMenuTakesTheKeysAndSwallowsThePressThatClosesIt)
{
    // Real focus and click routing need a desktop window, so the test is skipped without a
    // display.
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The editor is moved out of the wrapper into a desktop window so that clicks and keys go
    // through the real event path.
    wrapper.removeChildComponent (editor.get());
    tarvel::test::DesktopWindow window (*editor);
    int steps = 0;
    header().onFactoryPresetChosen = [&] (int) { ++steps; };

    auto& actions = header().getActionsButton();
    window.click (actions, actions.getLocalBounds().getCentre().toFloat());
    tarvel::test::pumpMessages();
    auto* menu = header().getActionMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->hasKeyboardFocus (false));

    // Save as takes the focus into the name field; Escape there goes back to the list.
    window.click (*menu, menu->itemBounds (1).getCentre());
    tarvel::test::pumpMessages();
    EXPECT_TRUE (menu->getNameEditor().hasKeyboardFocus (false));
    window.key (juce::KeyPress (juce::KeyPress::escapeKey));
    tarvel::test::pumpMessages();
    EXPECT_EQ (menu->getMode(), tarvel::ActionMenuMode::List);
    EXPECT_TRUE (menu->hasKeyboardFocus (false));

    // A press on the Next button beside the panel closes the menu and does not reach the button.
    auto& next = header().getNextButton();
    // The press lands outside the menu panel. It closes the menu and is swallowed, so the button's
    // choice callback does not run.
    window.click (next, next.getLocalBounds().getCentre().toFloat());
    tarvel::test::pumpMessages();
    EXPECT_EQ (header().getActionMenu(), nullptr);
    EXPECT_EQ (steps, 0);

    // With the menu gone the button works again.
    window.click (next, next.getLocalBounds().getCentre().toFloat());
    tarvel::test::pumpMessages();
    EXPECT_EQ (steps, 1);
}
