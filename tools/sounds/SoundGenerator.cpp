// Synthesises the game's sounds as WAV files at build time, so no recorded audio sits in the repository.
// Usage: tolvaran_soundgen OUTPUT_DIR NAME...   (each NAME becomes OUTPUT_DIR/NAME.wav)
// Every sound is made from a fixed seed: the same build gives the same bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Samples per second for every sound; durations, filter coefficients and the WAV header all derive
// from it, so changing it here keeps them consistent.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A small deterministic generator (64-bit LCG), seeded from the sound's name.
class Noise {
public:
    // Folds each byte of the name into the state, so footstep_0 and footstep_1 share a recipe yet
    // get different noise.
    explicit Noise(const std::string& seed) {
        for (unsigned char c : seed) state_ = (state_ ^ c) * 1099511628211ull;
    }
    // Uniform in [-1, 1].
    double Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits divided by 2^52 give [0, 2), and subtracting 1 centres that on zero.
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }
    // Maps Next() to 0..n-1; the modulo guards against a product that rounds up to n. n must be
    // positive.
    int Pick(int n) { return static_cast<int>((Next() * 0.5 + 0.5) * n) % n; }

private:
    uint64_t state_ = 1469598103934665603ull;
};

// The sample count is truncated: 0.35 s gives 7717 samples, not 7717.5.
Samples Silence(double seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

double Time(size_t i) {
    return static_cast<double>(i) / kRate;
}

// One-pole low-pass, in place.
void LowPass(Samples& s, double cutoffHz) {
    // The share of the gap to the input closed per sample: 400 Hz gives about 0.11. A lower cutoff
    // follows more slowly and so also makes noise quieter.
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate);
    double y = 0;
    for (double& v : s) {
        y += a * (v - y);
        v = y;
    }
}

// Linear fades that reach exactly zero at the first and last sample. A length of zero skips its
// loop, so nothing is divided by zero, and a fade longer than the sound stops at its end.
void FadeEdges(Samples& s, double inSeconds, double outSeconds) {
    const size_t in = static_cast<size_t>(inSeconds * kRate), out = static_cast<size_t>(outSeconds * kRate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<double>(i) / in;
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / out;
}

// Makes a loop seamless by blending its tail into its head.
void CrossfadeLoop(Samples& s, double seconds) {
    // Capped at half the length so that head and tail never overlap.
    const size_t n = std::min(static_cast<size_t>(seconds * kRate), s.size() / 2);
    Samples out(s.begin(), s.end() - static_cast<long>(n));
    for (size_t i = 0; i < n; ++i) {
        const double w = static_cast<double>(i) / n;
        // At i = 0 this is purely s[size - n], the sample that followed the last one kept in out,
        // so the wrap is continuous. The weight then moves to the original head. The loop gets
        // shorter by n: 2.0 s with a 0.1 s blend becomes 1.9 s.
        out[i] = s[i] * w + s[s.size() - n + i] * (1.0 - w);
    }
    s.swap(out);
}

// Scales up or down so that the loudest sample sits at peak. Recipes can therefore add layers
// without watching their absolute level. Pure silence is left as it is.
void Normalize(Samples& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (double& v : s) v *= peak / m;
}

// Adds a layer starting at `at` seconds, which must not be negative. The target grows when the
// layer runs past its end, so a caller's sound can come out longer than it was created.
void Mix(Samples& into, const Samples& add, double at, double gain = 1.0) {
    const size_t start = static_cast<size_t>(at * kRate);
    if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0);
    for (size_t i = 0; i < add.size(); ++i) into[start + i] += add[i] * gain;
}

// ---- effects ----

