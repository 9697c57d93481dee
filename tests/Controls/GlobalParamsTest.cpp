/*
 * Checks the process-wide GUI scale: one shared instance that starts at scale and unit 1, and a
 * scale derived from the editor height.
 */
#include "ControlsTestSupport.h"

TEST (GlobalParams, StartsAtScaleOneAndIsOneSharedInstance)
{
    auto& params = GlobalParams::getInstance();
    EXPECT_EQ (params.guiScale, 1.0f);
    EXPECT_EQ (params.unit, 1.0f);
    EXPECT_EQ (&params, &GlobalParams::getInstance());
}

TEST (GlobalParams, ScaleIsEditorHeightOverTheBaseHeight)
{
    ControlsTest::ScopedGuiScale restore (1.0f);
    auto& params = GlobalParams::getInstance();

    // Each case pairs an editor height with its expected scale, the height over 446: 223 gives 0.5
    // and 892 gives 2.
    const std::pair<float, float> cases[] { { 446.0f, 1.0f }, { 223.0f, 0.5f }, { 892.0f, 2.0f } };

    for (auto [height, expected] : cases)
    {
        // unit is set away from 1 first, so the check below shows that every call resets it.
        params.unit = 3.0f;
        params.setFromEditorHeight (height);
        EXPECT_EQ (params.guiScale, expected) << height;
        EXPECT_EQ (params.unit, 1.0f);
    }

    // The last writer decides what every reader sees.
    params.setFromEditorHeight (669.0f);
    // 669 / 446 = 1.5, read back through a fresh getInstance call.
    EXPECT_FLOAT_EQ (GlobalParams::getInstance().guiScale, 1.5f);
}
