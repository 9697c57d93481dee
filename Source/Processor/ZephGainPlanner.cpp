#include "ZephGainPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ZephGainPlanner::prepare (int n)
{
    N = std::max (n, 1);
    ringGain.assign ((size_t) N, 1.0f);
    ringEvent.assign ((size_t) N, 0);
    queue.set_capacity ((size_t) N);
    reset();
}

void ZephGainPlanner::reset() noexcept
{
    // Event numbers only grow, so no ramp made from now on is older than a setting.
    std::fill (ringGain.begin(), ringGain.end(), 1.0f);
    queue.clear();
    shadowCount = 0;
    shadowEnd = now;
    highestSet = now;
    lastShrink = events;
}

//==============================================================================
const ZephGainPlanner::Ramp* ZephGainPlanner::rampCovering (Position p) const noexcept
{
    // The ramps follow each other without gaps, each ending where the next starts.
    if (queue.empty() || queue.back().end <= p)
        return nullptr;

    std::size_t lo = 0, hi = queue.size() - 1;
    while (lo < hi)
    {
        const auto mid = (lo + hi) / 2;
        if (queue[mid].end <= p)
            lo = mid + 1;
        else
            hi = mid;
    }

    const auto& r = queue[lo];
    return r.start < p ? &r : nullptr;
}

float ZephGainPlanner::valueAt (Position p, const Ramp* r) const noexcept
{
    const auto i = indexOf (p);
    auto value = ringGain[(size_t) i];

    if (r != nullptr && applies (*r, i))
        value = std::min (value, lineAt (*r, p));

    return shadowEnd > p ? shadowMinimum (p, i, value) : value;
}

void ZephGainPlanner::keepShadow (const Ramp& r) noexcept
{
    if (r.end <= now + 1)
        return;

    // When full, the oldest goes: it lies furthest above the ramps that replaced it.
    if (shadowCount == maxShadows)
    {
        int oldest = 0;
        for (int s = 1; s < shadowCount; ++s)
            if (shadows[s].made < shadows[oldest].made)
                oldest = s;
        shadows[oldest] = shadows[--shadowCount];
    }

    shadows[shadowCount++] = r;
    shadowEnd = std::max (shadowEnd, r.end);
    shadowFirstEnd = shadowCount == 1 ? r.end : std::min (shadowFirstEnd, r.end);
}

void ZephGainPlanner::expireShadows() noexcept
{
    Position end = now, first = 0;
    for (int s = 0; s < shadowCount;)
    {
        if (shadows[s].end <= now + 1)
        {
            shadows[s] = shadows[--shadowCount];
        }
        else
        {
            end = std::max (end, shadows[s].end);
            first = s == 0 ? shadows[s].end : std::min (first, shadows[s].end);
            ++s;
        }
    }
    shadowEnd = end;
    shadowFirstEnd = first;
}

float ZephGainPlanner::valueAt (Position p) const noexcept
{
    return valueAt (p, rampCovering (p));
}

// Writes a ramp's gains into the ring where it applies, as drawing it would have.
void ZephGainPlanner::writeIn (const Ramp& r, Position from, Position to) noexcept
{
    from = std::max (from, r.start + 1);
    to = std::min (to, r.end - 1);

    for (auto p = from; p <= to; ++p)
    {
        const auto i = indexOf (p);
        if (applies (r, i))
            ringGain[(size_t) i] = std::min (ringGain[(size_t) i], lineAt (r, p));
    }
}

//==============================================================================
void ZephGainPlanner::markShrink (int index) noexcept
{
    // The lead has shrunk: this gain replaces one that ramps may already cover.
    ringEvent[(size_t) index] = ++events;
    lastShrink = events;
}

float ZephGainPlanner::withoutLead() noexcept
{
    const auto planned = valueAt (now);
    ++now;
    return planned;
}

float ZephGainPlanner::shadowMinimum (Position p, int index, float value) const noexcept
{
    for (int s = 0; s < shadowCount; ++s)
    {
        const auto& shadow = shadows[s];
        if (shadow.start < p && p < shadow.end && applies (shadow, index))
            value = std::min (value, lineAt (shadow, p));
    }
    return value;
}

