// How much of what the colouration adds folds back below half the sample rate. The colouration
// runs at the host's rate with no oversampling, so every harmonic it makes above half the rate
// comes back as a component that is no harmonic of the input. For each rate and tone it runs a
// sine through the processor (parameters set as automation sets them), lets it settle, takes a
// Blackman-Harris-windowed FFT of the output and reports, against the tone:
//   - the strongest aliased component up to 20 kHz (its frequency and the harmonic it folds from),
//   - the total aliased power up to 20 kHz and up to half the rate.
// Every parameter keeps its default except colour on and the ones on the command line:
//   QuorvaneAliasingProbe [drive % (50) [input peak dBFS (-6) [style 0..2 (0)]]]
// Each tone is moved onto the nearest FFT bin, so the tone, its harmonics and their aliases all
// land on bins and the window leaks nothing between them.
#include <juce_dsp/juce_dsp.h>

#include "helpers/ProcessorFixture.h"
#include "helpers/TempHome.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr int fftOrder = 16;
    constexpr int fftSize = 1 << fftOrder;
    constexpr int blockSize = 512;
    constexpr double settleSeconds = 2.0;  // ramps, envelope and DC blocker long at rest
    constexpr double audibleLimitHz = 20000.0;
    constexpr int lobeBins = 4;             // the 4-term Blackman-Harris window's main lobe on a bin tone spans +-3
    constexpr int highestHarmonic = 1000;   // far beyond any that carries power

    constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    constexpr double tones[] = { 5000.0, 10000.0, 15000.0, 18000.0 };

    // Periodic (DFT-even) 4-term Blackman-Harris window: exactly seven bins wide for a tone on a bin.
    std::vector<float> blackmanHarris()
    {
        std::vector<float> w (fftSize);
        for (int i = 0; i < fftSize; ++i)
        {
            const auto x = juce::MathConstants<double>::twoPi * i / fftSize;
            w[(size_t) i] = (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x));
        }
        return w;
    }

    // The bin below half the rate where a component at bin k of the unfolded spectrum lands.
    int foldedBin (long long k)
    {
        const long long period = fftSize;
        k %= period;
        return (int) (k <= period / 2 ? k : period - k);
    }

    struct Result
    {
        double toneHz = 0.0;
        double strongestHz = 0.0;
        int strongestHarmonic = 0;
        double strongestDb = -400.0;
        double audibleTotalDb = -400.0;
        double totalDb = -400.0;
        double inBandHarmonicsDb = -400.0; // genuine harmonics below half the rate, for comparison
    };

    double db (double powerRatio) { return powerRatio > 0.0 ? 10.0 * std::log10 (powerRatio) : -400.0; }

    Result measure (double rate, double nominalToneHz, float drivePercent, float inputDb, float style)
    {
        ProcessorFixture fixture (rate, blockSize);
        fixture.set (QuorvaneAudioProcessor::ID_COLOR_ENABLE, 1.0f);
        fixture.set (QuorvaneAudioProcessor::ID_COLOR_DRIVE, drivePercent);
        fixture.set (QuorvaneAudioProcessor::ID_STYLE, style);

        const auto toneBin = (long long) std::llround (nominalToneHz * fftSize / rate);
        const auto toneHz = (double) toneBin * rate / fftSize;
        const auto amplitude = std::pow (10.0, inputDb / 20.0);

        const auto settle = (int) (settleSeconds * rate);
        const auto total = ((settle + fftSize) / blockSize + 1) * blockSize;
        juce::AudioBuffer<float> signal (2, total);
        for (int i = 0; i < total; ++i)
        {
            // The phase from the bin and the index modulo the FFT length: exact over any length.
            const auto phase = juce::MathConstants<double>::twoPi * (double) ((toneBin * i) % fftSize) / fftSize;
            const auto s = (float) (amplitude * std::sin (phase));
            signal.setSample (0, i, s);
            signal.setSample (1, i, s);
        }

        const auto output = fixture.run (signal, blockSize);

        static const auto window = blackmanHarris();
        std::vector<float> data (2 * fftSize, 0.0f);
        const auto* out = output.getReadPointer (0, total - fftSize);
        for (int i = 0; i < fftSize; ++i)
            data[(size_t) i] = out[i] * window[(size_t) i];

        juce::dsp::FFT fft (fftOrder);
        fft.performRealOnlyForwardTransform (data.data(), true);

        std::vector<double> power (fftSize / 2 + 1);
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            const double re = data[(size_t) (2 * k)], im = data[(size_t) (2 * k + 1)];
            power[(size_t) k] = re * re + im * im;
        }

        auto lobePower = [&] (int centre)
        {
            double sum = 0.0;
            for (int k = std::max (0, centre - lobeBins); k <= std::min (fftSize / 2, centre + lobeBins); ++k)
                sum += power[(size_t) k];
            return sum;
        };

        // Bins that belong to the tone, its genuine harmonics or DC; everything else is aliasing
        // (and the arithmetic's own noise, far below).
        std::vector<bool> genuine (fftSize / 2 + 1, false);
        auto markLobe = [&] (int centre)
        {
            for (int k = std::max (0, centre - lobeBins); k <= std::min (fftSize / 2, centre + lobeBins); ++k)
                genuine[(size_t) k] = true;
        };
        markLobe (0);
        double harmonicsPower = 0.0;
        for (long long n = 1; n * toneBin < fftSize / 2; ++n)
        {
            markLobe ((int) (n * toneBin));
            if (n > 1)
                harmonicsPower += lobePower ((int) (n * toneBin));
        }

        const auto tonePower = lobePower ((int) toneBin);
        Result r;
        r.toneHz = toneHz;
        r.inBandHarmonicsDb = db (harmonicsPower / tonePower);

        // The strongest folded harmonic that lands clear of the genuine ones, up to 20 kHz.
        const auto audibleBins = (int) std::floor (audibleLimitHz * fftSize / rate);
        for (long long n = 2; n <= highestHarmonic; ++n)
        {
            if (n * toneBin < fftSize / 2)
                continue;
            const auto k = foldedBin (n * toneBin);
            if (k > audibleBins || genuine[(size_t) k])
                continue;
            const auto p = lobePower (k);
            if (db (p / tonePower) > r.strongestDb)
            {
                r.strongestDb = db (p / tonePower);
                r.strongestHz = (double) k * rate / fftSize;
                r.strongestHarmonic = (int) n;
            }
        }

        double audible = 0.0, all = 0.0;
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            if (genuine[(size_t) k])
                continue;
            all += power[(size_t) k];
            if (k <= audibleBins)
                audible += power[(size_t) k];
        }
        r.audibleTotalDb = db (audible / tonePower);
        r.totalDb = db (all / tonePower);
        return r;
    }
}

