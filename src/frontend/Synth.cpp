/*
 * Makes sound clips from formulas: Synthesize picks a generator, which fills a buffer of float
 * samples at kSynthRate, and ToPcm limits and converts them to 16 bits. The single sounds are sums
 * of decaying tones and noise, ended by FadeOut. The music loops are mixed instead, note by note
 * and drum by drum, into a LoopBuffer that wraps at its end. Noise sources are created with fixed
 * seeds inside each call, so no state passes from one clip to the next. WavBytes puts a file
 * header in front of finished samples.
 */
#include "frontend/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sortie::frontend {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// A small fixed-seed noise source: the same clip sounds the same every run.
struct Noise {
    // Must not start at zero: the shifts and XORs would leave it there, and Next would return -1
    // every time.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Negative lengths become 0 first, since converting a negative float to an unsigned type is not
// defined in general.
size_t Samples(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kSynthRate); }
float TimeOf(size_t i) { return static_cast<float>(i) / kSynthRate; }

// Loud enough to hear, never clipping: a soft limit toward 0.9 of full scale.
std::vector<int16_t> ToPcm(const std::vector<float>& in, float gain) {
    std::vector<int16_t> out(in.size());
    // tanh stays within -1 ... 1, so the product is at most about 29490 and fits in 16 bits
    // however many sounds pile up.
    for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<int16_t>(std::tanh(in[i] * gain) * 0.9f * 32767.0f);
    return out;
}

// A short fade at the end keeps the last sample from clicking.
void FadeOut(std::vector<float>& s, float seconds) {
    // A clip shorter than the fade is faded over its whole length.
    const size_t n = std::min(s.size(), Samples(seconds));
    // i counts back from the end, so the very last sample is multiplied by 0.
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

std::vector<float> Click(float seconds) {
    std::vector<float> s(Samples(std::clamp(seconds, 0.02f, 0.3f)));
    Noise noise(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        // The noise fades four times as fast as the tone, so it is heard only as the strike at the
        // start.
        s[i] = 0.8f * std::sin(kTwoPi * 2200 * t) * std::exp(-t / 0.008f) + 0.3f * noise.Next() * std::exp(-t / 0.002f);
    }
    FadeOut(s, 0.003f);
    return s;
}

std::vector<float> TypingTick(float seconds) {
    std::vector<float> s(Samples(std::clamp(seconds, 0.02f, 0.15f)));
    Noise noise(11);
    float previous = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float n = noise.Next();
        // The difference between neighbouring noise samples removes the low part of the noise,
        // which leaves a thin, bright tick.
        s[i] = 0.7f * (n - previous) * std::exp(-t / 0.004f) + 0.25f * std::sin(kTwoPi * 3500 * t) * std::exp(-t / 0.003f);
        previous = n;
    }
    FadeOut(s, 0.003f);
    return s;
}

std::vector<float> Shot(float seconds) {
    std::vector<float> s(Samples(std::clamp(seconds, 0.15f, 1.5f)));
    Noise noise(23);
    float low = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        // The filter closes as the blast dies away: a crack, then a duller tail.
        const float k = 0.05f + 0.55f * std::exp(-t / 0.03f);
        const float n = noise.Next();
        // A one-pole low-pass filter: low moves the fraction k of the way to each new sample. k
        // falls from 0.6 toward 0.05, letting less and less of the high part through.
        low += k * (n - low);
        // The pitch slides from 120 Hz toward 50, so the phase is summed step by step. Multiplying
        // the current pitch by t would give a wrong slide.
        phase += kTwoPi * (50 + 70 * std::exp(-t / 0.03f)) / kSynthRate;
        s[i] = 1.2f * low * std::exp(-t / 0.07f) + 0.8f * std::sin(phase) * std::exp(-t / 0.05f) +
               0.5f * n * std::exp(-t / 0.004f);
    }
    FadeOut(s, 0.02f);
    return s;
}

std::vector<float> Explosion(float seconds) {
    std::vector<float> s(Samples(std::clamp(seconds, 0.5f, 4.0f)));
    Noise noise(31);
    float low = 0, lower = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float k = 0.01f + 0.2f * std::exp(-t / 0.15f);
        low += k * (noise.Next() - low);
        // A second, fixed filter over the first leaves only the deep rumble. Filtering also
        // weakens it, hence its larger weight below and its longer decay.
        lower += 0.02f * (low - lower);
        phase += kTwoPi * (38 + 20 * std::exp(-t / 0.2f)) / kSynthRate;
        // Rises over 5 milliseconds, so the blast does not begin with a jump.
        const float attack = std::min(1.0f, t / 0.005f);
        s[i] = attack * (3.0f * low * std::exp(-t / 0.5f) + 6.0f * lower * std::exp(-t / 0.9f) +
                         0.6f * std::sin(phase) * std::exp(-t / 0.8f));
    }
    FadeOut(s, 0.05f);
    return s;
}

