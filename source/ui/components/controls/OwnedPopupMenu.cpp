/*
 * Shows a popup menu for an owner component and delivers a result only for the latest menu, and
 * only while the owner still exists where the menu opened. Each show or close bumps a generation
 * that stale callbacks compare against. A PlaceWatch on the owner closes the menu when its place
 * changes.
 */
#include "ui/components/controls/OwnedPopupMenu.h"

namespace tarvel
{
OwnedPopupMenu::OwnedPopupMenu (juce::Component& ownerComponent)
    : owner (ownerComponent), watch ([this] { close(); })
{
}

OwnedPopupMenu::~OwnedPopupMenu()
{
    close();
}

void OwnedPopupMenu::show (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult)
{
    close();
    const int shown = generation;

    auto* modal = juce::ModalComponentManager::getInstance();
    auto* before = modal->getModalComponent (0);
    // The result arrives later, from the message loop: by then the owner (and this, its member) may be gone.
    menu.showMenuAsync (options, [this, safeOwner = juce::Component::SafePointer<juce::Component> (&owner), shown,
                                  onResult = std::move (onResult)] (int result)
                        {
                            if (safeOwner == nullptr || generation != shown)
                                return;
                            window = nullptr;
                            watch.stop();
                            if (onResult != nullptr)
                                onResult (result);
                        });

    // The menu window is taken to be whatever became the top modal component; if none appeared,
    // window stays null and close only stops the watch.
    if (auto* after = modal->getModalComponent (0); after != before)
        window = after;
    watch.start (owner);
}

void OwnedPopupMenu::close()
{
    ++generation;
    watch.stop();
    if (auto* shown = window.getComponent())
    {
        window = nullptr;
        shown->exitModalState (0);
    }
}
} // namespace tarvel