// Finds where the new ramp to (dip, g) joins the queue: the first entry, from the front, that
// the ramp from that entry's start is steeper than; it replaces that entry and every later
// one. With no entry like that it follows the last one.
//
// While no ramp was planned before a shrink of the lead, every entry after the front one
// starts where the one before it ended, on that one's line, and was placed only where the new
// ramp was no steeper than the entry before: their slopes rise from front to back, so the
// new point lies below the lines of all entries from some entry on, and that entry can be
// found from the back.
void ZephGainPlanner::planDip (float g, Position dip, float gainNow) noexcept
{
    const auto count = queue.size();

    const auto startOf = [this] (std::size_t i) { return i == 0 ? now : queue[i - 1].end; };
    const auto baseOf = [this, gainNow] (std::size_t i)
    {
        // Ramp ends are never inside a ramp: their gains are as set.
        return i == 0 ? gainNow : ringGain[(size_t) indexOf (queue[i - 1].end)];
    };
    const auto slopeFrom = [g, dip] (Position start, float base) { return (g - base) / (float) (int) (dip - start); };

    // While every ramp was planned with the lead unchanged since, the queue is a chain of
    // rising slopes below which the new point lies from some entry on: the search can start
    // at the back. After the lead has shrunk, it walks from the front.
    if (count > 0 && queue.front().made <= lastShrink)
    {
        std::size_t i = 0;
        auto start = now;
        auto base = baseOf (0);
        auto slope = slopeFrom (start, base);

        for (; i < count; ++i)
        {
            if (slope < queue[i].slope)
                break;

            start = queue[i].end;

            // A ramp only starts before its dip: an end at or past it (the lead has shrunk)
            // plans nothing.
            if (start >= dip)
                return;

            base = baseOf (i + 1);
            slope = slopeFrom (start, base);
        }

        place (i, start, (int) (dip - start), base, slope, dip);
        return;
    }

    // The gain output now may lie below the ramp being played (a gain set lower than the
    // ramp drawn over it), so the front entry is tested on its own: the entries after it
    // form the chain.
    const auto frontBase = baseOf (0);
    const auto frontSlope = slopeFrom (now, frontBase);
    if (count == 0 || frontSlope < queue[0].slope)
    {
        place (0, now, (int) (dip - now), frontBase, frontSlope, dip);
        return;
    }

    auto i = count;
    auto start = startOf (i);
    auto base = baseOf (i);
    auto slope = slopeFrom (start, base);

    while (i > 1)
    {
        const auto before = startOf (i - 1);
        const auto beforeBase = baseOf (i - 1);
        const auto beforeSlope = slopeFrom (before, beforeBase);

        if (! (beforeSlope < queue[i - 1].slope))
            break;

        --i;
        start = before;
        base = beforeBase;
        slope = beforeSlope;
    }

    place (i, start, (int) (dip - start), base, slope, dip);
}

void ZephGainPlanner::place (std::size_t index, Position start, int dist, float base, float slope, Position dip) noexcept
{
    if (index >= (size_t) N)
        return;

    const Ramp ramp { slope, base, start, dip, dist, dist, ++events };

    while (queue.size() > index)
    {
        drop (queue.back(), ramp);
        queue.pop_back();
    }

    queue.push_back (ramp);
}

// An entry leaves the queue because `replacement` replaces it. Where the replacement does not
// cover it, or does not lie below it, its gains are written into the ring.
void ZephGainPlanner::drop (const Ramp& old, const Ramp& replacement) noexcept
{
    const auto first = std::max (old.start + 1, now);
    const auto last = old.end - 1;
    if (first > last)
        return;

    // Before the replacement starts (the gain output now, under the entry being played).
    writeIn (old, first, std::min (last, replacement.start));

    // Beyond the replacement's dip (only after the lead has shrunk).
    writeIn (old, replacement.end + 1, last);

    const auto from = std::max (first, replacement.start + 1);
    const auto to = std::min (last, replacement.end - 1);
    if (from > to)
        return;

    // Both are straight lines: below at both ends means below throughout. A difference of
    // rounding size counts as below.
    const auto below = [&] (Position p)
    {
        const auto a = lineAt (replacement, p);
        const auto b = lineAt (old, p);
        return a <= b + 2.5e-7f * std::max (std::abs (a), std::abs (b));
    };

    if (! (below (from) && below (to)))
    {
        writeIn (old, from, to);
        return;
    }

    // The old ramp can only win the minimum where the two lie within rounding of each other:
    // it is kept up to where the replacement has pulled clearly below it.
    const auto size = std::max ({ std::abs (old.base), std::abs (replacement.base), std::abs (lineAt (old, from)), std::abs (lineAt (old, to)) });
    const auto margin = 16.0f * std::numeric_limits<float>::epsilon() * size;
    const auto gapFrom = lineAt (old, from) - lineAt (replacement, from);
    const auto gapTo = lineAt (old, to) - lineAt (replacement, to);

    auto until = to + 1;
    if (gapTo > margin)
    {
        if (gapFrom > margin)
            return;
        const auto span = (double) (to - from);
        until = from + (Position) std::ceil ((double) (margin - gapFrom) * span / (double) (gapTo - gapFrom)) + 1;
        until = std::min (until, to + 1);
    }

    auto shadow = old;
    shadow.end = std::min (old.end, until);
    keepShadow (shadow);
}
