// Every label of the open editor holds its whole text at scales 0.5, 1 and 2: drawn as its look
// draws it, the text is neither cut short with an ellipsis nor squeezed beyond what the look
// allows, nor broken over two lines.

#include "EditorTestSupport.h"

#include "Graph/GainMonitors.h"
#include "Graph/ZoomSelector.h"

#include <map>

using namespace EditorTest;

namespace
{
    // Where and how a label's look lays out its text.
    struct TextRoom
    {
        juce::Font font;
        juce::Rectangle<float> area;
        bool fitted = false;                 // the framework's fitted text: squeezed, then cut
        juce::Justification justification = juce::Justification::centred;
        int lines = 1;
        float minimumScale = 1.0f;
    };

    TextRoom roomOf (juce::Label& label)
    {
        const auto bounds = label.getLocalBounds().toFloat();

        // The zoom entry's tab: its own font, in the area its layout gave it.
        if (auto* zoom = dynamic_cast<ZoomLabel*> (&label))
            return { zoom->zoomLAF->labelFont, zoom->zoomLAF->labelArea };

        // A channel tab: into an image of twice its size, turned to run along its height.
        if (auto* tab = dynamic_cast<ChannelSliderLabel*> (&label))
            return { tab->channelLAF.font, { 0.0f, 0.0f, 2.0f * bounds.getHeight(), 2.0f * bounds.getWidth() } };

        // A peak label: the label's font in its whole bounds.
        if (dynamic_cast<LevelLabel*> (&label) != nullptr)
            return { label.getFont(), bounds };

        // The framework's label drawing.
        auto& look = label.getLookAndFeel();
        TextRoom room;
        room.font = look.getLabelFont (label);
        room.area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
        room.fitted = true;
        room.justification = label.getJustificationType();
        room.lines = juce::jmax (1, (int) (room.area.getHeight() / room.font.getHeight()));
        room.minimumScale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                      : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        return room;
    }

    // The text as the room lays it out, or an empty string when it lays it out whole on one
    // line.
    juce::String cutText (const juce::String& text, const TextRoom& room)
    {
        juce::GlyphArrangement laidOut, whole;
        const auto& a = room.area;

        if (room.fitted)
        {
            laidOut.addFittedText (room.font, text, a.getX(), a.getY(), a.getWidth(), a.getHeight(), room.justification,
                                   room.lines, room.minimumScale);
            whole.addLineOfText (room.font, text.trim(), 0.0f, 0.0f);
        }
        else
        {
            laidOut.addCurtailedLineOfText (room.font, text, 0.0f, 0.0f, a.getWidth(), true);
            whole.addLineOfText (room.font, text, 0.0f, 0.0f);
        }

        juce::String seen;
        bool sameLine = true;

        for (int i = 0; i < laidOut.getNumGlyphs(); ++i)
        {
            seen << juce::String::charToString (laidOut.getGlyph (i).getCharacter());
            sameLine = sameLine && laidOut.getGlyph (i).getBaselineY() == laidOut.getGlyph (0).getBaselineY();
        }

        juce::String expected;

        for (int i = 0; i < whole.getNumGlyphs(); ++i)
            expected << juce::String::charToString (whole.getGlyph (i).getCharacter());

        return seen == expected && sameLine ? juce::String() : seen;
    }

    void collectLabels (juce::Component& c, std::vector<juce::Label*>& labels)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
                labels.push_back (label);

            collectLabels (*child, labels);
        }
    }
}

TEST (LabelText, EveryLabelHoldsItsWholeTextAtEveryScale)
{
    for (float s : scales)
        for (bool graph : { true, false })
        {
            OpenEditor open (2, 446.0f * s, graph);
            auto& e = open.e();

            // Looks that draw from images build them at the first paint.
            e.settingsPanel.setVisible (true);
            snapshot (e);

            std::vector<juce::Label*> labels;
            collectLabels (e, labels);
            std::map<juce::String, int> seen;

            for (auto* label : labels)
            {
                const auto text = label->getText();

                if (text.isEmpty())
                    continue;

                ++seen[text];
                const auto room = roomOf (*label);
                const auto cut = cutText (text, room);

                EXPECT_TRUE (cut.isEmpty()) << "\"" << text << "\" drawn as \"" << cut << "\" in "
                                            << room.area.toString() << " with a font of " << room.font.getHeight()
                                            << " at scale " << s << (graph ? " with" : " without") << " the graph";
            }

            // The small texts that were cut once are among those walked.
            for (const auto& text : { juce_infSymbol, juce::String ("OUT"), juce::String ("GR"), juce::String ("-60 dB"),
                                      juce::String ("Slow"), juce::String ("Fast"), juce::String ("Monitor speed") })
                EXPECT_GT (seen[text], 0) << text << " at scale " << s;

            EXPECT_EQ (seen["OUT"], 2) << "fader and meter captions";
        }
}
