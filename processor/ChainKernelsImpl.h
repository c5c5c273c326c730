#pragma once

// The chain's kernels, written once for an xsimd batch type. Included only by the translation
// units that compile them for one instruction set each (ChainKernelsBaseline.cpp,
// ChainKernelsAvx2.cpp), inside a namespace of their own, so that no symbol of one copy can stand
// in for the other at link time. Those units are built with -ffp-contract=off: every sample then
// takes the same roundings whether it sits in the middle of a run or at its end, so the output
// does not depend on how the host cuts the blocks.
//
// Per sample, only two parts of the chain are serial: the ballistics (envDb) and the filters
// (crossovers, tone low-pass, DC blocker). They stay plain loops over the run; every other stage
// works on several samples per instruction.

#ifndef QUORVANE_KERNEL_NAMESPACE
 #error "define QUORVANE_KERNEL_NAMESPACE before including this file"
#endif

#include "ChainKernels.h"
#include "GainComputer.h"

#include <xsimd/xsimd.hpp>

namespace QUORVANE_KERNEL_NAMESPACE
{
// Arch: the widest registers, for the stages that run across samples. QuadArch: four-lane
// registers of the same instruction set, for the crossovers that run across the two channels.
template <class Arch, class QuadArch>
struct ChainKernel
{
    using Q = xsimd::batch<float, QuadArch>;
    static_assert (Q::size == 4, "the crossovers need four lanes");
    using B = xsimd::batch<float, Arch>;
    using M = xsimd::batch_bool<float, Arch>;
    using Weights = GainComputer::StyleWeights<B>;
    static constexpr int W = (int) B::size;
    static_assert (ChainRun::capacity % W == 0, "a run must hold whole batches");

    struct Flags
    {
        bool anyFet = false, anyOpto = false, anyTube = false; // a weight above 0 somewhere in the run
        bool optoRelease = false, tubeRelease = false;          // a weight above 0.001 somewhere in the run
    };

    struct ColourSetup
    {
        M active;
        B preGain, fetComp, optoComp, tubeComp, amount;
    };

    static B load (const float* p) noexcept { return B::load_unaligned (p); }
    static void store (float* p, const B& v) noexcept { v.store_unaligned (p); }

    static B at (const ChainValues& v, int k) noexcept
    {
        return v.samples != nullptr ? load (v.samples + k) : B (v.value);
    }

    // The larger of a running maximum and v; a v that is not a number leaves the maximum as it was.
    static B largest (const B& acc, const B& v) noexcept { return xsimd::select (acc < v, v, acc); }

    static float largestLane (const B& v, float acc) noexcept
    {
        alignas (64) float lanes[(size_t) W];
        v.store_aligned (lanes);
        for (int i = 0; i < W; ++i)
            acc = acc < lanes[i] ? lanes[i] : acc;
        return acc;
    }

    static B limit (const B& v, float lo, float hi) noexcept
    {
        return xsimd::select (v < B (lo), B (lo), xsimd::select (B (hi) < v, B (hi), v));
    }

    static bool isFinite (float v) noexcept { return v - v == 0.0f; }

    // a x b + c, fused where the instruction set has it: the ballistics and the tone low-pass wait
    // on every step, and a fused step is one instruction's latency instead of two. (The DC blocker
    // keeps two roundings: with its pole so close to 1 it would carry the difference the longest,
    // and fusing it does not make the run faster.)
    static float mulAdd (float a, float b, float c) noexcept
    {
       #if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
        return __builtin_fmaf (a, b, c);
       #else
        return a * b + c;
       #endif
    }

    static Q mulAdd (const Q& a, const Q& b, const Q& c) noexcept
    {
       #if defined(__FMA__)
        return Q (_mm_fmadd_ps (a, b, c));
       #else
        return xsimd::fma (a, b, c); // fused on NEON, a multiply and an add on SSE2
       #endif
    }

    static int padded (int n) noexcept { return (n + W - 1) / W * W; }

    //==============================================================================
    // Band split: both crossovers, with both channels side by side in one four-lane register,
    // so that a sample costs one pass through each recursion. The same operations in the same
    // order as juce::dsp::LinkwitzRileyFilter's per-sample step, lane by lane.
    struct Split
    {
        Q g, gPlusR2, h, R2;
        Q s1, s2, s3, s4;

