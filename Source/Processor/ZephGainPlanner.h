#pragma once

// The look-ahead gain planner of the audio path. It plans the same ramps as the plain planner
// (ZephGainPlannerReference: every new lower gain becomes a straight ramp that arrives on the
// sample that caused it) but does not draw them: the ring keeps the gains as they were set,
// and each queued ramp is applied where a gain is read, as the minimum of the ring's value
// and the ramp's line. A new ramp lies below the ramps it replaces, so only the newest one
// covering a position counts; where an old ramp still wins (after the lead has shrunk, or by
// a rounding step where the two lines nearly meet) its gain is written into the ring before
// it is dropped. The queue is searched from its back,
// where entries are dropped, so planning costs a bounded amount per sample on average
// whatever the lead and the sample rate. The engine hands it stretches of gains while the
// lead holds: only the samples whose gain dips are planned, the positions played between them
// are read together, and four dips in a row that only deepen the last ramp (the falling part
// of each ripple of a compressed tone) are planned at once.

#include <boost/circular_buffer.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class ZephGainPlanner
{
public:
    // Sizes the ring and the queue for ring length n (allocates) and starts empty.
    void prepare (int n);

    // Every planned gain back to 1 and the queue emptied; never allocates.
    void reset() noexcept;

    // One sample: g is the gain computed for the detector sample at ring position k (the lead
    // position), w the position output now (it advances by one per call) and lead the
    // channel's lead in samples. Returns the gain for the sample output now.
    float process (float g, int w, int k, int lead) noexcept { return processOne<false> (g, w, k, lead); }

    // n samples at once, as n calls of the one-sample form with w and k advancing by one per
    // sample: gains[i] is the gain for the detector sample at ring position k + i and is
    // replaced by the gain for the sample output at w + i.
    void process (float* gains, int n, int w, int k, int lead) noexcept;

    // n samples while the lead glides, as n calls of the one-sample form: sample i has lead
    // leads[i] and output position w + i, and gains[i] is replaced as the stretch's form does.
    void processGliding (float* gains, const int* leads, int n, int w) noexcept;

    // Right after reset, before the next call: the gains of n positions in order, the first
    // `from` positions past w, the position output now (which stays). Each dip is planned as a
    // new one is, from the gain output now (the gain given for w itself), so that the gains
    // handed out from w on reach each gain by its position.
    void prime (const float* gains, int n, int w, int from) noexcept;

    int length() const noexcept { return N; }

    // Planned ramps waiting to be played.
    int queued() const noexcept { return (int) queue.size(); }

private:
    // The one-sample form; `Inline` plans in place, where planInline is at hand.
    template <bool Inline>
    float processOne (float g, int w, int k, int lead) noexcept
    {
        nowIndex = w;
        auto ahead = k - w;
        if (ahead < 0)
            ahead += N;
        const auto dip = now + ahead;

        ringGain[(size_t) k] = g;
        if (dip <= highestSet)
            markShrink (k);
        else
            highestSet = dip;

        if (lead <= 0 || ahead == 0)
            return withoutLead();

        // Planning never changes the gain output now: ramps start at it at the earliest.
        const auto planned = plannedNow();

        // The gain just before the new one: past every ramp unless the lead has shrunk.
        const auto before = dip - 1;
        const auto beforeGain = queue.empty() || queue.back().end <= before
                                    ? ringGain[(size_t) (k == 0 ? N - 1 : k - 1)]
                                    : valueAt (before);

        if (! (g >= beforeGain))
        {
            if constexpr (Inline)
                planInline (g, dip, planned);
            else
                plan (g, dip, planned);
        }

        finishStep();
        return planned;
    }

    using Position = std::int64_t;   // sample count since the start, so ramps never wrap

    struct Ramp
    {
        float slope, base;     // base: planned gain at start when the ramp was planned
        Position start, end;   // the ramp covers the positions strictly between the two
        int remaining;
        std::int64_t made;     // event number; the ramp applies to gains set before it

        // Field by field: a copy of a whole ramp through memory would make the next loads of
        // its fields wait on the stores.
        void overwrite (float newSlope, float newBase, Position newStart, Position newEnd, int newRemaining, std::int64_t newMade) noexcept
        {
            slope = newSlope;
            base = newBase;
            start = newStart;
            end = newEnd;
            remaining = newRemaining;
            made = newMade;
        }
    };

    int N = 1;
    std::vector<float> ringGain;          // gains as set, and ramps written in
    // Event number of a position's last setting, kept only for settings where the lead has
    // shrunk: only then can a ramp be older than the gain it covers.
    std::vector<std::int64_t> ringEvent;
    boost::circular_buffer<Ramp> queue;
    mutable const Ramp* lastCovering = nullptr;   // where rampCovering found one last, a guess

    Position now = 0;               // position output in the current call
    int nowIndex = 0;               // its ring index
    std::int64_t events = 0;
    Position highestSet = -1;       // furthest position a gain was set at
    int deepenMisses = 0;           // fours of dips in a row that did not all deepen the last ramp, up to 8
    unsigned deepenSkips = 0;       // runs not tried since
    std::int64_t lastShrink = -1;   // event of the last setting at or before highestSet

    int indexOf (Position p) const noexcept
    {
        auto i = nowIndex + (int) (p - now);
        if (i >= N)
            i -= N;
        else if (i < 0)
            i += N;
        return i;
    }

    // Whether the line from `base` to g over `distance` (> 0) samples is steeper than `than`, as
    // the rounded division (g - base) / distance < than decides. When steeper, the line's
    // slope goes to `slope`.
    static bool steeper (float g, float base, float distance, float than, float& slope) noexcept
    {
        const auto made = (g - base) / distance;
        if (! (made < than))
            return false;
        slope = made;
        return true;
    }

    // From the same point and no less steep, a replacement lies at or below the old ramp even
    // in single precision (rounding keeps the order of products and sums), wherever the old
    // one applies: nothing of the old ramp can win a minimum.
    static bool liesAbove (const Ramp& old, const Ramp& replacement) noexcept
    {
        return old.start == replacement.start && old.base == replacement.base && replacement.slope <= old.slope
            && old.end <= replacement.end;
    }

    // Whether a replacement's rounded line lies at or below the old ramp's at every position
    // from the first past both starts on (oldSteps and newSteps from each start), so that the
    // old ramp wins nowhere; false where that is not clear. The gap between the exact lines,
    // less the two products' rounding (at most 2^-24 of each, or 2^-150 below the normal
    // range), is straight in the position: it suffices that it is 0 or more at the first
    // position and does not shrink. Both are tested in single precision against 2^-21 of what
    // their terms add up to, which leaves more than the test's own rounding (each operation
    // within 2^-24 of its result) while those lie within 2^-100..2^100.
    static bool liesBelow (float oldSlope, float oldBase, int oldSteps, float newSlope, float newBase, int newSteps) noexcept;

    static float lineAt (const Ramp& r, Position p) noexcept { return r.base + (float) (int) (p - r.start) * r.slope; }

    bool applies (const Ramp& r, int index) const noexcept { return r.made > lastShrink || r.made > ringEvent[(size_t) index]; }

    const Ramp* rampCovering (Position p) const noexcept;
    float valueAt (Position p) const noexcept;
    float valueAt (Position p, const Ramp* r) const noexcept;
    void plan (float g, Position dip, float gainNow) noexcept;
    void planInline (float g, Position dip, float gainNow) noexcept;
    void planDip (float g, Position lead, float gainNow) noexcept;
    bool planCommonDip (float g, Position dip, float gainNow) noexcept;
    void walkBack (float g, Position dip, std::size_t i, float slope) noexcept;
    void replaceFrom (std::size_t i, float slope, float base, Position start, Position dip) noexcept;
    int deepenInFours (float* g, Position dip, int dips) noexcept;
    int deepenLast (float* g, Position dip, std::uint64_t run) noexcept;
    int replaceRun (float* gains, int c, int t, Position firstDip, std::uint64_t& dips) noexcept;
    static int foursInDoubt (float slope, float base, Position start, Position end, float newSlope, float newBase, Position position, int left,
                             Position lead) noexcept;
    void drop (const Ramp& old, const Ramp& replacement) noexcept;
    void dropApart (float slope, float base, Position start, Position end, std::int64_t made, float newSlope, float newBase, Position dip) noexcept;
    void writeWinsApart (float slope, float base, Position start, Position end, std::int64_t made, float newSlope, float newBase, Position dip,
                         Position lo, Position hi) noexcept;
    int followRamp (float* gains, int t, Position dip, float gainNow) noexcept;
    static void overwriteApart (Ramp& r, float slope, float base, Position start, Position end, int remaining, std::int64_t made) noexcept;
    void writeIn (const Ramp& r, Position from, Position to) noexcept;
    static bool winsWithin (float oldSlope, float oldBase, Position oldStart, float newSlope, float newBase, Position newStart, Position& from,
                            Position& to) noexcept;
    void writeWins (const Ramp& old, const Ramp& replacement, Position lo, Position hi, Position limit) noexcept;
    bool inFours (Position lo, Position hi, Position limit, Position earliest, int& index, int& fours) const noexcept;
    static void lowerInFours (float* ring, int fours, float oldBase, float oldSlope, int fromOld) noexcept;

    // The lead has shrunk: this gain replaces one that ramps may already cover. Inline: while
    // the lead glides down every sample makes one.
    void markShrink (int index) noexcept
    {
        ringEvent[(size_t) index] = ++events;
        lastShrink = events;
    }

    float withoutLead() noexcept;
    void playPlanned (float* out, int count) noexcept;
    void playSteps (float* out, int steps) noexcept;
    void passSteps (int steps) noexcept;
    void playOne (float* out) noexcept;
    void playFew (float* out, int count) noexcept;
    void playEach (float* out, int count) noexcept;
    void playFreed (float* out, float* ring, int from, int to) noexcept;
    void playLowered (const Ramp& r, float* out, float* ring, int steps) noexcept;

    // The gain the ramps planned so far give the position output now.
    float plannedNow() const noexcept
    {
        auto planned = ringGain[(size_t) nowIndex];
        if (! queue.empty())
        {
            const auto& front = queue.front();
            if (front.start < now && now < front.end && applies (front, nowIndex))
                planned = std::min (planned, lineAt (front, now));
        }
        return planned;
    }

    // The position output now is played: its slot is free for a future gain (no ramp planned
    // so far reaches that far) and the front ramp is one sample shorter.
    void finishStep() noexcept
    {
        ringGain[(size_t) nowIndex] = 1.0f;

        if (! queue.empty())
        {
            const auto left = queue.front().remaining--;
            if (left <= 1)
                queue.pop_front();
        }

        ++now;
    }
};