int main (int argc, char** argv)
{
    TempHome home; // the processor's preset manager creates its folders under HOME

    const auto drive = argc > 1 ? (float) std::atof (argv[1]) : 50.0f;
    const auto inputDb = argc > 2 ? (float) std::atof (argv[2]) : -6.0f;
    const auto style = argc > 3 ? (float) std::atof (argv[3]) : 0.0f;

    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        std::printf ("colour on, drive %.1f %%, style %.2f, sine at %.1f dBFS peak on both channels, every other "
                     "parameter at its default;\nFFT of %d samples (Blackman-Harris) of channel 0 after %.1f s; "
                     "levels in dB against the tone\n\n",
                     (double) drive, (double) style, (double) inputDb, fftSize, settleSeconds);
        std::printf ("%9s %10s | %-30s | %14s %14s | %14s\n", "rate Hz", "tone Hz", "strongest alias <= 20k (from)",
                     "alias <= 20k", "alias to Nyq.", "harmonics");

        for (auto rate : rates)
            for (auto tone : tones)
            {
                const auto r = measure (rate, tone, drive, inputDb, style);
                char strongest[64];
                if (r.strongestDb > -399.0)
                    std::snprintf (strongest, sizeof (strongest), "%7.1f dB at %7.0f Hz (%dx)", r.strongestDb,
                                   r.strongestHz, r.strongestHarmonic);
                else
                    std::snprintf (strongest, sizeof (strongest), "none");
                char harmonics[32];
                if (r.inBandHarmonicsDb > -399.0)
                    std::snprintf (harmonics, sizeof (harmonics), "%11.1f dB", r.inBandHarmonicsDb);
                else
                    std::snprintf (harmonics, sizeof (harmonics), "%14s", "none below Nyq.");
                std::printf ("%9.0f %10.1f | %-30s | %11.1f dB %11.1f dB | %s\n", rate, r.toneHz, strongest,
                             r.audibleTotalDb, r.totalDb, harmonics);
            }
    }

    return 0;
}