        Split (const StereoCrossover& x) noexcept
            : g (x.g), gPlusR2 (x.R2 + x.g), h (x.h), R2 (x.R2),
              s1 (lanes (x.s1)), s2 (lanes (x.s2)), s3 (lanes (x.s3)), s4 (lanes (x.s4))
        {
        }

        static Q lanes (const float* channels) noexcept
        {
            alignas (16) float v[4] = { channels[0], channels[1], 0.0f, 0.0f };
            return Q::load_aligned (v);
        }

        static void storeLanes (const Q& v, float* channels, int numChannels) noexcept
        {
            alignas (16) float lane[4];
            v.store_aligned (lane);
            for (int c = 0; c < numChannels; ++c)
                channels[c] = lane[c];
        }

        void storeState (StereoCrossover& x, int numChannels) const noexcept
        {
            storeLanes (s1, x.s1, numChannels);
            storeLanes (s2, x.s2, numChannels);
            storeLanes (s3, x.s3, numChannels);
            storeLanes (s4, x.s4, numChannels);
        }

        void step (const Q& input, Q& low, Q& high) noexcept
        {
            const auto yH = (input - gPlusR2 * s1 - s2) * h;
            const auto yB = g * yH + s1;
            s1 = g * yH + yB;
            const auto yL = g * yB + s2;
            s2 = g * yB + yL;

            const auto yH2 = (yL - gPlusR2 * s3 - s4) * h;
            const auto yB2 = g * yH2 + s3;
            s3 = g * yH2 + yB2;
            const auto yL2 = g * yB2 + s4;
            s4 = g * yB2 + yL2;

            low = yL2;
            high = yL - R2 * yB + yH - yL2;
        }
    };

    template <bool lowActive, bool highActive>
    static void splitBands (ChainRun& r, ChainScratch& s) noexcept
    {
        const auto n = r.numSamples;
        const auto numChannels = r.numChannels;

        for (int k = 0; k < n; ++k)
        {
            s.splitIn[k][0] = r.dry[0][k];
            s.splitIn[k][1] = numChannels > 1 ? r.dry[1][k] : 0.0f;
            s.splitIn[k][2] = s.splitIn[k][3] = 0.0f;
        }

        Split lowSplit (*r.lowSplit), highSplit (*r.highSplit);
        const auto zero = Q (0.0f);

        for (int k = 0; k < n; ++k)
        {
            auto x = Q::load_aligned (s.splitIn[k]);
            auto low = zero, mid = zero, high = zero;

            if (lowActive)
                lowSplit.step (x, low, x);

            if (highActive)
                highSplit.step (x, mid, high);
            else
                mid = x;

            low.store_aligned (s.splitLow[k]);
            mid.store_aligned (s.splitMid[k]);
            high.store_aligned (s.splitHigh[k]);
        }

        // A crossover whose limit is not in effect keeps its state; a mono run leaves the second
        // channel's state alone.
        if (lowActive)
            lowSplit.storeState (*r.lowSplit, numChannels);
        if (highActive)
            highSplit.storeState (*r.highSplit, numChannels);

        for (int c = 0; c < numChannels; ++c)
            for (int k = 0; k < n; ++k)
            {
                s.low[c][k] = s.splitLow[k][c];
                s.mid[c][k] = s.splitMid[k][c];
                s.high[c][k] = s.splitHigh[k][c];
            }
    }

    static void splitBands (ChainRun& r, ChainScratch& s) noexcept
    {
        if (r.lowActive && r.highActive)
            splitBands<true, true> (r, s);
        else if (r.lowActive)
            splitBands<true, false> (r, s);
        else
            splitBands<false, true> (r, s);
    }

