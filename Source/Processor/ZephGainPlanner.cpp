#include "ZephGainPlanner.h"
#include "ZephVector.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
    lastCovering = nullptr;
    highestSet = now;
    lastShrink = events;
}

void ZephGainPlanner::prime (const float* gains, int n, int w, int from) noexcept
{
    nowIndex = w;
    for (int i = 0; i < n; ++i)
    {
        const auto dip = now + from + i;
        const auto k = indexOf (dip);
        const auto g = gains[i];
        ringGain[(size_t) k] = g;

        // Ramps start from the gain output now at the earliest.
        if (dip == now)
            continue;

        // Every ramp so far ends before this position: the gain before it is the one set there.
        highestSet = std::max (highestSet, dip);
        if (! (g >= ringGain[(size_t) (k == 0 ? N - 1 : k - 1)]))
            plan (g, dip, plannedNow());
    }
}

//==============================================================================
void ZephGainPlanner::process (float* gains, int n, int w, int k, int lead) noexcept
{
    auto ahead = k - w;
    if (ahead < 0)
        ahead += N;
    const auto firstDip = now + ahead;

    // While the lead holds, every new gain lies beyond every ramp: the gain before each new
    // one is the one set just before it, and the positions played between two dips can be
    // played together, just before the second one is planned. Within the ring less the lead
    // a position set in the stretch is played, if at all, the lead later: all its gains can
    // go into the ring at once. After the lead has shrunk the stretch may set positions set
    // before, but with no ramp reaching them no ramp is older than their new gains: they
    // need not be marked.
    const auto steady = lead > 0 && ahead > 0 && N - ahead >= n
                        && (queue.empty() || queue.back().end < firstDip);

    if (! steady)
    {
        for (int i = 0; i < n; ++i)
        {
            gains[i] = process (gains[i], w, k, lead);
            if (++w == N)
                w = 0;
            if (++k == N)
                k = 0;
        }
        return;
    }

    nowIndex = w;
    auto previous = ringGain[(size_t) (k == 0 ? N - 1 : k - 1)];

    // No gain of the stretch is read before its step, so all of them go into the ring first.
    const auto first = std::min (n, N - k);
    std::copy (gains, gains + first, ringGain.data() + k);
    std::copy (gains + first, gains + n, ringGain.data());

    int played = 0;

    for (int c = 0; c < n; c += 64)
    {
        // The dips among the next 64 gains, found before any of them is replaced; a gain not
        // yet played still holds its input.
        const auto m = std::min (64, n - c);
        const auto* chunk = gains + c;
        const auto head = std::min (4, m);
        const auto headGains = ZephSimd::loadUpTo (chunk, head);
        const auto before = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (headGains.v), 4)), _mm_set_ss (previous));
        const auto headDips = _mm_cmpnge_ps (headGains.v, before);

        // Past the first four, each gain against the one before it, read one position back.
        const auto dipsAt = [chunk] (int i) { return _mm_castps_si128 (_mm_cmpnge_ps (_mm_loadu_ps (chunk + i), _mm_loadu_ps (chunk + i - 1))); };
        std::uint64_t dips;

        if (m == 64)
        {
            // A whole chunk: the masks of sixteen gains packed to bytes, one bit each.
            const auto sixteen = [] (__m128i q0, __m128i q1, __m128i q2, __m128i q3)
            {
                return (std::uint64_t) (unsigned) _mm_movemask_epi8 (_mm_packs_epi16 (_mm_packs_epi32 (q0, q1), _mm_packs_epi32 (q2, q3)));
            };

            dips = sixteen (_mm_castps_si128 (headDips), dipsAt (4), dipsAt (8), dipsAt (12));
            for (int i = 16; i < 64; i += 16)
                dips |= sixteen (dipsAt (i), dipsAt (i + 4), dipsAt (i + 8), dipsAt (i + 12)) << i;
        }
        else
        {
            dips = (std::uint64_t) (_mm_movemask_ps (headDips) & ((1 << head) - 1));
            int i = 4;
            for (; i + 4 <= m; i += 4)
                dips |= (std::uint64_t) _mm_movemask_ps (_mm_castsi128_ps (dipsAt (i))) << i;
            for (; i < m; ++i)
                dips |= (std::uint64_t) (! (chunk[i] >= chunk[i - 1])) << i;
        }
        previous = chunk[m - 1];

        while (dips != 0)
        {
            const auto lane = __builtin_ctzll (dips);
            const auto t = c + lane;

            const auto lastWasDip = played == t;
            if (played < t)
            {
                // Mostly the ramp being played covers the whole gap, within the ring's piece.
                const auto gap = t - played;
                if (gap < 4)
                    playFew (gains + played, gap);
                else if (! queue.empty() && queue.front().made > lastShrink && queue.front().remaining > gap && nowIndex + gap <= N)
                    playSteps (gains + played, gap);
                else
                    playPlanned (gains + played, gap);
            }

            // The first dip of a run mostly follows the last ramp: the ones after it deepen it
            // (in a tone's ripples; in noise that is rare, and after a few misses it is only
            // tried now and then).
            if (lastWasDip && ((dips >> lane) & 15) == 15 && (deepenMisses < 8 || (++deepenSkips & 7) == 0))
                if (const auto span = deepenLast (gains + t, firstDip + t, dips >> lane); span > 0)
                {
                    played = t + span;
                    dips = span >= 64 ? 0 : dips & ~((((std::uint64_t) 1 << span) - 1) << lane);
                    continue;
                }

            // Mostly, while a burst is compressed, each dip replaces the only ramp queued.
            if (queue.size() == 1)
                if (const auto next = replaceRun (gains, c, t, firstDip, dips); next > t)
                {
                    played = next;
                    continue;
                }

            const auto g = gains[t];
            const auto planned = plannedNow();
            planInline (g, firstDip + t, planned);
            gains[t] = planned;
            finishStep();
            if (++nowIndex == N)
                nowIndex = 0;
            played = t + 1;
            dips &= dips - 1;
        }
    }

    playPlanned (gains + played, n - played);
    highestSet = std::max (highestSet, firstDip + n - 1);
}

