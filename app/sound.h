#pragma once
// The chime: a short two-tone sound synthesised in memory as a complete WAV
// file (22050 Hz, mono, 16-bit PCM, 5512 samples, 11068 bytes).
#include <cstdint>
#include <vector>

// Built on the first call and kept until the process ends.
const std::vector<std::uint8_t>& chime_wav();

// Sound kinds of App::play_sound.
enum SoundKind { kSoundWarning = 1, kSoundInformation = 2, kSoundChime = 3 };
