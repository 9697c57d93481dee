#include "ZephStateFunctions.h"
#include "Processor/ZephConstants.h"

// Stand-ins until the state functions are built: plain copies without quantisation or clamping.
void copy_AP_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                       juce::ValueTree::Listener* listener, juce::UndoManager* undoManager)
{
    if (! dst.isValid() || ! src.isValid())
        return;

    for (auto* key : { &IN_SLID_TARGET_ID, &LAHEAD_BUTTON_ID, &LAHEAD_SLIDER_ID, &SC_SOURCE_ID, &AUDITION_ID })
        dst.setProperty (*key, src.getProperty (*key, 0), undoManager);

    for (const auto& child : src)
    {
        auto target = dst.getChildWithProperty ("id", child.getProperty ("id"));
        if (! target.isValid())
            continue;
        target.setPropertyExcludingListener (listener, "value", (double) child.getProperty ("value"), nullptr);
    }
}

void copy_GUI_VT_state (juce::ValueTree&, const juce::ValueTree&, juce::ValueTree::Listener*, juce::UndoManager*) {}
void copy_CB_VT_state (juce::ValueTree&, const juce::ValueTree&, juce::ValueTree::Listener*, juce::UndoManager*) {}
void REPAIR_AP_VT_STATE_TYPES (juce::ValueTree&) {}

bool are_AP_VT_state_the_same (juce::ValueTree& a, const juce::ValueTree& b)
{
    return a.isEquivalentTo (b);
}
