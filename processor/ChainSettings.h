#pragma once

// The parameters' values for one block, as the parameter tree holds them (switches as 0 or 1),
// plus the host's own bypass: everything the signal chain reads from outside per block. Whoever
// runs the chain sets every field; ParameterSpecs has each parameter's range and default.
struct ChainSettings
{
    float threshold = 0.0f;
    float ratio = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float knee = 0.0f;
    float makeup = 0.0f;
    float mix = 0.0f;
    float style = 0.0f;
    float styleLock = 0.0f;
    float autoGain = 0.0f;
    float colorEnable = 0.0f;
    float colorDrive = 0.0f;
    float colorWarmth = 0.0f;
    float colorTone = 0.0f;
    float colorImpact = 0.0f;
    float bandLow = 0.0f;
    float bandHigh = 0.0f;
    float bypass = 0.0f;
    float colorDelta = 0.0f;
    float chartEnable = 0.0f;

    bool hostBypass = false; // an LV2 host's enabled port off
};
