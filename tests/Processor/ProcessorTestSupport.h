#pragma once

// Settings of a processor as its controls make them, shared by the Processor tests.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

namespace ProcessorTestSupport
{
    // A parameter's plain value, as the host sets it.
    inline void set (ZephTeskAudioProcessor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Modes 0 to 11 as the switches choose them: left/right or mid/side, feedback, audition,
    // and look-ahead from 6 on.
    inline void setMode (ZephTeskAudioProcessor& p, int mode, bool linked)
    {
        const auto m = mode % 6;
        set (p, CHAN_TYPE_ID_16, m >= 3 ? 1.0f : 0.0f);
        set (p, FBACK_ID_03, (m == 1 || m == 4) ? 1.0f : 0.0f);
        set (p, CH_LINK_ID_18, linked ? 1.0f : 0.0f);
        p.apvts.state.setProperty (AUDITION_ID, m == 2 || m == 5, nullptr);
        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, mode >= 6, nullptr);
    }
}
