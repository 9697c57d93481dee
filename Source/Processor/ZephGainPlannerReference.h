#pragma once

// The look-ahead gain planner in its plain form: every new lower gain is drawn into a ring of
// planned gains as a straight ramp from the gain being output now (or from the end of a ramp
// already planned) to the ring position of the sample that caused it. Drawing touches up to
// the whole lead for every new dip, so the cost grows with the lead times the sample rate.
// The audio path uses ZephGainPlanner, which gives the same gains at a bounded cost; this
// class is kept as the reference the tests and the benchmark compare it with.

#include <boost/circular_buffer.hpp>

#include <algorithm>
#include <vector>

class ZephGainPlannerReference
{
public:
    // Sizes the ring and the queue for ring length n (allocates) and starts empty.
    void prepare (int n)
    {
        N = std::max (n, 1);
        gainRing.assign ((size_t) N, 1.0f);
        for (auto* q : { &starts, &ends, &lengths, &remaining })
            q->set_capacity ((size_t) N);
        slopes.set_capacity ((size_t) N);
        reset();
    }

    // Every planned gain back to 1 and the queue emptied; never allocates.
    void reset() noexcept
    {
        std::fill (gainRing.begin(), gainRing.end(), 1.0f);
        for (auto* q : { &starts, &ends, &lengths, &remaining })
        {
            q->clear();
            for (int i = 0; i < N; ++i)
                q->push_back (0);
        }
        slopes.clear();
        for (int i = 0; i < N; ++i)
            slopes.push_back (0.0f);
        count = 0;
    }

    // One sample: g is the gain computed for the detector sample at ring position k (the lead
    // position), w the position output now and lead the channel's lead in samples. Returns
    // the gain for the sample output now.
    float process (float g, int w, int k, int lead) noexcept
    {
        gainRing[(size_t) k] = g;

        // Without a lead there is nothing to plan (a lead position on the output position
        // would otherwise give a ramp around the whole ring).
        if (lead <= 0 || k == w)
            return gainRing[(size_t) w];

        const int p = k == 0 ? N - 1 : k - 1;

        if (! (g >= gainRing[(size_t) p]))
            planDip (g, w, k);

        const auto planned = gainRing[(size_t) w];
        gainRing[(size_t) w] = 1.0f;

        if (count > 0)
        {
            const auto left = remaining[0]--;
            if (left <= 1)
            {
                for (auto* q : { &starts, &ends, &lengths, &remaining })
                {
                    q->pop_front();
                    q->push_back (0);
                }
                slopes.pop_front();
                slopes.push_back (0.0f);
                --count;
            }
        }

        return planned;
    }

    int length() const noexcept { return N; }

    std::vector<float> gainRing;
    boost::circular_buffer<float> slopes;
    boost::circular_buffer<int> starts, ends, lengths, remaining;
    int count = 0;

private:
    int N = 1;

    // Ring distance from a to b, always in 1..N.
    int distance (int a, int b) const noexcept { return b > a ? b - a : b + N - a; }

    // Offset of position x after the output position w, 0..N-1.
    int offset (int x, int w) const noexcept { return x >= w ? x - w : x + N - w; }

    void planDip (float g, int w, int k) noexcept
    {
        int start = w;
        int dist = distance (start, k);
        float S = (g - gainRing[(size_t) start]) / (float) dist;

        int i = 0;
        for (; i < count; ++i)
        {
            if (S < slopes[(size_t) i])
                break;

            start = ends[(size_t) i];

            // A ramp may only start before the dip's position: after the lead has shrunk, an
            // end at or past it would give a ramp around the whole ring.
            if (offset (start, w) >= offset (k, w))
                return;

            dist = distance (start, k);
            S = (g - gainRing[(size_t) start]) / (float) dist;
        }

        if (i >= N)
            return;

        slopes[(size_t) i] = S;
        starts[(size_t) i] = start;
        ends[(size_t) i] = k;
        lengths[(size_t) i] = dist;
        remaining[(size_t) i] = dist;
        count = i + 1;

        const auto base = gainRing[(size_t) start];
        for (int j = 1; j < dist; ++j)
        {
            int q = start + j;
            if (q >= N)
                q -= N;
            gainRing[(size_t) q] = std::min (gainRing[(size_t) q], base + (float) j * S);
        }
    }
};