// The samples' planning inlined in the loop: while the lead grows every sample dips, over
// the positions it skips, and a call per dip would cost about as much as the common cases.
void ZephGainPlanner::processGliding (float* gains, const int* leads, int n, int w) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto lead = leads[i];
        const auto k = w + lead >= N ? w + lead - N : w + lead;
        gains[i] = processOne<true> (gains[i], w, k, lead);
        if (++w == N)
            w = 0;
    }
}

// The run of dips from g[0] (the low bits of `run`, the first four set) that deepen the last
// ramp, in fours: how many positions were planned, 0 if none.
int ZephGainPlanner::deepenLast (float* g, Position dip, std::uint64_t run) noexcept
{
    // Often the whole falling part of a ripple.
    const auto planned = deepenInFours (g, dip, ~run == 0 ? 64 : __builtin_ctzll (~run));
    if (planned == 0)
    {
        if (deepenMisses < 8)
            ++deepenMisses;
        return 0;
    }

    deepenMisses = 0;
    return planned;
}

// Up to `dips` dips in a row that each only deepen the last ramp from its start, planned four
// at a time, each four with the same slopes, tests and outcome as four rounds of
// planCommonDip; their gains are replaced as the stretch's form replaces them. Stops before
// the first four it would not plan so and returns how many dips were planned. One call
// takes the whole run, with what it reads of the queue kept at hand.
int ZephGainPlanner::deepenInFours (float* g, Position dip, int dips) noexcept
{
    auto count = queue.size();
    if (count < 2 || count >= (size_t) N || queue.front().made <= lastShrink)
        return 0;

    // With two ramps the one before the last is the one being played, and planCommonDip makes
    // only the test against that one. Once a four has played the front ramp out, the ramp
    // before the last may be the front one: the test below still makes it, which can only
    // turn down fours planCommonDip would have planned.
    auto& last = queue.back();
    const auto& before = queue[count - 2];
    const auto hasBefore = count > 2;

    // Dip and output position advance together: the lead, and so `ahead`, stays.
    const auto steps = _mm_setr_epi32 (0, 1, 2, 3);
    const auto ahead = ZephVec ((float) (int) (dip - now));
    const ZephVec lastBase (last.base), beforeBase (before.base), beforeSlope (before.slope);
    const auto fromLast = (int) (dip - last.start), fromBefore = (int) (dip - before.start);
    auto lastSlope = last.slope;
    auto index = nowIndex;

    // The gains output meanwhile (planning the last ramp changes none of them), as plannedNow
    // takes them: the ring's, lowered to the line of the ramp being played where it covers them.
    const auto lowered = [steps] (const Ramp& r, Position position, ZephVec set)
    {
        const auto offsets = _mm_add_epi32 (_mm_set1_epi32 ((int) (position - r.start)), steps);
        const auto covered = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (offsets, _mm_setzero_si128()),
                                                              _mm_cmplt_epi32 (offsets, _mm_set1_epi32 ((int) (r.end - r.start)))));
        const auto line = ZephVec (r.base) + ZephVec (_mm_cvtepi32_ps (offsets)) * ZephVec (r.slope);
        return ZephSimd::select ({ covered }, ZephSimd::min (line, set), set);
    };

    int done = 0;
    for (; done + 4 <= dips && index <= N - 4; done += 4)
    {
        auto* ring = ringGain.data() + index;
        const auto set = ZephVec::load (ring);
        const auto position = now + done;

        // The ramp being played may end within the four, once (in a tone's ripples it mostly
        // ends within each run): the one after it (not the last) is played from the step after.
        auto& front = queue.front();
        const auto popAfter = std::max (front.remaining, 1) - 1;
        const auto pops = popAfter < 4;
        auto planned = lowered (front, position, set);
        ZephVec frontSlopes (front.slope);
        if (pops)
        {
            if (count < 3)
                break;
            const auto& next = queue[1];
            if (next.made <= lastShrink || next.remaining <= 3 - popAfter)
                break;
            const ZephMask playsFront { _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_set1_epi32 (popAfter + 1), steps)) };
            planned = ZephSimd::select (playsFront, planned, lowered (next, position, set));
            frontSlopes = ZephSimd::select (playsFront, frontSlopes, ZephVec (next.slope));
        }

        // From the gain output now, none is steeper than the ramp being played (the distance
        // is the lead).
        const auto gains = ZephVec::load (g + done);
        if ((((gains - planned) / ahead) < frontSlopes).any())
            break;

        // From the last ramp's start, each is steeper than the one before.
        const auto slopes = (gains - lastBase) / ZephVec (_mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (fromLast + done), steps)));
        const auto previousSlopes = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (slopes.v), 4)), _mm_set_ss (lastSlope));
        if (! (slopes < ZephVec (previousSlopes)).every())
            break;

        // From the start of the ramp before it, none is steeper than that ramp.
        if (hasBefore
            && (((gains - beforeBase) / ZephVec (_mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (fromBefore + done), steps)))) < beforeSlope).any())
            break;

        lastSlope = _mm_cvtss_f32 (_mm_shuffle_ps (slopes.v, slopes.v, _MM_SHUFFLE (3, 3, 3, 3)));
        planned.store (g + done);
        ZephVec (1.0f).store (ring);
        index += 4;
        if (index == N)
            index = 0;
        if (pops)
        {
            queue.pop_front();
            --count;
            queue.front().remaining -= 3 - popAfter;
        }
        else
        {
            front.remaining -= 4;
        }
    }

    if (done > 0)
    {
        events += done;
        const auto end = dip + done - 1;
        last.slope = lastSlope;
        last.end = end;
        last.remaining = (int) (end - last.start);
        last.made = events;
        nowIndex = index;
        now += done;
    }

    return done;
}

