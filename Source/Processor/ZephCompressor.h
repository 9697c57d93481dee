#pragma once

// Placeholder of the gain computer: only the members the processor's preparation touches.
// The engine replaces this file with the real curve and follower.

#include <atomic>

struct ZephCompressor
{
    int channelCount = 1;
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float attackMs = 0.0f, releaseMs = 0.0f;
};
