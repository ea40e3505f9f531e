/*
 * Opens the real editor in a desktop window and drives it as a user would. Popups, menus and a
 * typed value are opened on the shimmer panel or the Sculpt view, then the place they came from is
 * hidden through a processor change. Picking an item afterwards must close them without writing
 * any parameter. The action menu and the preset browser must follow a resize and cover the resize
 * corner. Each test is skipped when no display is present.
 */
#include "ui/editor/EditorFixture.h"

#include "state/ParameterIDs.h"
#include "ui/components/ComponentTestSupport.h"
#include "ui/components/controls/PlaceWatch.h"
#include "ui/components/controls/TarvelSelect.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

// Popups, menus and field editors that outlive the place they were opened from, and overlays that
// must follow the window's size: in a real window, as a user meets them.
namespace
{
using tarvel::test::DesktopWindow;
using tarvel::test::EditorFixture;
using tarvel::test::leftButton;
using tarvel::test::makeMouseEvent;
using tarvel::test::pumpMessages;
using tarvel::test::pumpUntil;
using tarvel::test::rightButton;
namespace ids = tarvel::ParamIDs;

// The number of components JUCE currently runs modally; zero means every popup and menu has
// closed.
int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

// Reads a parameter's plain value, in its own units, through the processor's parameter state.
float valueOf (EditorFixture& f, const juce::String& id)
{
    return f.processor->getParameterState().getRawParameterValue (id)->load();
}

// Takes a plain value and converts it to the 0..1 range that setValueNotifyingHost expects, so the
// host and the listeners see the change.
void setValue (EditorFixture& f, const juce::String& id, float value)
{
    auto* p = f.processor->getParameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// What a user picking the third item of a popup that stayed open would do.
void pickThirdItem (juce::Component::SafePointer<juce::Component> popup)
{
    // Each key is sent only while the popup still exists. A SafePointer becomes null once its
    // component is deleted, so a popup that closes early takes no more keys. With a null popup, as
    // in the typed-value case, only the message pumping below runs.
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey })
        if (popup != nullptr)
            popup->keyPressed (juce::KeyPress (key));
    // Waits until every modal component has gone.
    pumpUntil ([] { return modalCount() == 0; });
    // Then gives queued messages a further chance to run, so any result a closed popup would post
    // has reached the parameters before they are read.
    pumpMessages (100);
}

// The parameters whose values differ between two states, by id.
juce::StringArray changedParameters (const juce::ValueTree& before, const juce::ValueTree& after)
{
    // Walks the later state only, matching each child by its id property. An id missing from the
    // earlier state finds an invalid tree, whose property is a void var, so it counts as changed.
    // Ids present only in the earlier state are not reported.
    juce::StringArray changed;
    for (int i = 0; i < after.getNumChildren(); ++i)
    {
        const auto id = after.getChild (i).getProperty ("id").toString();
        if (before.getChildWithProperty ("id", id).getProperty ("value") != after.getChild (i).getProperty ("value"))
            changed.add (id);
    }
    return changed;
}

// The topmost modal component, which is the menu opened just before this is called.
juce::Component* topModal() { return juce::ModalComponentManager::getInstance()->getModalComponent (0); }
} // namespace

TEST (EditorOverlays, ASelectPopupClosesWithoutWritingWhenTheEngineLeavesShimmer)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // The parameter a select writes, the scale-follow value that makes that select showing (the
    // assertion below relies on it), and a member-function pointer that fetches the select from
    // the panel.
    struct Case
    {
        juce::String parameter;
        float scaleFollow;
        tarvel::TarvelSelect& (tarvel::TarvelShimmerPanel::*select)();
    };
    for (const auto& c : { Case { ids::shimmerScale, 1.0f, &tarvel::TarvelShimmerPanel::getScaleSelect },
                           Case { ids::shimmerHarmony, 1.0f, &tarvel::TarvelShimmerPanel::getHarmonySelect },
                           Case { ids::shimmerKey, 1.0f, &tarvel::TarvelShimmerPanel::getKeySelect },
                           Case { ids::shimmerInterval, 0.0f, &tarvel::TarvelShimmerPanel::getIntervalSelect } })
    {
        EditorFixture f;
        // The engine is set before the editor opens, so the shimmer panel is built and shown from
        // the start.
        f.processor->setEngine ("shimmer");
        setValue (f, ids::shimmerScaleFollow, c.scaleFollow);
        auto& editor = f.open();
        DesktopWindow window (editor);
        auto& select = (editor.getShimmerPanel()->*c.select)();
        ASSERT_TRUE (select.isShowing()) << c.parameter;
        const float before = valueOf (f, c.parameter);

        // A mouse-up on the select opens its popup, held through a SafePointer so later checks
        // stay valid once it is deleted.
        select.mouseUp (makeMouseEvent (select, { 10.0f, 10.0f }, leftButton));
        const juce::Component::SafePointer<juce::Component> popup (select.getOpenPopup());
        ASSERT_NE (popup, nullptr) << c.parameter;

        // A host program change or a state restore leaves shimmer: the panel is hidden.
        f.processor->setEngine ("basilica");
        // Passes the engine change on to the editor now, which hides the panel while its popup is
        // still open.
        f.deliverChanges();
        ASSERT_FALSE (editor.getShimmerPanel()->isVisible());

        // The popup may already be gone. If it is still open, the key picks must close it without
        // writing the value that was read before opening.
        pickThirdItem (popup);
        EXPECT_EQ (modalCount(), 0) << c.parameter;
        EXPECT_EQ (select.getOpenPopup(), nullptr) << c.parameter;
        EXPECT_FLOAT_EQ (valueOf (f, c.parameter), before) << c.parameter;
    }
}