namespace
{
    float magnitude (float x) noexcept { return std::abs (x); }
    ZephVec magnitude (ZephVec x) noexcept { return ZephSimd::abs (x); }

    // liesBelow's two tests: the slopes apart, and the gap at the first position, on one
    // position or on lanes of them.
    bool slopesApart (float oldSlope, float newSlope) noexcept
    {
        const auto rates = std::abs (oldSlope) + std::abs (newSlope);
        return oldSlope - newSlope >= 0x1p-21f * rates && rates >= 0x1p-100f;
    }

    template <typename Value>
    auto gapClear (Value oldProduct, Value newProduct, Value bases) noexcept
    {
        const auto gap = bases + (oldProduct - newProduct);
        const auto size = magnitude (bases) + (magnitude (oldProduct) + magnitude (newProduct));
        if constexpr (std::is_same_v<Value, float>)
            return gap >= 0x1p-21f * size && size >= 0x1p-100f && size <= 0x1p100f;
        else
            return (gap >= Value (0x1p-21f) * size) & (size >= Value (0x1p-100f)) & (size <= Value (0x1p100f));
    }
}

forcedinline bool ZephGainPlanner::liesBelow (float oldSlope, float oldBase, int oldSteps, float newSlope, float newBase, int newSteps) noexcept
{
    return gapClear ((float) oldSteps * oldSlope, (float) newSteps * newSlope, oldBase - newBase) && slopesApart (oldSlope, newSlope);
}

// For a replacement made in the replacing loop at `position`, `left` positions before the
// ring's end: how many whole fours of positions past it hold every position where the old
// ramp may still win, when that is 1, 2, 4 or 8 and both ramps cover them; 0 otherwise. Past
// them the old ramp wins nowhere, by liesBelow's test made for the four counts at once.
forcedinline int ZephGainPlanner::foursInDoubt (float slope, float base, Position start, Position end, float newSlope, float newBase,
                                                Position position, int left, Position lead) noexcept
{
    const auto room = std::min ({ end - 1 - position, lead - 1, (Position) left - 1 });
    if (room < 4 || end - start >= (1 << 24) || ! slopesApart (slope, newSlope))
        return 0;

    // The four counts tried, and the steps from which each must leave no position in doubt.
    alignas (16) static constexpr int counts[] = { 1, 2, 4, 8 };
    const auto steps = _mm_add_epi32 (_mm_slli_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (counts)), 2), _mm_set1_epi32 (1));
    const auto oldProduct = ZephVec (_mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 ((int) (position - start)), steps))) * ZephVec (slope);
    const auto newProduct = ZephVec (_mm_cvtepi32_ps (steps)) * ZephVec (newSlope);
    const ZephMask fits { _mm_castsi128_ps (_mm_cmplt_epi32 (steps, _mm_set1_epi32 ((int) room + 2))) };
    const auto lanes = (gapClear (oldProduct, newProduct, ZephVec (base - newBase)) & fits).lanes();
    return lanes == 0 ? 0 : counts[__builtin_ctz ((unsigned) lanes)];
}