// A decaying noise burst over a low thump: the body of every gunshot.
Samples Shot(const std::string& seed, double seconds, double thumpHz, double brightness, double decay) {
    Noise n(seed);
    Samples s = Silence(seconds);
    Samples crack(s.size());
    for (size_t i = 0; i < s.size(); ++i) crack[i] = n.Next();
    // Brightness is the cutoff in Hz. The noise is filtered before the envelope is applied, so the
    // attack stays instant.
    LowPass(crack, brightness);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        const double env = std::exp(-t * decay);
        // The phase term makes the pitch glide from thumpHz down to zero at the end of the sound.
        // Decaying at 0.6 of the crack's rate, the thump outlasts it.
        const double thump =
            std::sin(2 * kPi * thumpHz * t * (1.0 - 0.5 * t / seconds)) * std::exp(-t * decay * 0.6);
        s[i] = crack[i] * env + 0.8 * thump;
    }
    return s;
}

Samples Click(const std::string& seed, double seconds, double hz) {
    Noise n(seed);
    Samples s = Silence(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // After 0.06 s the envelope is still near 3 percent, so ui_click relies on the closing
        // fade in main to end without a tick.
        s[i] = (std::sin(2 * kPi * hz * t) * 0.7 + n.Next() * 0.3) * std::exp(-t * 60);
    }
    return s;
}

Samples Reload(const std::string& seed) {
    // Two clicks, the second lower, longer and louder. It ends at 0.42 s, inside the 0.55 s
    // buffer, and the seed suffixes give each click its own noise.
    Samples s = Silence(0.55);
    Mix(s, Click(seed + "a", 0.08, 1800), 0.02);
    Mix(s, Click(seed + "b", 0.12, 900), 0.30, 1.2);
    return s;
}

Samples Explosion(const std::string& seed) {
    Noise n(seed);
    Samples s = Silence(2.2);
    for (double& v : s) v = n.Next();
    // Two passes in a row roll the highs off more steeply than one pass could.
    LowPass(s, 500);
    LowPass(s, 900);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // The pitch is the derivative of the phase, 48 - 40t Hz, so it falls to zero at 1.2 s and
        // then climbs again, when the envelope is already down to about 7 percent.
        const double boom = std::sin(2 * kPi * (48 - 20 * t) * t);
        // The last factor is a 5 ms attack that avoids a click at the start.
        s[i] = (s[i] * 2.5 + 0.7 * boom) * std::exp(-t * 2.2) * std::min(1.0, t * 200);
    }
    return s;
}

Samples Footstep(const std::string& seed) {
    Noise n(seed);
    Samples s = Silence(0.16);
    for (double& v : s) v = n.Next();
    // Draws a cutoff between 700 and 1300 Hz from the same generator, so each seed also gets its
    // own timbre.
    LowPass(s, 700 + 300 * (n.Next() + 1));
    for (size_t i = 0; i < s.size(); ++i) s[i] *= std::exp(-Time(i) * 35) * std::min(1.0, Time(i) * 800);
    return s;
}

// Plays the pitches one after another in equal slots: three pitches over 0.3 s get 0.1 s each. The
// list must not be empty, because size() - 1 would wrap around.
Samples Tone(double seconds, std::vector<double> hz, double decay) {
    Samples s = Silence(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        const size_t step = std::min(hz.size() - 1, static_cast<size_t>(t / seconds * hz.size()));
        s[i] = std::sin(2 * kPi * hz[step] * t) * std::exp(-t * decay) * std::min(1.0, t * 400);
    }
    return s;
}

Samples Crash(const std::string& seed) {
    Noise n(seed);
    Samples s = Silence(0.9);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // The three partials are not multiples of one another within the range of a musical tone,
        // which makes the ring sound like struck metal.
        const double metal = std::sin(2 * kPi * 310 * t) + 0.6 * std::sin(2 * kPi * 733 * t) +
                             0.4 * std::sin(2 * kPi * 1290 * t);
        s[i] = (n.Next() * 0.9 + metal * 0.5) * std::exp(-t * 6);
    }
    return s;
}