    //==============================================================================
    static Flags styleWeights (const ChainRun& r, ChainScratch& s, int np) noexcept
    {
        auto anyFet = M (false), anyOpto = M (false), anyTube = M (false);
        auto optoRelease = M (false), tubeRelease = M (false);

        for (int k = 0; k < np; k += W)
        {
            const auto w = Weights::fromStyle (at (r.style, k));
            store (s.fet + k, w.fet);
            store (s.opto + k, w.opto);
            store (s.tube + k, w.tube);

            anyFet = anyFet | (w.fet != B (0.0f));
            anyOpto = anyOpto | (w.opto != B (0.0f));
            anyTube = anyTube | (w.tube != B (0.0f));
            optoRelease = optoRelease | (w.opto > B (0.001f));
            tubeRelease = tubeRelease | (w.tube > B (0.001f));
        }

        return { xsimd::any (anyFet), xsimd::any (anyOpto), xsimd::any (anyTube),
                 xsimd::any (optoRelease), xsimd::any (tubeRelease) };
    }

    // Detector (stereo-linked peak of the middle band) and static gain curve; the curve and the
    // style weights are GainComputer.h's, which the automatic makeup computes with as well.
    static void detectAndTarget (ChainRun& r, ChainScratch& s, const float* const* mid, int np) noexcept
    {
        auto inPeak = B (r.blockInPeak);
        const GainComputer::Curve<B> curve { B (r.thresholdDb), B (r.ratio), B (r.kneeDb) };

        for (int k = 0; k < np; k += W)
        {
            auto peak = xsimd::abs (load (mid[0] + k));
            if (r.numChannels > 1)
            {
                const auto other = xsimd::abs (load (mid[1] + k));
                peak = xsimd::select (peak < other, other, peak);
            }
            inPeak = largest (inPeak, peak);

            // Peaks well under the widest knee give exactly 0 dB: no logarithm, no curve.
            if (xsimd::all (peak < B (r.quietPeak)))
            {
                store (s.targetDb + k, B (0.0f));
                continue;
            }

            const auto levelDb = xsimd::select (peak > B (0.00001f), B (20.0f) * xsimd::log10 (peak), B (-100.0f));

            const Weights w { load (s.fet + k), load (s.opto + k), load (s.tube + k) };
            store (s.targetDb + k, curve.gainChangeDb (levelDb, w));
        }

        r.blockInPeak = largestLane (inPeak, r.blockInPeak);
    }

    // The ballistics: serial, one sample after the other. The comparisons stand for the divisions
    // of the release rules (envDb / (g - 0.001) above 0.5, envDb / -18) without their latency.
    static void ballistics (ChainRun& r, ChainScratch& s, const Flags& flags, int np) noexcept
    {
        const auto attack = B (r.attackCoef), fastAttack = B (r.fastAttackCoef);
        for (int k = 0; k < np; k += W)
        {
            const auto fet = load (s.fet + k);
            store (s.attackCoef + k, (B (1.0f) - fet) * attack + fet * fastAttack);
        }

        auto limitCoef = [] (float c) { return c < 0.0f ? 0.0f : (0.99999f < c ? 0.99999f : c); };

        const auto n = r.numSamples;
        const auto rc = r.releaseCoef;
        auto env = r.envDb;

        if (! flags.optoRelease && ! flags.tubeRelease)
        {
            // Both candidates c x envDb + (1 - c) x g are computed and the comparison picks one:
            // attack and release alternate within a cycle of the programme, and a branch on the
            // comparison would be mispredicted as often.
            const auto release = limitCoef (rc);
            for (int k = 0; k < np; k += W)
            {
                const auto g = load (s.targetDb + k);
                const auto attackCoef = load (s.attackCoef + k);
                store (s.attackTerm + k, (B (1.0f) - attackCoef) * g);
                store (s.releaseTerm + k, (B (1.0f) - B (release)) * g);
            }

            auto e = Q (env);
            const auto releaseCoef = Q (release);
            for (int k = 0; k < n; ++k)
            {
                const auto attacked = mulAdd (Q (s.attackCoef[k]), e, Q (s.attackTerm[k]));
                const auto released = mulAdd (releaseCoef, e, Q (s.releaseTerm[k]));
                e = xsimd::select (e > Q (s.targetDb[k]), attacked, released);
                s.envDb[k] = e.get (0);
            }
            env = e.get (0);
        }
        else
        {
            const auto slowMix = 0.6f * r.slowReleaseCoef + 0.4f * rc;
            for (int k = 0; k < n; ++k)
            {
                const auto g = s.targetDb[k];
                float c;

                if (env > g)
                {
                    c = s.attackCoef[k];
                }
                else
                {
                    c = rc;

                    const auto opto = s.opto[k];
                    if (opto > 0.001f)
                    {
                        const auto optoCoef = env < 0.5f * (g - 0.001f) ? rc : slowMix;
                        c = (1.0f - opto) * rc + opto * optoCoef;
                    }

                    const auto tube = s.tube[k];
                    if (tube > 0.001f)
                    {
                        const auto depth = env * (-1.0f / 18.0f);
                        const auto t = depth < 0.0f ? 0.0f : (1.0f < depth ? 1.0f : depth);
                        c = (1.0f - tube) * c + tube * (rc * (1.0f + 0.02f * t));
                    }

                    c = limitCoef (c);
                }

                env = mulAdd (c, env, (1.0f - c) * g);
                s.envDb[k] = env;
            }
        }

        for (int k = n; k < np; ++k)
            s.envDb[k] = 0.0f;

        r.envDb = env;

        auto maxGr = B (r.blockMaxGr);
        for (int k = 0; k < np; k += W)
        {
            const auto e = load (s.envDb + k);
            maxGr = largest (maxGr, -e);
            store (s.gain + k, xsimd::select (e != B (0.0f), xsimd::exp10 (e * B (0.05f)), B (1.0f)));
        }
        r.blockMaxGr = largestLane (maxGr, r.blockMaxGr);
    }