// From dip t of the chunk at c on, the dips that each replace the only ramp queued by a steeper
// one from the gain output now, and the few positions between them: planned and played as
// planCommonDip and playOne do, with the ramp kept at hand. Stops after a dip no steeper than
// the ramp (which follows it), and before a gap longer than 8 or one that reaches the ring's
// end; clears the bits of the dips planned and returns the position after the last one played.
int ZephGainPlanner::replaceRun (float* gains, int c, int t, Position firstDip, std::uint64_t& dips) noexcept
{
    // A ramp older than a setting applies position by position; a lead of one would end the
    // new ramp on its own step. The ramp being played has started and ends where its steps
    // run out (as every ramp does once it is played).
    auto& front = queue.front();
    const auto lead = firstDip + t - now;
    if (front.made <= lastShrink || lead < 2 || front.start > now || now + front.remaining != front.end)
        return t;

    // Every ramp made here is newer than every setting, so it applies wherever it covers; it
    // starts on its dip's step and ends the lead on: while it lasts past the gap before the
    // next dip, it covers every position played in the gap, and stays queued. The ramp's
    // fields, the positions and the event count are kept at hand and written back where a
    // call reads them; positions in the stretch count from the chunk.
    auto slope = front.slope, base = front.base;
    auto start = front.start, end = front.end;
    auto position = now;
    auto index = nowIndex;
    auto count = events;
    auto made = front.made;
    auto left = dips;
    auto* ring = ringGain.data();
    auto* chunk = gains + c;
    const auto size = N;
    const auto distance = (float) (int) lead;
    t -= c;
    auto played = t;

    // Positions past a new start that the old line is drawn over on every dip; the steps of
    // a ramp, fewer than the ring's length, count exactly in a float below 2^24.
    constexpr int ahead = 8;
    const auto drawsAhead = size < (1 << 24);

    const auto writeBack = [&]
    {
        overwriteApart (front, slope, base, start, end, (int) (end - position), made);
        now = position;
        nowIndex = index == size ? 0 : index;
        events = count;
    };

    for (;;)
    {
        const auto gap = t - played;
        if (gap > 8 || index + gap >= size || position + gap >= end)
            break;

        // As lineAt and plannedNow. The minimum is taken in a register's low lane: as std::min
        // the compiler vectorises this loop of at most 8 steps, and checks and branches around
        // it cost more than the steps.
        for (int j = 0; j < gap; ++j)
        {
            const auto line = _mm_set1_ps (base + (float) (int) (position + j - start) * slope);
            chunk[played + j] = _mm_cvtss_f32 (_mm_min_ss (line, _mm_set_ss (ring[index + j])));
            ring[index + j] = 1.0f;
        }
        position += gap;
        index += gap;
        played = t;

        // The ramp lasts past the position output now.
        auto gainNow = ring[index];
        if (start < position)
            gainNow = std::min (gainNow, base + (float) (int) (position - start) * slope);

        // No steeper than the only ramp: the new one follows it, as planCommonDip appends.
        float newSlope;
        if (! steeper (chunk[t], gainNow, distance, slope, newSlope))
        {
            writeBack();
            dips = left & (left - 1);
            return c + followRamp (chunk, t, position + lead, gainNow);
        }

        // The old ramp starts no later than the new one, which starts here. Where it may
        // still win, mostly only the first few fours past here are in doubt. The first two
        // get the old line on every dip where both ramps cover them within the ring's piece
        // (where the new line lies lower the minimum is the same), so that the test past them,
        // which waits for the new slope, mostly passes: a branch that goes either way at
        // random costs the loop more than the drawing. Past them, the fours in doubt are drawn
        // without working out the bound (as dropApart does, both ramps cover them within the
        // ring's piece and the steps stay below 2^24).
        ++count;
        const auto drawn = drawsAhead && end - position > ahead && size - index > ahead ? ahead : 0;
        if (drawn > 0)
            lowerInFours (ring + index + 1, ahead / 4, base, slope, (int) (position + 1 - start));
        if (! liesBelow (slope, base, (int) (position + 1 + drawn - start), newSlope, gainNow, 1 + drawn))
        {
            if (const auto fours = foursInDoubt (slope, base, start, end, newSlope, gainNow, position, size - index, lead); fours > 0)
            {
                lowerInFours (ring + index + 1, fours, base, slope, (int) (position + 1 - start));
            }
            else
            {
                now = position;
                nowIndex = index;
                dropApart (slope, base, start, end, made, newSlope, gainNow, position + lead);
            }
        }

        made = count;
        slope = newSlope;
        base = gainNow;
        start = position;
        end = position + lead;
        chunk[t] = gainNow;

        // At the ring's end the loop stops before the next dip.
        ring[index] = 1.0f;
        ++position;
        ++index;
        played = t + 1;

        left &= left - 1;
        if (left == 0)
            break;
        t = __builtin_ctzll (left);
    }

    writeBack();
    dips = left;
    return c + played;
}

// Ramp::overwrite out of line: inlined, the compiler pairs the slope and the base in one
// vector register through the whole replacing loop and takes them apart at every step.
__attribute__ ((noinline)) void ZephGainPlanner::overwriteApart (Ramp& r, float slope, float base, Position start, Position end, int remaining,
                                                                std::int64_t made) noexcept
{
    r.overwrite (slope, base, start, end, remaining, made);
}

// A dip no steeper than the only ramp, which the replacing loop met: the new ramp follows that
// one, from its end, and the dip's position is played. Returns the position after it.
__attribute__ ((noinline)) int ZephGainPlanner::followRamp (float* gains, int t, Position dip, float gainNow) noexcept
{
    const auto end = queue.back().end;
    const auto from = ringGain[(size_t) indexOf (end)];
    queue.push_back ({ (gains[t] - from) / (float) (int) (dip - end), from, end, dip, (int) (dip - end), ++events });
    gains[t] = gainNow;
    finishStep();
    if (++nowIndex == N)
        nowIndex = 0;
    return t + 1;
}

// As drop, for a replacement made in the replacing loop from the position output now: the old
// ramp started no later and ends before the replacement's dip, so only where both cover may
// it win (a replacement from the same point lies at or below it, which the bound finds
// too). drop's other cases cannot arise here, and its tests, inlined, cost more than they decide.
__attribute__ ((noinline)) void ZephGainPlanner::dropApart (float slope, float base, Position start, Position end, std::int64_t made,
                                                           float newSlope, float newBase, Position dip) noexcept
{
    const auto to = end - 1;
    auto lo = now + 1, hi = to;
    if (lo > to || ! winsWithin (slope, base, start, newSlope, newBase, now, lo, hi))
        return;

    // The old ramp is newer than every setting.
    int index, fours;
    if (inFours (lo, hi, to, start, index, fours))
        lowerInFours (ringGain.data() + index, fours, base, slope, (int) (lo - start));
    else
        writeWinsApart (slope, base, start, end, made, newSlope, newBase, dip, lo, hi);
}