Samples Snack(const std::string& seed) {
    // A machine's whirr, then the packet dropping into the tray.
    Samples s = Silence(0.9);
    // The whirr lasts 63 whole cycles of 140 Hz, so it stops at a zero crossing. Its level
    // switches between 0.3 and 0.18 nine times a second.
    for (size_t i = 0; i < static_cast<size_t>(0.45 * kRate); ++i) {
        const double t = Time(i);
        s[i] = 0.3 * std::sin(2 * kPi * 140 * t) * (std::sin(2 * kPi * 9 * t) > 0 ? 1.0 : 0.6);
    }
    // The drop runs from 0.5 to 0.8 s, within the 0.9 s buffer.
    Mix(s, Shot(seed, 0.3, 90, 1200, 25), 0.5, 0.8);
    return s;
}

// Loops of a whole number of cycles of every partial, so they repeat without a seam.
Samples CarEngine() {
    // In 2 s the 27.5, 55, 110 and 165 Hz parts complete 55, 110, 220 and 330 cycles. With no
    // crossfade here, any new frequency must be a multiple of 0.5 Hz for this length.
    Samples s = Silence(2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        const double firing = 0.5 + 0.5 * std::sin(2 * kPi * 27.5 * t);
        s[i] = (std::sin(2 * kPi * 55 * t) + 0.5 * std::sin(2 * kPi * 110 * t) +
                0.25 * std::sin(2 * kPi * 165 * t)) *
               (0.6 + 0.4 * firing);
    }
    return s;
}

Samples Helicopter(const std::string& seed) {
    Noise n(seed);
    Samples s = Silence(2.0);
    Samples wash(s.size());
    for (double& v : wash) v = n.Next();
    LowPass(wash, 400);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // Raising the 0..1 wave to the sixth power narrows it to 12 short pulses a second; halfway
        // down the wave only 0.016 is left.
        const double blade = std::pow(0.5 + 0.5 * std::cos(2 * kPi * 12 * t), 6);
        s[i] = wash[i] * (0.3 + 2.5 * blade) + 0.08 * std::sin(2 * kPi * 440 * t);
    }
    // Filtered noise has no period, so unlike the car engine this loop needs its ends blended.
    CrossfadeLoop(s, 0.1);
    return s;
}

Samples Roar(const std::string& seed, double cutoff, double crackle) {
    Noise n(seed);
    Samples s = Silence(2.1);
    for (double& v : s) v = n.Next();
    LowPass(s, cutoff);
    // Pops are added after the filter so they stay sharp. Next() spans a width of 2, so a crackle
    // of 0.002 hits one sample in 1000, about 22 pops a second.
    for (double& v : s)
        if (crackle > 0 && n.Next() > 1.0 - crackle) v += n.Next() * 3;
    CrossfadeLoop(s, 0.1);
    return s;
}

// ---- music ----

