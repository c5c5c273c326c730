#pragma once

namespace juce
{
// JUCE's own message pump (declared in its Linux messaging code, not in a public header).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Delivers what the message thread has queued (attachment updates, the parameter tree's flush,
// timers, menu and button callbacks), at most `limit` messages so a self-renewing one cannot hang.
inline void pumpMessages (int limit = 1000)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