// writeWins for dropApart, out of its way: the ramps built in memory for the call would cost
// every call of dropApart a frame. Of the replacement only the line is read.
__attribute__ ((noinline)) void ZephGainPlanner::writeWinsApart (float slope, float base, Position start, Position end, std::int64_t made,
                                                                float newSlope, float newBase, Position dip, Position lo, Position hi) noexcept
{
    writeWins ({ slope, base, start, end, (int) (end - now), made }, { newSlope, newBase, now, dip, (int) (dip - now), made + 1 }, lo, hi, end - 1);
}

// Whether the positions [lo, hi] of ramps that apply wherever they cover can be compared in
// whole fours, on past hi up to `limit`: the last position where both ramps cover, within the
// ring's piece. The old line is drawn there as the plain planner drew it, so positions past
// where it may win keep their minimum. The steps, counted from `earliest` (no later than the
// old start), are counted in floats, exactly while they stay below 2^24. `index` and `fours` say where and
// how many.
forcedinline bool ZephGainPlanner::inFours (Position lo, Position hi, Position limit, Position earliest, int& index, int& fours) const noexcept
{
    fours = (int) ((hi - lo) / 4 + 1);
    index = nowIndex + (int) (lo - now);   // lo lies past now; past the ring's end it fails below
    return lo + 4 * fours - 1 <= limit && index <= N - 4 * fours && limit - earliest < (1 << 24);
}