// --- music ---

float MidiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A loop buffer: notes that ring past the end carry on at its start, so
// the loop repeats without a seam.
struct LoopBuffer {
    std::vector<float> s;
    explicit LoopBuffer(size_t n) : s(n) {}
    // In a buffer of 100 samples, position 103 lands on 3. The buffer must not be empty, or the
    // remainder divides by zero.
    void Add(size_t at, float v) { s[at % s.size()] += v; }
};

enum class Wave { Sine, Soft, Buzz };

// Soft adds weak odd harmonics and Buzz the first four at roughly 1/n. Their peaks can pass 1,
// which ToPcm's limit absorbs.
float Oscillator(Wave w, float phase) {
    switch (w) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Soft: return std::sin(phase) + 0.3f * std::sin(3 * phase) + 0.1f * std::sin(5 * phase);
        case Wave::Buzz:
            return std::sin(phase) + 0.5f * std::sin(2 * phase) + 0.33f * std::sin(3 * phase) + 0.25f * std::sin(4 * phase);
    }
    return 0;
}

// A note with a linear attack and an exponential decay after `hold` seconds.
void Note(LoopBuffer& b, float start, float hold, float decay, int midi, float amp, Wave wave, float attack = 0.005f) {
    const size_t first = Samples(start);
    // Five decay times after the hold the envelope is down to about 0.007, low enough to stop
    // there.
    const size_t length = Samples(hold + 5 * decay);
    const float w = kTwoPi * MidiToHz(midi) / kSynthRate;
    for (size_t i = 0; i < length; ++i) {
        const float t = TimeOf(i);
        // attack must be above zero, as the first sample would otherwise be 0 / 0.
        float env = std::min(1.0f, t / attack);
        if (t > hold) env *= std::exp(-(t - hold) / decay);
        b.Add(first + i, amp * env * Oscillator(wave, w * static_cast<float>(i)));
    }
}

void Kick(LoopBuffer& b, float start) {
    float phase = 0;
    for (size_t i = 0; i < Samples(0.25f); ++i) {
        const float t = TimeOf(i);
        // The pitch drops from 125 Hz toward 45, summed into a phase as in Shot.
        phase += kTwoPi * (45 + 80 * std::exp(-t / 0.03f)) / kSynthRate;
        b.Add(Samples(start) + i, 0.9f * std::sin(phase) * std::exp(-t / 0.07f));
    }
}

// The noise source is the caller's, so each hit carries on its sequence and sounds a little
// different. HiHat and Snare share it in DrivingLoop, where changing the order of calls changes
// the sound.
void HiHat(LoopBuffer& b, float start, Noise& noise, float amp) {
    float previous = 0;
    for (size_t i = 0; i < Samples(0.05f); ++i) {
        const float n = noise.Next();
        b.Add(Samples(start) + i, amp * (n - previous) * std::exp(-TimeOf(i) / 0.012f));
        previous = n;
    }
}

void Snare(LoopBuffer& b, float start, Noise& noise) {
    for (size_t i = 0; i < Samples(0.2f); ++i) {
        const float t = TimeOf(i);
        b.Add(Samples(start) + i,
              0.35f * noise.Next() * std::exp(-t / 0.05f) + 0.3f * std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.04f));
    }
}