    //==============================================================================
    static ColourSetup colourSetup (const ChainRun& r, const B& drive, const B& impact, const B& deltaMix) noexcept
    {
        const auto wanted = (r.colorEnable || r.colorDelta) ? M (true) : deltaMix > B (0.0005f);

        ColourSetup cs;
        cs.active = wanted & (drive > B (0.0005f)) & (impact > B (0.0005f));
        cs.preGain = B (1.0f) + (B (6.0f) * drive) * (B (0.35f) + B (0.65f) * impact);
        cs.fetComp = B (1.0f) / xsimd::pow (cs.preGain, B (0.72f));
        cs.optoComp = B (1.0f) / xsimd::pow (cs.preGain, B (0.70f));
        cs.tubeComp = B (1.0f) / xsimd::pow (cs.preGain, B (0.75f));
        cs.amount = impact * limit (B (1.35f) * drive, 0.0f, 1.0f);
        return cs;
    }

    static ColourSetup colourSetupAt (const ChainScratch& s, int k) noexcept
    {
        ColourSetup cs;
        cs.active = load (s.active + k) != B (0.0f);
        cs.preGain = load (s.preGain + k);
        cs.fetComp = load (s.fetComp + k);
        cs.optoComp = load (s.optoComp + k);
        cs.tubeComp = load (s.tubeComp + k);
        cs.amount = load (s.amount + k);
        return cs;
    }

    // The blend of the saturation curves; a curve no sample of the run weighs is not evaluated.
    static B colourBlend (const B& y, const ColourSetup& cs, const B& warmth, const B& fetW, const B& optoW,
                          const B& tubeW, const Flags& flags) noexcept
    {
        const auto u = cs.preGain * y;
        auto fetPart = B (0.0f), optoPart = B (0.0f), tubePart = B (0.0f);

        if (flags.anyFet)
        {
            const auto fetWarmth = B (0.22f) * warmth;
            // Past +-1e6 the curve is +-1 already; held there, |u| x u cannot overflow into an
            // infinity that no warmth would then turn into NaN.
            const auto f = limit (u, -1.0e6f, 1.0e6f);
            const auto fet = xsimd::tanh (B (1.25f) * (f + (B (0.4f) * xsimd::abs (f) * f) * fetWarmth));
            fetPart = fet * B (0.95f) * cs.fetComp * fetW;
        }

        if (flags.anyOpto)
        {
            const auto optoWarmth = B (0.18f) * warmth;
            const auto co = limit (u, -3.0f, 3.0f);
            const auto opto = xsimd::atan (B (1.25f) * ((co - (xsimd::abs (co) * co) * optoWarmth) - B (0.05f) * (co * co * co)));
            optoPart = opto * B (0.90f) * cs.optoComp * optoW;
        }

        if (flags.anyTube)
        {
            const auto tubeWarmth = B (0.12f) + B (0.20f) * warmth;
            const auto v = limit (u, -3.5f, 3.5f);
            const auto tube = xsimd::tanh (B (1.05f) * ((v - tubeWarmth * (v * v)) - B (0.06f) * (v * v * v)));
            tubePart = tube * B (1.05f) * cs.tubeComp * tubeW;
        }

        return (fetPart + optoPart) + tubePart;
    }