// The ring over `fours` fours of positions from `ring` on, lowered to the old line with the
// same operations as lineAt and std::min; fromOld counts the first position's steps from the
// old ramp's start. The plain planner drew the old line there too: where the new one lies
// lower, the minimum of the two is the same either way, so they are not compared.
forcedinline void ZephGainPlanner::lowerInFours (float* ring, int fours, float oldBase, float oldSlope, int fromOld) noexcept
{
    const ZephVec oldBases (oldBase), oldSlopes (oldSlope), four (4.0f);
    auto oldSteps = ZephVec ((float) fromOld) + ZephVec (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
    // Unrolled: once the lead has grown back, old ramps may win over hundreds of positions.
    #pragma GCC unroll 2
    for (int s = 0; s < fours; ++s)
    {
        ZephSimd::min (oldBases + oldSteps * oldSlopes, ZephVec::load (ring + 4 * s)).store (ring + 4 * s);
        oldSteps = oldSteps + four;
    }
}

// One position, as a step without a new dip.
forcedinline void ZephGainPlanner::playOne (float* out) noexcept
{
    *out = plannedNow();
    finishStep();
    if (++nowIndex == N)
        nowIndex = 0;
}

// The few positions between two close dips. Inlined where the stretch's loop calls it: the
// common cases cost less than a call, and the rest is a call of its own (playEach).
forcedinline void ZephGainPlanner::playFew (float* out, int count) noexcept
{
    // Mostly no ramp is queued, or the one being played covers them all and stays queued
    // past them: that is tested once, not at every step.
    if (nowIndex + count <= N)
    {
        if (queue.empty())
            return playSteps (out, count);

        auto& front = queue.front();
        if (front.made > lastShrink && front.start < now && now + count <= front.end && front.remaining > count)
        {
            // playSteps for a ramp that covers them all, without its bounds.
            auto* ring = ringGain.data() + nowIndex;
            const auto from = (int) (now - front.start);
            for (int j = 0; j < count; ++j)
            {
                // As lineAt and plannedNow's minimum, in a register's low lane: as std::min
                // the compiler vectorises this loop of at most 3 steps, behind tests that
                // cost more than the steps.
                const auto line = _mm_set1_ps (front.base + (float) (from + j) * front.slope);
                out[j] = _mm_cvtss_f32 (_mm_min_ss (line, _mm_set_ss (ring[j])));
                ring[j] = 1.0f;
            }

            front.remaining -= count;
            passSteps (count);
            return;
        }
    }

    playEach (out, count);
}

// Positions one by one, out of playFew's way: inlined, the steps' registers would cost every
// call of playFew their saving and restoring.
__attribute__ ((noinline)) void ZephGainPlanner::playEach (float* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        playOne (out + j);
}

// Plays `count` positions from the one output now, as that many steps without a new dip.
void ZephGainPlanner::playPlanned (float* out, int count) noexcept
{
    for (int j = 0; j < count;)
    {
        // Ramps older than a gain set after a shrink of the lead apply position by position;
        // the few positions between two close dips cost less so too.
        if (count - j < 4 || (! queue.empty() && queue.front().made <= lastShrink))
        {
            playOne (out + j++);
            continue;
        }

        // Up to the ring's end and the step that ends the ramp being played.
        auto steps = std::min (count - j, N - nowIndex);
        if (! queue.empty())
            steps = std::min (steps, std::max (queue.front().remaining, 1));

        playSteps (out + j, steps);
        j += steps;
    }
}

// Plays `steps` positions from the one output now, within the ring's piece, lowered to the
// line of the ramp being played.
forcedinline void ZephGainPlanner::playSteps (float* out, int steps) noexcept
{
    auto* ring = ringGain.data() + nowIndex;
    if (queue.empty())
    {
        playFreed (out, ring, 0, steps);
    }
    else
    {
        auto& front = queue.front();
        playLowered (front, out, ring, steps);
        if (steps >= front.remaining)
            queue.pop_front();
        else
            front.remaining -= steps;
    }

    passSteps (steps);
}

// Moves on past `steps` positions played within the ring's piece.
forcedinline void ZephGainPlanner::passSteps (int steps) noexcept
{
    now += steps;
    nowIndex += steps;
    if (nowIndex == N)
        nowIndex = 0;
}

// Ring gains into `out` over [from, to), their slots freed.
forcedinline void ZephGainPlanner::playFreed (float* out, float* ring, int from, int to) noexcept
{
    // Unrolled, the long stretches without a ramp count their steps half as often.
    #pragma GCC unroll 2
    for (int s = from; s < to; ++s)
    {
        out[s] = ring[s];
        ring[s] = 1.0f;
    }
}

// The ring's gains of `steps` positions from the one output now into `out`, lowered to a
// ramp's line where it covers them, their slots freed.
forcedinline void ZephGainPlanner::playLowered (const Ramp& r, float* out, float* ring, int steps) noexcept
{
    const auto from = (int) std::clamp<Position> (r.start + 1 - now, 0, steps);
    const auto to = (int) std::clamp<Position> (r.end - now, from, steps);
    const auto offset = (int) (now - r.start);

    playFreed (out, ring, 0, from);

    // Four at a time, with the same operations as lineAt and std::min.
    const ZephVec base (r.base), slope (r.slope), one (1.0f);
    auto steps4 = _mm_add_epi32 (_mm_set1_epi32 (from + offset), _mm_setr_epi32 (0, 1, 2, 3));
    auto s = from;
    #pragma GCC unroll 2
    for (; s + 4 <= to; s += 4)
    {
        const auto line = base + ZephVec (_mm_cvtepi32_ps (steps4)) * slope;
        ZephSimd::min (line, ZephVec::load (ring + s)).store (out + s);
        one.store (ring + s);
        steps4 = _mm_add_epi32 (steps4, _mm_set1_epi32 (4));
    }

    for (; s < to; ++s)
    {
        const auto line = r.base + (float) (s + offset) * r.slope;
        out[s] = line < ring[s] ? line : ring[s];
        ring[s] = 1.0f;
    }

    playFreed (out, ring, to, steps);
}

//==============================================================================
const ZephGainPlanner::Ramp* ZephGainPlanner::rampCovering (Position p) const noexcept
{
    // The ramps follow each other without gaps, each ending where the next starts.
    if (queue.empty() || queue.back().end <= p)
        return nullptr;

    // Mostly the ramp being played; after a shrink of the lead one deep in the queue, searched
    // for in the buffer's two contiguous pieces (the ends rise from front to back).
    const auto& front = queue.front();
    if (front.end > p)
        return front.start < p ? &front : nullptr;

    const auto one = queue.array_one(), two = queue.array_two();

    // While the lead glides down, the positions asked for move back a few at a time: mostly
    // the ramp found last time covers them, or the one before it. A ramp after the front is
    // the one when it ends past p and the one before it does not.
    const auto isAfterFront = [one, two] (const Ramp* r)
    { return (r > one.first && r < one.first + one.second) || (r >= two.first && r < two.first + two.second); };
    const auto before = [one, two] (const Ramp* r) { return r == two.first ? one.first + one.second - 1 : r - 1; };
    const auto isIt = [p, before] (const Ramp* r) { return r->end > p && before (r)->end <= p; };

    const auto* r = lastCovering;
    if (r == nullptr || ! isAfterFront (r) || ! isIt (r))
    {
        if (r != nullptr && isAfterFront (r) && isAfterFront (before (r)) && isIt (before (r)))
        {
            r = before (r);
        }
        else
        {
            const auto piece = one.first[one.second - 1].end <= p ? two : one;
            r = std::partition_point (piece.first, piece.first + piece.second, [p] (const Ramp& e) { return e.end <= p; });
        }
    }

    lastCovering = r;
    return r->start < p ? r : nullptr;
}

float ZephGainPlanner::valueAt (Position p, const Ramp* r) const noexcept
{
    const auto i = indexOf (p);
    auto value = ringGain[(size_t) i];

    if (r != nullptr && applies (*r, i))
        value = std::min (value, lineAt (*r, p));

    return value;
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

    // In the ring's pieces, with the same operations as lineAt and applies.
    const auto newerThanAll = r.made > lastShrink;
    for (auto p = from; p <= to;)
    {
        const auto index = indexOf (p);
        const auto count = (int) std::min<Position> (to - p + 1, N - index);
        const auto offset = (int) (p - r.start);
        auto* ring = ringGain.data() + index;
        const auto* set = ringEvent.data() + index;

        for (int s = 0; s < count; ++s)
            if (newerThanAll || r.made > set[s])
                ring[s] = std::min (ring[s], r.base + (float) (offset + s) * r.slope);

        p += count;
    }
}

//==============================================================================
float ZephGainPlanner::withoutLead() noexcept
{
    const auto planned = valueAt (now);
    ++now;
    return planned;
}

// The dips of a chain, the same as planDip plans them, without making the tests made here
// again: mostly a ramp that follows the last one, or that replaces it from its start. After
// a shrink of the lead, or with the queue full, it is left to planDip (false).
forcedinline bool ZephGainPlanner::planCommonDip (float g, Position dip, float gainNow) noexcept
{
    const auto count = queue.size();
    if (count >= (size_t) N)
        return false;

    const auto append = [this, g, dip] (Position start, float base)
    {
        queue.push_back ({ (g - base) / (float) (int) (dip - start), base, start, dip, (int) (dip - start), ++events });
        return true;
    };

    if (count == 0)
        return append (now, gainNow);

    if (queue.front().made <= lastShrink)
        return false;

    float slope;
    if (steeper (g, gainNow, (float) (int) (dip - now), queue.front().slope, slope))
    {
        // Steeper from the gain output now than the ramp being played: it replaces every ramp.
        replaceFrom (0, slope, gainNow, now, dip);
        return true;
    }

    // The front ramp alone is not walked past: the new one follows it.
    auto& last = queue.back();
    if (count == 1 || ! steeper (g, last.base, (float) (int) (dip - last.start), last.slope, slope))
        return append (last.end, ringGain[(size_t) indexOf (last.end)]);

    if (count > 2)
    {
        const auto& before = queue[count - 2];
        float deeper;
        if (steeper (g, before.base, (float) (int) (dip - before.start), before.slope, deeper))
        {
            // Steeper than the last two: planDip's walk from the back, past the two tested here.
            walkBack (g, dip, count - 2, deeper);
            return true;
        }
    }

    // From the same point and steeper: the last ramp lies above its replacement.
    last.slope = slope;
    last.end = dip;
    last.remaining = (int) (dip - last.start);
    last.made = ++events;
    return true;
}

// A dip: the common cases first (while the lead glides upwards every sample dips, over the
// positions it skips).
forcedinline void ZephGainPlanner::planInline (float g, Position dip, float gainNow) noexcept
{
    if (! planCommonDip (g, dip, gainNow))
        planDip (g, dip, gainNow);
}

// The one-sample form's, out of line: the header's step is inlined where it is called.
void ZephGainPlanner::plan (float g, Position dip, float gainNow) noexcept
{
    planInline (g, dip, gainNow);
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
    const auto slopeFrom = [g, dip] (Position start, float base) { return (g - base) / (float) (int) (dip - start); };

    // Where the new ramp joins the queue (it replaces the entry there and every later one),
    // and where it starts from.
    std::size_t i = 0;
    auto start = now;
    auto base = gainNow;
    auto slope = 0.0f;

    if (count > 0 && queue.front().made <= lastShrink)
    {
        // While every ramp was planned with the lead unchanged since, the queue is a chain of
        // rising slopes below which the new point lies from some entry on: the search can
        // start at the back. After the lead has shrunk, it walks from the front.
        for (; i < count; ++i)
        {
            if (steeper (g, base, (float) (int) (dip - start), queue[i].slope, slope))
                break;

            start = queue[i].end;

            // A ramp only starts before its dip: an end at or past it (the lead has shrunk)
            // plans nothing.
            if (start >= dip)
                return;

            // Ramp ends are never inside a ramp: their gains are as set.
            base = ringGain[(size_t) indexOf (start)];
        }

        if (i == count)
            slope = slopeFrom (start, base);
    }
    else if (count > 0 && ! steeper (g, gainNow, (float) (int) (dip - now), queue[0].slope, slope))
    {
        // The gain output now may lie below the ramp being played (a gain set lower than the
        // ramp drawn over it), so the front entry is tested on its own: the entries after it
        // form the chain, each starting where the one before it ends, from the gain set
        // there.
        const auto& last = queue.back();
        if (count > 1 && steeper (g, last.base, (float) (int) (dip - last.start), last.slope, slope))
            return walkBack (g, dip, count - 1, slope);

        i = count;
        start = last.end;
        base = ringGain[(size_t) indexOf (start)];
        slope = slopeFrom (start, base);
    }

    else if (count == 0)
    {
        slope = slopeFrom (start, base);
    }

    if (i < (size_t) N)
        replaceFrom (i, slope, base, start, dip);
}

// planDip's walk from the back, from entry i on (i > 0: the new ramp is no steeper than the
// front one), where the new ramp from entry i's start has the given slope: on towards the
// front while the new ramp from an entry's start is steeper than that entry.
void ZephGainPlanner::walkBack (float g, Position dip, std::size_t i, float slope) noexcept
{
    while (i > 1)
    {
        const auto& entry = queue[i - 1];
        if (! steeper (g, entry.base, (float) (int) (dip - entry.start), entry.slope, slope))
            break;
        --i;
    }

    const auto& from = queue[i];
    replaceFrom (i, slope, from.base, from.start, dip);
}

// The new ramp from (start, base) to the dip replaces entry i and every later one.
forcedinline void ZephGainPlanner::replaceFrom (std::size_t i, float slope, float base, Position start, Position dip) noexcept
{
    const auto length = (int) (dip - start);
    const Ramp ramp { slope, base, start, dip, length, ++events };

    if (i >= queue.size())
    {
        queue.push_back (ramp);
        return;
    }

    // Dropped from the back; the new ramp is written over entry i.
    while (queue.size() > i + 1)
    {
        drop (queue.back(), ramp);
        queue.pop_back();
    }

    auto& last = queue.back();
    drop (last, ramp);
    last.overwrite (slope, base, start, dip, length, events);
}

// An entry leaves the queue because `replacement` replaces it. Where the replacement does not
// cover it, or does not lie below it, its gains are written into the ring.
forcedinline void ZephGainPlanner::drop (const Ramp& old, const Ramp& replacement) noexcept
{
    if (liesAbove (old, replacement))
        return;

    // The gain output now is taken before anything is planned and its slot freed after: the
    // old ramp matters from the next position on.
    const auto first = std::max (old.start + 1, now + 1);
    const auto last = old.end - 1;
    if (first > last)
        return;

    // Before the replacement starts (under the entry being played).
    if (first <= replacement.start)
        writeIn (old, first, std::min (last, replacement.start));

    // Beyond the replacement's dip (only after the lead has shrunk).
    if (replacement.end < last)
        writeIn (old, replacement.end + 1, last);

    auto from = std::max (first, replacement.start + 1);
    const auto both = std::min (last, replacement.end - 1);
    auto to = both;
    if (from > to)
        return;

    // Mostly the old ramp wins nowhere: mostly liesBelow tells, in single precision, and
    // else winsWithin, without a call.
    if (liesBelow (old.slope, old.base, (int) (from - old.start), replacement.slope, replacement.base, (int) (from - replacement.start)))
        return;
    if (winsWithin (old.slope, old.base, old.start, replacement.slope, replacement.base, replacement.start, from, to))
        writeWins (old, replacement, from, to, both);
}

// Narrows [from, to] to the positions where the old ramp's line, rounded as drawing it
// rounds, may lie below the replacement's (false where there are none): the plain planner's
// minimum keeps those, and the replacement (or whatever replaces it in turn, by the same rule)
// gives the rest. A line is drawn as base + product, the product rounded to within half a step of
// it and the sum rounded after; rounding keeps the order of the sums, so where the exact
// lines lie further apart than the two products' rounding errors the old one cannot win.
// Both the difference and that bound are straight in the position: the positions left are
// an interval at one end, usually a few positions long, and only those are drawn.
forcedinline bool ZephGainPlanner::winsWithin (float oldSlope, float oldBase, Position oldStart, float newSlope, float newBase, Position newStart,
                                                Position& from, Position& to) noexcept
{
    // In double the products are exact (24 by at most 31 bits) and the sums nearly so. Both
    // products grow from from to to (the positions lie past both starts).
    const auto oldRate = (double) oldSlope, newRate = (double) newSlope;
    const auto oldProduct = (double) (from - oldStart) * oldRate, newProduct = (double) (from - newStart) * newRate;
    const auto rates = std::abs (oldRate) + std::abs (newRate);
    const auto products = std::abs (oldProduct) + std::abs (newProduct);

    // Old less new, less the products' rounding bound, at from and per position; the doubles'
    // own rounding is covered by a margin far below a float's step.
    const auto bases = (double) oldBase - (double) newBase;
    const auto sizes = std::abs ((double) oldBase) + std::abs ((double) newBase) + products + (double) (to - from) * rates;
    const auto atFrom = bases + (oldProduct - newProduct) - 0x1.0001p-24 * products - 0x1p-48 * sizes - 1.0e-40;
    const auto perStep = (oldRate - newRate) - 0x1.0001p-24 * rates;

    // Where that is below 0, the boundary widened by a position for its quotient's rounding.
    auto lo = from, hi = to;
    if (perStep > 0.0)
    {
        if (atFrom >= 0.0)
            return false;
        hi = from + (Position) std::min (-atFrom / perStep + 1.0, (double) (to - from));
    }
    else if (perStep < 0.0)
    {
        const auto reach = -atFrom / perStep;
        if (reach > (double) (to - from) + 1.0)
            return false;
        lo = from + (Position) std::max (reach - 1.0, 0.0);
    }
    else if (atFrom >= 0.0)
    {
        return false;
    }

    from = lo;
    to = hi;
    return lo <= hi;
}

// Writes the old ramp's gains into the ring over [lo, hi], where its rounded line may lie below
// the replacement's; both ramps cover every position up to `limit`.
void ZephGainPlanner::writeWins (const Ramp& old, const Ramp& replacement, Position lo, Position hi, Position limit) noexcept
{
    // Older than a gain set after a shrink of the lead: position by position.
    if (old.made <= lastShrink)
    {
        for (auto p = lo; p <= hi; ++p)
        {
            const auto i = indexOf (p);
            const auto line = lineAt (old, p);
            if (line < lineAt (replacement, p) && applies (old, i))
                ringGain[(size_t) i] = std::min (ringGain[(size_t) i], line);
        }
        return;
    }

    // Mostly in whole fours within the ring's piece.
    int first, fours;
    if (inFours (lo, hi, limit, std::min (old.start, replacement.start), first, fours))
    {
        lowerInFours (ringGain.data() + first, fours, old.base, old.slope, (int) (lo - old.start));
        return;
    }

    // Otherwise four at a time, with the same operations as lineAt, in the ring's pieces; as
    // lowerInFours, the old line is drawn without comparing it with the replacement's.
    const ZephVec oldBase (old.base), oldSlope (old.slope);
    for (auto p = lo; p <= hi;)
    {
        const auto index = indexOf (p);
        const auto count = (int) std::min<Position> (hi - p + 1, N - index);
        auto* ring = ringGain.data() + index;
        const auto fromOld = (int) (p - old.start);

        auto oldSteps = _mm_add_epi32 (_mm_set1_epi32 (fromOld), _mm_setr_epi32 (0, 1, 2, 3));
        int s = 0;
        for (; s + 4 <= count; s += 4)
        {
            ZephSimd::min (oldBase + ZephVec (_mm_cvtepi32_ps (oldSteps)) * oldSlope, ZephVec::load (ring + s)).store (ring + s);
            oldSteps = _mm_add_epi32 (oldSteps, _mm_set1_epi32 (4));
        }

        for (; s < count; ++s)
            ring[s] = std::min (ring[s], old.base + (float) (fromOld + s) * old.slope);

        p += count;
    }
}