// Menus: slow pads over A minor, F, C, G with a gentle arpeggio.
std::vector<float> CalmLoop() {
    const float beat = 60.0f / 84.0f;
    // MIDI note numbers, lowest tone first: 57 is the A at 220 Hz. Each chord lasts 8 beats, so
    // the loop is 32 beats or about 22.9 seconds.
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    LoopBuffer b(Samples(8 * 4 * beat));
    for (int c = 0; c < 4; ++c) {
        const float at = static_cast<float>(c) * 8 * beat;
        // The pad takes 0.6 seconds to rise and is released 0.6 before the chord ends, so its tail
        // overlaps the next chord's rise. The last chord's tail does the same over the start of
        // the loop.
        for (int v = 0; v < 3; ++v) Note(b, at, 8 * beat - 0.6f, 0.5f, chords[c][v], 0.12f, Wave::Soft, 0.6f);
        Note(b, at, 3 * beat, 0.5f, chords[c][0] - 12, 0.25f, Wave::Sine, 0.02f);
        Note(b, at + 4 * beat, 3 * beat, 0.5f, chords[c][0] - 12, 0.2f, Wave::Sine, 0.02f);
        for (int step = 0; step < 16; ++step) {
            // Walks up the chord an octave above the pad; steps 5 and 11 jump one octave more,
            // always on the third tone (64 + 24 = 88 in the first chord).
            const int tone = chords[c][step % 3] + 12 + (step % 6 == 5 ? 12 : 0);
            Note(b, at + static_cast<float>(step) * beat / 2, 0.02f, 0.25f, tone, 0.08f, Wave::Sine);
        }
    }
    return b.s;
}

// Missions: a pulsing bass over E minor, C, G, D with drums.
std::vector<float> DrivingLoop() {
    const float beat = 0.5f;  // 120 beats a minute
    const int roots[4] = {40, 36, 43, 38};
    // Three semitones above the root for the minor chord and four for the others. The stabs add
    // the fifth themselves: root + 31 is two octaves and seven semitones.
    const int thirds[4] = {43, 40, 47, 42};
    LoopBuffer b(Samples(8 * 4 * beat));
    Noise noise(47);
    for (int bar = 0; bar < 8; ++bar) {
        // Two bars to a chord, so four chords fill the eight bars, 16 seconds in all.
        const int chord = bar / 2;
        const float at = static_cast<float>(bar) * 4 * beat;
        for (int e = 0; e < 8; ++e)
            Note(b, at + static_cast<float>(e) * beat / 2, 0.12f, 0.05f, roots[chord] + (e == 6 ? 12 : 0), 0.22f,
                 Wave::Buzz);
        // Kick on each beat, hi-hat halfway to the next, snare on the second and fourth.
        for (int q = 0; q < 4; ++q) {
            Kick(b, at + static_cast<float>(q) * beat);
            HiHat(b, at + (static_cast<float>(q) + 0.5f) * beat, noise, 0.25f);
            if (q % 2 == 1) Snare(b, at + static_cast<float>(q) * beat, noise);
        }
        // Stabs on the off-beats of every other bar keep it moving.
        if (bar % 2 == 1)
            for (int s : {1, 3})
                for (int n : {roots[chord] + 24, thirds[chord] + 24, roots[chord] + 31})
                    Note(b, at + (static_cast<float>(s) + 0.5f) * beat, 0.1f, 0.1f, n, 0.06f, Wave::Soft);
    }
    return b.s;
}

}  // namespace

// A length of zero or less picks the sound's default, and the generators clamp what they get: an
// explosion of 10 seconds lasts 4. Music ignores the length, which its tempo fixes. None gives a
// click too.
std::vector<int16_t> Synthesize(SynthKind kind, float seconds, MusicLoop loop) {
    switch (kind) {
        case SynthKind::Music: return ToPcm(loop == MusicLoop::Calm ? CalmLoop() : DrivingLoop(), 1.6f);
        case SynthKind::Shot: return ToPcm(Shot(seconds > 0 ? seconds : 0.4f), 1.2f);
        case SynthKind::Explosion: return ToPcm(Explosion(seconds > 0 ? seconds : 1.8f), 1.2f);
        case SynthKind::Typing: return ToPcm(TypingTick(seconds > 0 ? seconds : 0.05f), 1.0f);
        case SynthKind::Click:
        case SynthKind::None: break;
    }
    return ToPcm(Click(seconds > 0 ? seconds : 0.08f), 1.0f);
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // Sized once and written by index: growing it byte by byte made GCC 12
    // warn of an overflow in the inlined vector growth that cannot happen.
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    // The three writers below share this position, so the order of the calls is the layout of the
    // file.
    size_t at = 0;
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(s[i]);
    };
    // Shifting puts the lowest byte first, as WAV requires, whatever the machine's own byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    text("RIFF");
    // Counts what follows this field: the 44-byte header less its first 8, plus the data. 100
    // samples give 200 bytes of data, 236 here and a file of 244.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // one channel
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, at two bytes a sample; the next two fields are the bytes per sample frame
    // and the bits per sample.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is stored as FE
    // FF.
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace sortie::frontend
