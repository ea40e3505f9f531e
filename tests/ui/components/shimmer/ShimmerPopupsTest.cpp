/*
 * Opens TarvelSelect popups in real desktop windows to test how they behave in use: picking by
 * keyboard, row heights derived from the field, closing on resize, move, size to nothing or hide,
 * and replacing an open popup. Popup results and closes are asynchronous, so tests pump the
 * message loop until the modal count or the value settles. Each test skips without a display.
 */
#include "ui/components/ComponentTestSupport.h"
#include "support/ParameterHost.h"

#include "state/ParameterIDs.h"
#include "ui/components/controls/TarvelSelect.h"
#include "ui/components/shimmer/TarvelShimmerPanel.h"

#include <gtest/gtest.h>

namespace
{
using namespace tarvel;
using tarvel::test::DesktopWindow;
using tarvel::test::leftButton;
using tarvel::test::makeMouseEvent;
using tarvel::test::ParameterHost;
using tarvel::test::pumpMessages;
using tarvel::test::pumpUntil;
namespace ids = tarvel::ParamIDs;

// JUCE's count of modal components, which is 1 while a popup is open.
int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

// A left release at (10, 10) inside the select opens its popup.
void openPopupOf (TarvelSelect& select)
{
    select.mouseUp (makeMouseEvent (select, { 10.0f, 10.0f }, leftButton));
}

// A select of one shimmer parameter in a window of its own.
struct SelectWindow
{
    ParameterHost host;
    juce::Component root;
    TarvelSelect select;
    std::unique_ptr<DesktopWindow> window;

    // host is declared before select, so the parameter state exists when select's initialiser
    // reads it. The window is created last, after the select is placed at 27 high and the given
    // width.
    SelectWindow (const juce::String& parameterId, juce::StringArray choices, int width)
        : select (host.state.getParameter (parameterId), std::move (choices))
    {
        root.setSize (400, 120);
        root.addAndMakeVisible (select);
        select.setBounds (20, 20, width, 27);
        window = std::make_unique<DesktopWindow> (root);
    }
};
} // namespace

TEST (TarvelSelectPopup, PicksAChoiceFromTheMenu)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    SelectWindow f (ids::shimmerKey, shimmerKeyChoiceNames(), 120);
    auto& select = f.select;

    openPopupOf (select);
    auto* popup = select.getOpenPopup();
    ASSERT_NE (popup, nullptr);
    // The popup is the only modal component, at index 0.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getModalComponent (0), popup);
    EXPECT_GE (popup->getWidth(), 120); // at least as wide as the field

    // Down twice from no highlight: the second item, "C#".
    popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Return picks the highlighted item. The result reaches the parameter asynchronously, hence
    // the pumping below.
    popup->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return modalCount() == 0; }));
    pumpUntil ([&] { return select.getSelectedIndex() == 1; }, 500);
    EXPECT_FLOAT_EQ (f.host.get (ids::shimmerKey), 1.0f);
    EXPECT_EQ (select.getOpenPopup(), nullptr);
}

// The menu's rows take their height from the field's: 11/17 of it, rounded, and never below 18.
TEST (TarvelSelectPopup, ItemsAreElevenSeventeenthsOfTheFieldHighAndAtLeastEighteen)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const struct
    {
        int fieldHeight, itemHeight;
    } cases[] = {
        { 20, 18 }, // 12.9: the floor
        { 27, 18 }, // 17.5 rounds down to 17: the floor
        { 28, 18 }, // 18.1
        { 29, 19 }, // 18.8 rounds up
        { 30, 19 }, // 19.4 rounds down
        { 40, 26 }, // 25.9
    };
    SelectWindow f (ids::shimmerKey, shimmerKeyChoiceNames(), 120);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fieldHeight);
        // Changes the field height before each opening; the popup's rows follow it.
        f.select.setSize (120, c.fieldHeight);
        openPopupOf (f.select);
        auto* popup = f.select.getOpenPopup();
        ASSERT_NE (popup, nullptr);
        int items = 0;
        for (auto* item : popup->getChildren())
        {
            if (! item->isVisible())
                continue;
            ++items;
            EXPECT_EQ (item->getHeight(), c.itemHeight);
        }
        // Twelve visible rows, one for each key choice.
        EXPECT_EQ (items, 12);
        // Each case closes its popup and waits for it to leave the modal stack, so the next case
        // opens a fresh one.
        f.select.closePopup();
        ASSERT_TRUE (pumpUntil ([&] { return modalCount() == 0; }));
    }
}

