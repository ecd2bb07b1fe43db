/*
 * Turns the game's voice requests into SDL_mixer playback and keeps voices, mixer channels and
 * prepared chunks in step. Playing a voice finds or prepares a chunk, takes a channel from the
 * music or effect range, records the voice as that channel's owner and sets its gain and panning.
 * Update then runs over the game's list of live voices, adjusts those still sounding and stops the
 * ones no longer listed. The mixer gives this code no notice when a sound ends, so the owner table
 * and Mix_Playing are consulted before a voice's channel is touched.
 */
#include "frontend/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "frontend/Synth.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace sortie::frontend {

// A failure undoes what was already opened, so a null result leaves no audio subsystem reference
// behind. The owner table is sized by the count the mixer granted, not by the count asked for.
std::unique_ptr<AudioOutput> AudioOutput::Open(std::string contentRoot, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("cannot open the sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    out->contentRoot_ = std::move(contentRoot);
    const int channels = Mix_AllocateChannels(kMusicChannels + kFirstEffectChannels);
    // Channels chosen by the mixer itself never land on the music's.
    Mix_ReserveChannels(kMusicChannels);
    out->channelOwner_.assign(static_cast<size_t>(channels), 0);
    return out;
}

// The order matters: channels fall silent before their chunks are freed, and the chunks go back
// while the mixer is still open.
AudioOutput::~AudioOutput() {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A clip counts as music by its synth kind, or as a looping, flat sound of at least 10 seconds
// that is not a one-shot. A 3-second looping hum therefore competes with the effects.
bool AudioOutput::IsMusic(const AudioVoice& v) {
    if (!v.clip) return false;
    return v.clip->synth == SynthKind::Music || (v.loop && !v.oneShot && v.spatialBlend <= 0 && v.clip->length >= 10);
}

// ------------------------------------------------------------------ sounds

namespace {
std::string Lower(std::string s) {
    // Taking unsigned char matters: std::tolower is undefined for the negative values a plain char
    // may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
// Seconds of sound in a chunk in the device's format.
float ChunkSeconds(const Mix_Chunk& chunk) {
    // Byte length divided by bytes per second. At 44100 Hz, stereo, 16 bits, one second is 44100 *
    // 2 * 2 = 176400 bytes, so a chunk of 88200 bytes lasts 0.5 s. Returns 0 when the device's
    // format cannot be asked.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate <= 0 || channels <= 0) return 0;
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    return static_cast<float>(chunk.alen) / static_cast<float>(rate * channels * std::max(1, bytes));
}
}  // namespace

Mix_Chunk* AudioOutput::ChunkFor(AudioClip& clip) {
    if (!clip.file.empty())
        if (Mix_Chunk* c = LoadFile(clip)) return c;
    return MakeUp(clip);
}

Mix_Chunk* AudioOutput::LoadFile(AudioClip& clip) {
    // The "file:" prefix keeps these keys apart from the "synth:" ones in the shared chunk map.
    const std::string key = "file:" + clip.file;
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    // A file that failed once is not tried again, which spares the disk and keeps the warning to
    // one per file.
    if (reported_.count(key)) return nullptr;
    const std::string path = contentRoot_ + "/" + clip.file;
    // Sound files come from the content folder only, as regular files of a
    // size a clip could have.
    constexpr size_t kMaxSoundBytes = 64u << 20;
    std::string bytes, why;
    Mix_Chunk* chunk = nullptr;
    if (!ContentLibrary::IsSafeName(clip.file))
        why = "not a name inside the content folder";
    else if (ReadSmallFile(path, kMaxSoundBytes, bytes, why) &&
             !(chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)))
        why = Mix_GetError();
    if (!chunk) {
        reported_[key] = true;
        LogWarning("Sound file \"" + Printable(path, 300) + "\" cannot be played (" + why + "); a made-up sound plays instead");
        return nullptr;
    }
    // A clip that leaves its length to the file learns it here, so the game
    // knows when the sound is over.
    if (clip.length <= 0) clip.length = ChunkSeconds(*chunk);
    chunks_[key] = chunk;
    return chunk;
}

Mix_Chunk* AudioOutput::MakeUp(const AudioClip& clip) {
    // The menus get the calm loop, everything else the driving one.
    const MusicLoop loop = Lower(clip.path()).find("menu") != std::string::npos ? MusicLoop::Calm : MusicLoop::Driving;
    // The key holds what tells made-up sounds apart. Music differs only by loop, so clips of
    // different lengths share one chunk; other kinds add the length in hundredths of a second, so
    // 0.25 s ends in ":25".
    std::string key = "synth:" + std::to_string(static_cast<int>(clip.synth));
    if (clip.synth == SynthKind::Music) key += loop == MusicLoop::Calm ? ":calm" : ":driving";
    else key += ":" + std::to_string(static_cast<int>(std::lround(clip.length * 100)));
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    const std::vector<uint8_t> wav = WavBytes(Synthesize(clip.synth, clip.length, loop));
    // The loader copies the samples into the chunk, so the local buffer may go when this returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        LogWarning(std::string("Could not prepare a made-up sound: ") + Mix_GetError());
        return nullptr;
    }
    chunks_[key] = chunk;
    return chunk;
}

// ------------------------------------------------------------------ channels

int AudioOutput::FreeChannel(bool music) {
    // Music searches channels 0 and 1, effects those from 2 up. A paused channel still counts as
    // playing, so a held voice keeps its place.
    const int first = music ? 0 : kMusicChannels;
    const int end = music ? kMusicChannels : static_cast<int>(channelOwner_.size());
    for (int ch = first; ch < end; ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (!music && end < kMostChannels) {
        // Grows by 8 up to the limit: 26, 34, 42, 50, 58, 64. The owner table must grow along,
        // since it is indexed by channel; the first new channel has the old count as its index.
        const int grown = Mix_AllocateChannels(std::min(kMostChannels, end + 8));
        channelOwner_.resize(static_cast<size_t>(grown), 0);
        if (grown > end) return end;
    }
    // Every channel of the kind is busy: the oldest sound of that kind gives way.
    int oldest = -1;
    uint64_t oldestStart = ~uint64_t{0};
    for (const auto& [id, v] : voices_)
        if (v.channel >= first && v.channel < end && v.startedAt < oldestStart) {
            oldest = v.channel;
            oldestStart = v.startedAt;
        }
    if (oldest < 0) oldest = first;
    Mix_HaltChannel(oldest);
    // The displaced voice is dropped at once, so later updates for its id find nothing.
    if (uint64_t owner = channelOwner_[static_cast<size_t>(oldest)]) Forget(owner);
    return oldest;
}

bool AudioOutput::StillOurs(const Voice& v) const {
    // The owner check covers reuse: if voice 5 ran out on channel 3 and voice 9 started there, the
    // channel is playing but belongs to 9, and stopping 5 must not cut 9 off.
    return v.channel >= 0 && channelOwner_[static_cast<size_t>(v.channel)] == v.request.id && Mix_Playing(v.channel);
}

void AudioOutput::Forget(uint64_t id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    const int ch = it->second.channel;
    // Clears the entry only if it still names this voice; a newer owner stays.
    if (ch >= 0 && channelOwner_[static_cast<size_t>(ch)] == id) channelOwner_[static_cast<size_t>(ch)] = 0;
    voices_.erase(it);
}

// ------------------------------------------------------------------ voices

void AudioOutput::Play(const AudioVoice& request) {
    if (!request.clip) return;
    // Comes before the music test because loading a file can fill in the clip's length, which that
    // test reads.
    Mix_Chunk* chunk = ChunkFor(*request.clip);
    if (!chunk) return;
    const bool music = IsMusic(request);
    const int channel = FreeChannel(music);
    // A made-up music loop is shorter than the piece the clip stands for: it
    // repeats until the clip's length has passed.
    const float seconds = ChunkSeconds(*chunk);
    // Loops of 0 play the chunk once, -1 repeats it, and ticks of -1 set no time limit. A 60 s
    // music clip on an 8 s chunk gets -1 loops and 60000 ms.
    int loops = 0, ticks = -1;
    if (request.loop) loops = -1;
    else if (music && seconds > 0 && request.clip->length > seconds) {
        loops = -1;
        ticks = static_cast<int>(request.clip->length * 1000);
    }
    if (Mix_PlayChannelTimed(channel, chunk, loops, ticks) < 0) {
        LogWarning(std::string("A sound could not start: ") + Mix_GetError());
        return;
    }
    Voice v;
    v.request = request;
    v.channel = channel;
    v.startedAt = ++starts_;
    channelOwner_[static_cast<size_t>(channel)] = request.id;
    voices_[request.id] = v;
    // Channel volume outlasts the sound that set it, so it is set now rather than at the next
    // Update, using the last known listener. The stored voice is passed, not the local copy, so
    // its panning and pause state are remembered.
    Apply(voices_[request.id], listener_, {request.id, request.position, request.volume, request.pitch, false});
}

void AudioOutput::Stop(uint64_t id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (StillOurs(it->second)) Mix_HaltChannel(it->second.channel);
    Forget(id);
}

void AudioOutput::Update(const AudioListenerState& listener, const std::vector<AudioVoiceUpdate>& updates) {
    listener_ = listener;
    std::set<uint64_t> live;
    for (const AudioVoiceUpdate& u : updates) {
        live.insert(u.id);
        auto it = voices_.find(u.id);
        if (it == voices_.end()) continue;
        if (StillOurs(it->second)) Apply(it->second, listener, u);
        else Forget(u.id);  // the sound ran out before the game's clock said so
    }
    // The game's clock says these are over (or they were never heard of again).
    std::vector<uint64_t> ended;
    // Ids are gathered first because Stop erases from the map being walked.
    for (const auto& [id, v] : voices_)
        if (!live.count(id)) ended.push_back(id);
    for (uint64_t id : ended) Stop(id);
}

void AudioOutput::Apply(Voice& v, const AudioListenerState& listener, const AudioVoiceUpdate& u) {
    const AudioVoice& r = v.request;
    float gain = u.volume * listener.masterVolume;
    float pan = 0;
    if (r.spatialBlend > 0) {
        const float nearest = std::max(r.minDistance, 1e-3f);
        const float d = math::Distance(u.position, listener.position);
        // Gain falls as nearest / distance, clamped at both ends. With distances 2 to 50, a source
        // 8 away gets 2 / 8 = 0.25, and past 50 it stays at 0.04 instead of going silent. A blend
        // of 0.5 softens 0.25 to 0.625. The floor on the nearest distance prevents division by
        // zero.
        const float fade = nearest / math::Clamp(d, nearest, std::max(nearest, r.maxDistance));
        gain *= 1.0f + (fade - 1.0f) * math::Clamp01(r.spatialBlend);
        const Vec3 right = listener.rotation * Vec3(1, 0, 0);
        // At the listener's own position there is no direction to normalize, so the pan stays
        // centred.
        if (d > 1e-3f) pan = glm::dot((u.position - listener.position) / d, right) * math::Clamp01(r.spatialBlend);
    }
    Mix_Volume(v.channel, static_cast<int>(std::lround(math::Clamp01(gain) * MIX_MAX_VOLUME)));
    // Equal power across the stereo field: the middle is full on both sides.
    const float angle = (pan + 1) * math::kPi / 4;
    // Scaling by the square root of 2 and clamping keeps the nearer side full while the other
    // drops. A pan of 0 gives 255 and 255, 0.5 gives 138 and 255, and 1 gives 0 and 255.
    const Uint8 left = static_cast<Uint8>(std::lround(math::Clamp01(std::cos(angle) * 1.41421f) * 255));
    const Uint8 right = static_cast<Uint8>(std::lround(math::Clamp01(std::sin(angle) * 1.41421f) * 255));
    if (left != v.left || right != v.right) {
        Mix_SetPanning(v.channel, left, right);
        v.left = left;
        v.right = right;
    }
    const bool hold = u.paused || u.pitch == 0;
    // The mixer is told only when the held state flips.
    if (hold != v.paused) {
        if (hold) Mix_Pause(v.channel);
        else Mix_Resume(v.channel);
        v.paused = hold;
    }
}

int AudioOutput::ChannelOf(uint64_t id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && StillOurs(it->second) ? it->second.channel : -1;
}

int AudioOutput::SoundingCount() const {
    int n = 0;
    // Voices that ran out stay in the map until an Update or Stop removes them, so the map's size
    // would count too many.
    for (const auto& [id, v] : voices_) n += StillOurs(v) ? 1 : 0;
    return n;
}

}  // namespace sortie::frontend