    // Tone tilt and DC blocker: serial, both channels side by side so that their recursions overlap.
    template <int numChannels, bool everySample>
    static void toneAndDc (ChainRun& r, ChainScratch& s) noexcept
    {
        const auto a = r.toneLpCoef;
        float lpState[2], previousIn[2], previousOut[2];
        for (int c = 0; c < numChannels; ++c)
        {
            lpState[c] = r.toneLpState[c];
            previousIn[c] = r.dcPreviousInput[c];
            previousOut[c] = r.dcPreviousOutput[c];
        }

        const auto* tone = r.tone.samples;
        const auto toneValue = r.tone.value;

        for (int k = 0; k < r.numSamples; ++k)
        {
            // Inactive samples leave the states frozen.
            if (! everySample && s.active[k] == 0.0f)
                continue;

            const auto t = tone != nullptr ? tone[k] : toneValue;

            for (int c = 0; c < numChannels; ++c)
            {
                const auto b = s.blend[c][k];
                const auto lp = mulAdd (a, lpState[c], (1.0f - a) * b);
                lpState[c] = lp;
                const auto hp = b - lp;

                auto tilted = b;
                if (t > 0.001f)
                    tilted = (1.0f - t) * b + t * (1.6f * hp + 0.5f * lp);
                else if (t < -0.001f)
                    tilted = (1.0f + t) * b + (-t) * (1.45f * lp + 0.55f * hp);

                const auto out = (tilted - previousIn[c]) + 0.9995f * previousOut[c];
                previousIn[c] = tilted;
                previousOut[c] = out;
                s.dcOut[c][k] = out;
            }
        }

        for (int c = 0; c < numChannels; ++c)
        {
            r.toneLpState[c] = lpState[c];
            r.dcPreviousInput[c] = previousIn[c];
            r.dcPreviousOutput[c] = previousOut[c];
        }
    }