TEST (TarvelSelectPopup, ClosesWhenThePanelIsResizedAndIgnoresItsLateResult)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ParameterHost host;
    // Scale follow 1 makes the scale select visible in the panel.
    host.set (ids::shimmerScaleFollow, 1.0f);
    juce::Component root;
    root.setSize (900, 120);
    TarvelShimmerPanel panel (host.state, nullptr, nullptr, nullptr);
    root.addAndMakeVisible (panel);
    DesktopWindow window (root);
    // The panel is 836 x 64, the shimmer panel size of a default editor.
    panel.setBounds (10, 10, 836, 64);

    auto& scale = panel.getScaleSelect();
    openPopupOf (scale);
    // The generation at opening, which the late result below carries.
    const auto opened = scale.getPopupGeneration();
    ASSERT_NE (scale.getOpenPopup(), nullptr);

    panel.setSize (700, 64); // the selects are resized: the popup closes
    EXPECT_EQ (scale.getOpenPopup(), nullptr);
    // Closing advanced the generation past opened, which is what makes the late result stale.
    EXPECT_GT (scale.getPopupGeneration(), opened);
    EXPECT_TRUE (pumpUntil ([&] { return modalCount() == 0; }));

    TarvelSelect::selectChoice (&scale, opened, 5); // the closed popup's result arrives late
    EXPECT_FLOAT_EQ (host.get (ids::shimmerScale), 1.0f);

    // Moving the panel, or sizing it to nothing, closes a popup too.
    openPopupOf (scale);
    ASSERT_NE (scale.getOpenPopup(), nullptr);
    // A 2-pixel move of the panel is enough to close the popup.
    panel.setTopLeftPosition (12, 10);
    EXPECT_EQ (scale.getOpenPopup(), nullptr);

    openPopupOf (scale);
    ASSERT_NE (scale.getOpenPopup(), nullptr);
    panel.setSize (0, 0);
    EXPECT_EQ (scale.getOpenPopup(), nullptr);

    // And so does hiding the select itself.
    panel.setSize (836, 64);
    openPopupOf (scale);
    ASSERT_NE (scale.getOpenPopup(), nullptr);
    scale.setVisible (false);
    EXPECT_EQ (scale.getOpenPopup(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return modalCount() == 0; }));
    // None of the closed popups wrote a value, so the scale parameter stays at 1.0.
    EXPECT_FLOAT_EQ (host.get (ids::shimmerScale), 1.0f);
}

TEST (TarvelSelectPopup, ASecondOpeningReplacesTheFirst)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    SelectWindow f (ids::shimmerHarmony, shimmerHarmonyChoiceNames(), 160);
    auto& select = f.select;

    openPopupOf (select);
    auto* first = select.getOpenPopup();
    // The SafePointer becomes null once the first popup is deleted.
    const juce::Component::SafePointer<juce::Component> firstWindow (first);
    openPopupOf (select);
    EXPECT_NE (select.getOpenPopup(), nullptr);
    // The first popup is removed while messages are pumped, so it is checked only afterwards.
    pumpMessages (100);
    EXPECT_EQ (firstWindow, nullptr); // the first popup is gone
    // Only the second popup remains modal.
    EXPECT_EQ (modalCount(), 1);
    select.closePopup();
    EXPECT_TRUE (pumpUntil ([&] { return modalCount() == 0; }));
}
