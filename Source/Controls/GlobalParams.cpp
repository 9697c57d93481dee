#include "Controls/GlobalParams.h"

GlobalParams& GlobalParams::getInstance()
{
    static GlobalParams instance;
    return instance;
}

void GlobalParams::setFromEditorHeight (float editorHeight)
{
    // The single-precision value of 1/446, as the layout's sizes were measured with it.
    guiScale = editorHeight * 0.0022421526f;
    unit = 1.0f;
}