double NoteHz(int semitonesFromA4) {
    // Twelve semitones double the frequency: -9 gives about 261.6 Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

struct Song {
    double bpm;
    int root;                        // semitones from A4
    std::array<int, 4> progression;  // chord roots in semitones above the key
    // Chooses the lead's scale and which chords get a minor third.
    bool minor;
    // Nominal length; notes still ringing at the end can extend it.
    double seconds;
};

// Bass, chords, a pentatonic lead and a drum kit over a four-chord loop.
Samples Music(const std::string& seed, const Song& song) {
    // One generator serves melody and drums, so the order of draws matters: the melody comes
    // first, and changing a drum leaves the tune alone.
    Noise n(seed);
    Samples s = Silence(song.seconds);
    const double beat = 60.0 / song.bpm;
    // Only whole beats are played: 32 s at 96 bpm is 51.2 beats, so 51.
    const int beats = static_cast<int>(song.seconds / beat);
    const std::array<int, 5> pentatonic =
        song.minor ? std::array<int, 5>{0, 3, 5, 7, 10} : std::array<int, 5>{0, 2, 4, 7, 9};
    // Shape blends from a pure sine at 0 to a half-level square at 1. The last factor fades the
    // final 20 ms so that a note cut off by its length does not click.
    auto note = [&](double hz, double start, double length, double gain, double shape) {
        Samples v = Silence(length);
        for (size_t i = 0; i < v.size(); ++i) {
            const double t = Time(i);
            const double phase = std::fmod(hz * t, 1.0);
            const double sine = std::sin(2 * kPi * phase);
            const double square = phase < 0.5 ? 1.0 : -1.0;
            v[i] = (sine * (1 - shape) + square * shape * 0.5) * std::exp(-t * 3) * std::min(1.0, t * 200) *
                   std::min(1.0, (length - t) * 50);
        }
        Mix(s, v, start, gain);
    };
    // Noise sets the balance between tone (0) and hiss (1). The t * (1 - t) phase bends the pitch
    // down: a 60 Hz hit reaches 30 Hz after 0.25 s.
    auto drum = [&](double start, double length, double tone, double noise, double decay, double gain) {
        Samples v = Silence(length);
        for (size_t i = 0; i < v.size(); ++i) {
            const double t = Time(i);
            v[i] = (std::sin(2 * kPi * tone * t * (1 - t)) * (1 - noise) + n.Next() * noise) *
                   std::exp(-t * decay);
        }
        Mix(s, v, start, gain);
    };
    // Sixteen half-beat steps, so the tune repeats every two bars while the chords take four.
    std::vector<int> melody(16);
    for (int& m : melody) m = n.Pick(7) - 1;  // -1 is a rest
    for (int b = 0; b < beats; ++b) {
        const double at = b * beat;
        const int bar = b / 4;
        const int chord = song.progression[bar % 4];
        // In a minor key the chords on 0, 5 and 7 are minor and the others major; in a major key
        // every chord is major.
        const int third = song.minor && (chord == 0 || chord == 5 || chord == 7) ? 3 : 4;
        // The bass plays the chord root two octaves down on every beat.
        note(NoteHz(song.root + chord - 24), at, beat * 0.9, 0.5, 0.6);
        if (b % 4 == 0)
            for (int interval : {0, third, 7})
                note(NoteHz(song.root + chord + interval - 12), at, beat * 3.8, 0.12, 0.2);
        for (int half = 0; half < 2; ++half) {
            const int m = melody[(b * 2 + half) % melody.size()];
            // The lead rests for the first two bars of every eight. Picks run to 5, which wraps to
            // the scale's first note an octave higher.
            if (m >= 0 && bar % 8 >= 2)
                note(NoteHz(song.root + pentatonic[m % 5] + (m / 5) * 12), at + half * beat / 2, beat / 2,
                     0.18, 0.35);
            // A tone of 0 and full noise make this a short hi-hat tick on every half beat.
            drum(at + half * beat / 2, 0.05, 0, 1.0, 80, 0.08);
        }
        if (b % 2 == 0)
            drum(at, 0.25, 60, 0.1, 18, 0.6);
        else
            drum(at, 0.2, 180, 0.7, 22, 0.35);
    }
    // Must follow all mixing, because the last chord may have lengthened the buffer: in a 32 s
    // song at 96 bpm it starts at 30 s and lasts 2.375 s.
    FadeEdges(s, 0.05, 1.5);
    return s;
}

// ---- the catalogue ----

using Recipe = std::function<Samples(const std::string&)>;

// Built once, on first use. The key is both the file name and the seed passed to the recipe, so
// renaming a sound that uses noise changes how it sounds.
const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> recipes = {
        {"engine_car", [](const std::string&) { return CarEngine(); }},
        {"engine_helicopter", Helicopter},
        {"engine_jetpack", [](const std::string& s) { return Roar(s, 1500, 0); }},
        {"fire_loop", [](const std::string& s) { return Roar(s, 600, 0.002); }},
        {"shot_pistol", [](const std::string& s) { return Shot(s, 0.35, 120, 3500, 18); }},
        {"shot_rifle", [](const std::string& s) { return Shot(s, 0.3, 150, 5000, 22); }},
        {"shot_shotgun", [](const std::string& s) { return Shot(s, 0.6, 80, 2500, 9); }},
        {"shot_enemy", [](const std::string& s) { return Shot(s, 0.3, 140, 4200, 20); }},
        {"reload", Reload},
        {"explosion", Explosion},
        {"car_crash", Crash},
        {"footstep_0", Footstep},
        {"footstep_1", Footstep},
        {"footstep_2", Footstep},
        {"footstep_3", Footstep},
        {"ui_click", [](const std::string& s) { return Click(s, 0.06, 2400); }},
        {"ui_confirm",
         [](const std::string&) {
             return Tone(0.22, {660, 990}, 12);
         }},
        {"ui_back",
         [](const std::string&) {
             return Tone(0.18, {660, 440}, 14);
         }},
        {"pickup",
         [](const std::string&) {
             return Tone(0.3, {880, 1175, 1568}, 9);
         }},
        {"snack", Snack},
        {"music_menu_0",
         [](const std::string& s) {
             // The values fill Song in order: bpm, root, progression, minor, seconds.
             return Music(s, {96, -9, {0, 7, 9, 5}, false, 32});
         }},
        {"music_menu_1",
         [](const std::string& s) {
             return Music(s, {84, -5, {0, 5, 7, 5}, true, 34});
         }},
        {"music_radio_0",
         [](const std::string& s) {
             return Music(s, {124, -7, {0, 9, 5, 7}, false, 30});
         }},
        {"music_radio_1",
         [](const std::string& s) {
             return Music(s, {110, -4, {0, 8, 3, 10}, true, 31});
         }},
        {"music_radio_2",
         [](const std::string& s) {
             return Music(s, {132, -2, {0, 5, 9, 7}, false, 29});
         }},
    };
    return recipes;
}