    //==============================================================================
    static void run (ChainRun& r, ChainScratch& s) noexcept
    {
        const auto n = r.numSamples;
        const auto np = padded (n);
        const auto numChannels = r.numChannels;

        // Bands
        const float* mid[2] = { r.dry[0], r.dry[numChannels - 1] };
        if (r.bandActive)
        {
            splitBands (r, s);

            for (int c = 0; c < numChannels; ++c)
            {
                for (int k = n; k < np; ++k)
                    s.low[c][k] = s.mid[c][k] = s.high[c][k] = 0.0f;
                mid[c] = s.mid[c];
            }
        }

        {
            const auto last = n - 1;
            bool finite = true;
            for (int c = 0; c < numChannels; ++c)
                finite = finite && isFinite (mid[c][last])
                         && (! r.bandActive || (isFinite (s.low[c][last]) && isFinite (s.high[c][last])));
            r.lastBandsFinite = finite;
        }

        // Gain path
        const auto flags = styleWeights (r, s, np);
        detectAndTarget (r, s, mid, np);
        ballistics (r, s, flags, np);

        // Colour set-up: per sample while its ramps move, else once for the run.
        ColourSetup constantSetup {};
        bool anyActive, everyActive;

        if (r.colourSetupMoves)
        {
            auto any = M (false), every = M (true);
            for (int k = 0; k < np; k += W)
            {
                const auto cs = colourSetup (r, at (r.drive, k), at (r.impact, k), at (r.deltaMix, k));
                store (s.active + k, xsimd::select (cs.active, B (1.0f), B (0.0f)));
                store (s.preGain + k, cs.preGain);
                store (s.fetComp + k, cs.fetComp);
                store (s.optoComp + k, cs.optoComp);
                store (s.tubeComp + k, cs.tubeComp);
                store (s.amount + k, cs.amount);
                any = any | cs.active;
                every = every & cs.active;
            }
            anyActive = xsimd::any (any);
            everyActive = xsimd::all (every);
        }
        else
        {
            auto& cache = s.constantColour;
            if (! (cache.valid && cache.drive == r.drive.value && cache.impact == r.impact.value
                   && cache.deltaMix == r.deltaMix.value && cache.colorEnable == r.colorEnable
                   && cache.colorDelta == r.colorDelta))
            {
                const auto cs = colourSetup (r, B (r.drive.value), B (r.impact.value), B (r.deltaMix.value));
                cache = { true, r.drive.value, r.impact.value, r.deltaMix.value, r.colorEnable, r.colorDelta,
                          xsimd::all (cs.active), cs.preGain.get (0), cs.fetComp.get (0), cs.optoComp.get (0),
                          cs.tubeComp.get (0), cs.amount.get (0) };
            }

            constantSetup = { M (cache.active), B (cache.preGain), B (cache.fetComp), B (cache.optoComp),
                              B (cache.tubeComp), B (cache.amount) };
            anyActive = everyActive = cache.active;
        }

        auto setupAt = [&] (int k) { return r.colourSetupMoves ? colourSetupAt (s, k) : constantSetup; };

        // Compressed and made-up samples, and their blended curves.
        for (int c = 0; c < numChannels; ++c)
        {
            for (int k = 0; k < np; k += W)
            {
                const auto y = (load (s.gain + k) * load (mid[c] + k)) * at (r.makeup, k);
                store (s.y[c] + k, y);

                if (anyActive)
                    store (s.blend[c] + k, colourBlend (y, setupAt (k), at (r.warmth, k), load (s.fet + k),
                                                        load (s.opto + k), load (s.tube + k), flags));
            }
        }

        if (anyActive)
        {
            if (numChannels > 1)
                everyActive ? toneAndDc<2, true> (r, s) : toneAndDc<2, false> (r, s);
            else
                everyActive ? toneAndDc<1, true> (r, s) : toneAndDc<1, false> (r, s);

            for (int c = 0; c < numChannels; ++c)
                for (int k = n; k < np; ++k)
                    s.dcOut[c][k] = 0.0f;
        }

        // Colour amount, mix, bands back, delta audition, bypass fade.
        const bool deltaFades = r.deltaMix.samples != nullptr || r.deltaMix.value > 0.0001f;
        const bool bypassFades = r.bypassMix.samples != nullptr || r.bypassMix.value > 0.0001f;
        auto outPeak = B (r.blockOutPeak);

        for (int c = 0; c < numChannels; ++c)
        {
            for (int k = 0; k < np; k += W)
            {
                const auto y = load (s.y[c] + k);
                auto coloured = y;

                if (anyActive)
                {
                    const auto cs = setupAt (k);
                    const auto shaped = (load (s.dcOut[c] + k) - y) * cs.amount + y;
                    coloured = everyActive ? shaped : xsimd::select (cs.active, shaped, y);
                }

                const auto m = at (r.mix, k);
                const auto midBand = load (mid[c] + k);
                const auto mixed = (coloured - midBand) * m + midBand;
                auto out = r.bandActive ? (load (s.low[c] + k) + mixed) + load (s.high[c] + k) : mixed;

                const auto delta = coloured - y;
                // 0.01, not 0: with the mix almost fully dry the whole contribution is auditioned.
                const auto deltaHeard = xsimd::select (m > B (0.01f), m * delta, delta);
                const auto b = at (r.bypassMix, k);

                if (r.delta[c] != nullptr)
                    store (r.delta[c] + k, bypassFades ? xsimd::select (b > B (0.0001f), (B (1.0f) - b) * delta, delta) : delta);

                if (deltaFades)
                {
                    const auto d = at (r.deltaMix, k);
                    out = xsimd::select (d > B (0.0001f), (B (1.0f) - d) * out + d * deltaHeard, out);
                }

                if (bypassFades)
                    out = xsimd::select (b > B (0.0001f), (B (1.0f) - b) * out + b * load (r.dry[c] + k), out);

                store (r.out[c] + k, out);
                outPeak = largest (outPeak, xsimd::abs (out));
            }
        }

        r.blockOutPeak = largestLane (outPeak, r.blockOutPeak);
    }
};
}