TEST (EditorOverlays, TheSculptViewsFieldsAndMenusCloseWithoutWritingWhenTheCardTurns)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    enum class Opened { TypedValue, FieldResetMenu, ViewResetMenu, BandTypeMenu };
    for (const auto opened : { Opened::TypedValue, Opened::FieldResetMenu, Opened::ViewResetMenu, Opened::BandTypeMenu })
    {
        EditorFixture f;
        // The flag is set before opening, so the editor shows the Sculpt view instead of the SPACE
        // card's front.
        f.processor->setUiFlag (tarvel::SpaceShowsSculpt, true);
        auto& editor = f.open();
        DesktopWindow window (editor);
        auto& view = *editor.getSculptView();
        ASSERT_TRUE (view.isShowing() && tarvel::PlaceWatch::isInSight (view));
        auto& field = view.frequencyValue;
        auto* parameter = field.getParameter();
        ASSERT_NE (parameter, nullptr);
        setValue (f, parameter->getParameterID(), 2000.0f); // away from its default, so a reset would show

        juce::Component::SafePointer<juce::Component> popup;
        switch (opened)
        {
            case Opened::TypedValue:
                // Opens the field's text editor and types a value without committing it. No modal
                // component is involved, so popup stays null.
                field.showEditor();
                ASSERT_NE (field.getCurrentTextEditor(), nullptr);
                field.getCurrentTextEditor()->setText ("5000", false);
                break;
            case Opened::FieldResetMenu:
                static_cast<juce::Component&> (field).mouseDown (makeMouseEvent (field, { 5.0f, 5.0f }, rightButton));
                popup = topModal();
                break;
            case Opened::ViewResetMenu:
                static_cast<juce::Component&> (view).mouseDown (makeMouseEvent (view, { 5.0f, 5.0f }, rightButton));
                popup = topModal();
                break;
            case Opened::BandTypeMenu:
                view.typeSelector.showPopup();
                popup = topModal();
                break;
        }
        // The snapshot is taken after opening, so anything the opening itself wrote is not
        // counted. It covers every parameter, not only the frequency field's.
        const auto atOpening = f.processor->getParameterState().copyState();
        // The typed-value case opens no modal component, so only the menu cases need a popup.
        if (opened != Opened::TypedValue)
            ASSERT_NE (popup, nullptr) << (int) opened;

        // The host restores a state whose SPACE card shows its front: the Sculpt view is out of sight.
        f.processor->setUiFlag (tarvel::SpaceShowsSculpt, false);
        f.deliverChanges();
        ASSERT_FALSE (tarvel::PlaceWatch::isInSight (view));

        pickThirdItem (popup);
        EXPECT_EQ (modalCount(), 0) << (int) opened;
        EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
        // The changed ids are joined into one string, so a failure names them; an empty string
        // means nothing was written.
        EXPECT_EQ (changedParameters (atOpening, f.processor->getParameterState().copyState()).joinIntoString (" "), "") << (int) opened;
    }
}

TEST (EditorOverlays, TheActionMenuFollowsTheWindowsSizeAndCoversItsCorner)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    EditorFixture f;
    auto& editor = f.open();
    DesktopWindow window (editor);
    auto& header = editor.getHeader();
    // Calls the button's handler directly to open the menu, without a click.
    header.getActionsButton().onClick();
    auto* menu = header.getActionMenu();
    ASSERT_NE (menu, nullptr);
    // The panel's place at the opening size, to show that the resize below moves it.
    const auto panelAt880 = menu->getPanelBounds();

    editor.setSize (1100, 700);
    // A resize must keep the same menu open, not close or rebuild it.
    ASSERT_EQ (header.getActionMenu(), menu);
    EXPECT_EQ (menu->getBounds(), editor.getLocalBounds());
    // The actions button's bounds, converted from header coordinates into the editor's, where the
    // menu's panel is placed.
    const auto button = editor.getLocalArea (&header, header.getActionsButton().getBounds());
    // The panel starts under the button's left edge, but no further right than 300 px from the
    // editor's right edge.
    EXPECT_EQ (menu->getPanelBounds().getX(), std::min (button.getX(), 1100 - 300));
    EXPECT_EQ (menu->getPanelBounds().getY(), button.getBottom() + 8);
    EXPECT_NE (menu->getPanelBounds(), panelAt880);

    // The resize corner lies under the menu, and a press outside the panel closes the menu.
    EXPECT_EQ (editor.getComponentAt (1095, 695), menu);
    EXPECT_EQ (editor.getComponentAt (1000, 400), menu);
    // A real click through the window outside the panel. The menu's removal is awaited, since it
    // may only happen once messages are pumped.
    window.click (editor, { 1000.0f, 400.0f });
    EXPECT_TRUE (pumpUntil ([&] { return header.getActionMenu() == nullptr; }));
}

TEST (EditorOverlays, ThePresetBrowserCoversTheResizeCorner)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    EditorFixture f;
    auto& editor = f.open();
    DesktopWindow window (editor);
    auto& header = editor.getHeader();
    // A mouse-up at the centre of the header's preset-name area opens the browser.
    header.mouseUp (makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
    auto* browser = header.getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    editor.setSize (1100, 700);
    EXPECT_EQ (browser->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getComponentAt (1095, 695), browser);
}