// Builds the whole file in memory: a 44-byte header, then 16-bit mono samples. Returns false when
// the file cannot be opened or renamed.
bool WriteWav(const std::filesystem::path& path, const Samples& samples) {
    std::vector<uint8_t> out;
    // WAV numbers are little-endian; shifting bytes out gives that order on any host.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after this field: 36 more header bytes plus the samples.
    put32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Size of the format block that follows.
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must change
    // together if the sample format does.
    put32(kRate * 2);
    put16(2);
    put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    // Clamping comes first so that a loud sample cannot wrap to the opposite sign. The cast
    // through int16_t keeps the two's complement bits: -1.0 becomes -32767, written as 01 80.
    for (double v : samples)
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    // Write beside the target and rename, so an interrupted build never leaves half a file.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream f(temp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 if any sound failed, 0 if all were written.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR NAME...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code overload does not throw; if the folder cannot be made, the writes below fail
    // and are counted.
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto it = Recipes().find(name);
        if (it == Recipes().end()) {
            std::fprintf(stderr, "no recipe for sound '%s'\n", name.c_str());
            // A failure does not stop the run, so one build reports every bad name.
            ++failures;
            continue;
        }
        Samples s = it->second(name);
        // One-shot effects end on silence; loops and music already meet their own start.
        const bool looped =
            name.rfind("engine_", 0) == 0 || name == "fire_loop" || name.rfind("music_", 0) == 0;
        if (!looped) FadeEdges(s, 0, 0.01);
        // Comes after the fade, so the peak is measured on the final shape. At 0.9 the loudest
        // sample is about 29490 of 32767.
        Normalize(s, 0.9);
        if (!WriteWav(dir / (name + ".wav"), s)) {
            std::fprintf(stderr, "could not write %s\n", (dir / (name + ".wav")).string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
