// The mixer: channel records, the resamplers (straight, stepped and FIR
// filtered), the accumulator rings and the frame hand-off to the platform.
#include "audio/mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/filter.h"
#include "audio/mixer_render.h"
#include "audio/pack16.h"
#include "audio/sndintrf.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"

namespace {

// The ring size is a power of two, so an AND wraps an index: 8190 + 5 = 8195 becomes 3.
constexpr uint32_t ACCUMULATOR_MASK = MIXER_ACCUMULATOR_SIZE - 1;
constexpr int OUTPUT_SIZE = 2 * MIXER_ACCUMULATOR_SIZE;

struct MixerChannel {
  char name[40];
  uint32_t left_volume, right_volume;  // 0-100
  uint32_t gain;                       // 0-3
  uint32_t pan;                        // 0-2 (3 counts as centre)
  uint32_t mixing_level;               // 255 = not reserved
  uint32_t default_mixing_level;
  uint32_t config_mixing_level, config_default_mixing_level;
  // Output samples already mixed, counted from accumulator_base. It may pass frame_length;
  // mixer_end_frame then carries the excess into the next frame.
  uint32_t samples_this_frame;
  uint32_t frac;  // 16.16 source position; after the source ran out, the overshoot in the high half
  int32_t pivot;  // the filtered resampler's phase
  uint32_t step;  // 16.16 source samples per output sample
  uint32_t from_frequency, to_frequency, lowpass_frequency;
  FirFilter* filter;
  FirHistory* left_history;
  FirHistory* right_history;
  // Raised by drain_filter and acted on by the next set_rate that leaves the channel with a
  // filter, so a new sample does not start on the old one's history.
  int history_needs_clearing;
  int lowpass_requested;
  int is_stream, is_playing, is_looping, is_16bit;
  const uint8_t* data_start;
  const uint8_t* data_end;  // one past the last byte
  const uint8_t* data_current;
};

MixerChannel channels[MIXER_MAX_CHANNELS];
int reserved_channels = 0;
int is_stereo = 0;
int mixer_enabled = 1;
// Ring index of the current frame's first cell. While the mixer runs it moves only in
// mixer_end_frame, by the length of the frame just handed over.
uint32_t accumulator_base = 0;
int frame_length = 0;
alignas(32) int32_t left_accumulator[MIXER_ACCUMULATOR_SIZE];
alignas(32) int32_t right_accumulator[MIXER_ACCUMULATOR_SIZE];
alignas(32) int16_t output_buffer[OUTPUT_SIZE];

uint8_t config_default_levels[MIXER_MAX_CHANNELS] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
uint8_t config_levels[MIXER_MAX_CHANNELS] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                             0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
// Set when a reserved channel's default level differs from the loaded one; from then on saved
// levels are ignored until mixer_load_levels runs again.
bool config_invalid = false;

// Channels that were never started save as not reserved.
struct UnreservedAtLoad {
  // Static storage starts as zeros, and 0 is a valid level, so without this a save made before
  // mixer_start would record sixteen silent channels instead of 0xff.
  UnreservedAtLoad() {
    for (MixerChannel& ch : channels) ch.mixing_level = ch.default_mixing_level = MIXER_LEVEL_NOT_SET;
  }
} unreserved_at_load;

// A frame length the platform reports, held to what the rings and the
// stream buffers take.
int clamp_frame_length(int length) { return std::clamp(length, 0, static_cast<int>(MIXER_MAX_FRAME)); }

// Gives a fixed-point volume where 256 is unity: level 100 and side 100 give 100 x 100 x 256 /
// 10000 = 256. The gain shifts before the division, so level 50 with gain 1 also reaches 256. A
// disabled mixer gives 0, yet the channels still advance through their sources.
uint32_t side_volume(const MixerChannel& ch, uint32_t side) {
  if (!mixer_enabled) return 0;
  return ((ch.mixing_level * side * 256) << ch.gain) / 10000;
}

// ---------------------------------------------------------------------------
// Mixing one side of a channel into one accumulator.

template <typename T>
struct SampleScale;
template <>
struct SampleScale<int16_t> {
  // The shift rounds towards minus infinity while the division in filtered rounds towards zero:
  // volume 128 and sample -1 give -1 here and 0 there. The vector paths shift as well, so the two
  // forms are not interchangeable.
  static int32_t straight(int32_t volume, int16_t s) { return (volume * s) >> 8; }
  static int32_t filtered(int32_t volume, int16_t s) { return volume * s / 256; }
};
template <>
struct SampleScale<int8_t> {
  // There is no division by 256 here, which lifts 8-bit data to the 16-bit range: at unity volume,
  // 127 becomes 32512.
  static int32_t straight(int32_t volume, int8_t s) { return volume * s; }
  static int32_t filtered(int32_t volume, int8_t s) { return volume * s; }
};

// 16-bit samples' (volume x s) >> 8 added to a[], for a volume within 16
// bits: sixteen at a time in the AVX2 form of the render, then eight with
// SSE2 (the 32-bit products from their low and high halves). Gives how
// many it added (0 where the processor has neither).
inline uint32_t mix_straight_x8(int32_t* a, int32_t volume, const int16_t* src, uint32_t count) {
  // The vector multiply takes 16-bit factors, so a larger volume would be cut off. Returning 0
  // leaves the whole run to the scalar loop of mix_straight.
  if (volume < -32768 || volume > 32767) return 0;
  uint32_t i = mixer_straight_block(a, volume, src, count);
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi16(static_cast<int16_t>(volume));
  for (; i + 8 <= count; i += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i lo = _mm_mullo_epi16(s, v), hi = _mm_mulhi_epi16(s, v);
    __m128i* p = reinterpret_cast<__m128i*>(a + i);
    // Interleaving the low and high product halves rebuilds samples 0-3 as 32-bit products, and
    // the line below does samples 4-7. The arithmetic shift by 8 matches SampleScale::straight, so
    // results do not depend on which path handled a sample.
    _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 8)));
    _mm_storeu_si128(p + 1, _mm_add_epi32(_mm_loadu_si128(p + 1), _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 8)));
  }
#endif
  return i;
}
// The 8-bit overload adds nothing, so mix_straight handles these samples entirely in its scalar
// loops.
inline uint32_t mix_straight_x8(int32_t*, int32_t, const int8_t*, uint32_t) { return 0; }

// Whether count samples are all 0 (a silent stretch adds nothing): 64
// bytes at a time, then 16, where the processor has SSE2.
template <typename T>
bool all_zero(const T* src, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  constexpr uint32_t per = 64 / sizeof(T);
  for (; i + per <= count; i += per) {
    const auto* p = reinterpret_cast<const __m128i*>(src + i);
    // OR-ing four registers lets one compare test 64 bytes. The mask is 0xffff only when all 16
    // combined bytes are zero, so one nonzero bit anywhere in the block ends the scan.
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xffff) return false;
  }
  for (; i + per / 4 <= count; i += per / 4) {
    const __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xffff) return false;
  }
#endif
  for (; i < count; i++)
    if (src[i] != 0) return false;
  return true;
}

// Adds count samples straight, from dst on, wrapping at the ring's end.
template <typename T>
void mix_straight(int32_t* acc, uint32_t dst, int32_t volume, const T* src, uint32_t count) {
  while (count > 0) {
    // A run stops at the ring's end: with dst 8190 and count 5, two samples go to cells 8190 and
    // 8191, then three from cell 0.
    const uint32_t chunk = std::min(count, MIXER_ACCUMULATOR_SIZE - dst);
    int32_t* a = acc + dst;
    const uint32_t vector = mix_straight_x8(a, volume, src, chunk);
    a += vector;
    src += vector;
    const uint32_t rest = chunk - vector;
    uint32_t i = 0;
    // The odd samples go first so that the unrolled loop gets a multiple of four: a rest of 7 is 3
    // single samples, then one group of 4.
    for (; i < (rest & 3); i++) a[i] += SampleScale<T>::straight(volume, src[i]);
    for (; i < rest; i += 4) {
      a[i] += SampleScale<T>::straight(volume, src[i]);
      a[i + 1] += SampleScale<T>::straight(volume, src[i + 1]);
      a[i + 2] += SampleScale<T>::straight(volume, src[i + 2]);
      a[i + 3] += SampleScale<T>::straight(volume, src[i + 3]);
    }
    src += rest;
    count -= chunk;
    dst = (dst + chunk) & ACCUMULATOR_MASK;
  }
}

// Returns the output samples produced; src moves past what was consumed.
template <typename T>
uint32_t mix_side(MixerChannel& ch, FirHistory* history, uint32_t volume, int32_t* acc, uint32_t dst_max,
                  const T*& src, uint32_t src_len) {
  const uint32_t start = (accumulator_base + ch.samples_this_frame) & ACCUMULATOR_MASK;
  // The end is known only modulo the ring size, so dst_max must stay below 8192; a full 8192 would
  // make the end equal the start, and the stepped loop would produce nothing.
  const uint32_t dst_end = (start + dst_max) & ACCUMULATOR_MASK;
  const int32_t vol = static_cast<int32_t>(volume);
  uint32_t dst = start;

  if (ch.filter) {
    if (ch.from_frequency == 0) return dst_max & ACCUMULATOR_MASK;
    FilterRun run{ch.filter, history, acc, dst, dst_end, ch.pivot, static_cast<int32_t>(ch.from_frequency),
                  static_cast<int32_t>(ch.to_frequency), vol};
    // Equal rates reach this branch only when a low-pass was requested, and they take the
    // downsampling routine.
    const uint32_t used = ch.from_frequency >= ch.to_frequency ? filter_downsample(run, src, src_len)
                                                                : filter_upsample(run, src, src_len);
    src += used;
    // The run works on a copy of the phase. Writing it back lets the next block continue where
    // this one stopped.
    ch.pivot = run.pivot;
    return (run.dst - start) & ACCUMULATOR_MASK;
  }

  if (ch.from_frequency == ch.to_frequency) {
    const uint32_t count = std::min(dst_max, src_len);
    if (vol != 0 && !all_zero(src, count)) mix_straight(acc, dst, vol, src, count);
    // The source moves on even when nothing was added, so a muted or silent channel keeps its
    // place in time.
    src += count;
    return count & ACCUMULATOR_MASK;
  }

  // The high half of frac is the number of source samples the previous block overshot by; they are
  // skipped here before any output is made.
  uint32_t pos = ch.frac >> 16;
  uint32_t frac = ch.frac & 0xffff;
  const uint32_t step = ch.step;
  while (pos < src_len && dst != dst_end) {
    acc[dst] += SampleScale<T>::straight(vol, src[pos]);
    // Repeats or drops source samples without interpolation. At 22050 to 44100 the step is 0x8000,
    // so each source sample is used for two output samples.
    frac += step;
    pos += frac >> 16;
    frac &= 0xffff;
    dst = (dst + 1) & ACCUMULATOR_MASK;
  }
  // The source ran out partway through a step. With a step of 3.0 and 4 samples, positions 0 and 3
  // are mixed and pos ends at 6, so an overshoot of 2 is kept and the next block starts at its
  // sample 2.
  if (pos > src_len) {
    ch.frac = frac | ((pos - src_len) << 16);
    pos = src_len;
  } else {
    ch.frac = frac;
  }
  src += pos;
  return (dst - start) & ACCUMULATOR_MASK;
}

// Mixes the channel's sides; a centre channel in stereo mixes the same
// samples into both. The count is the left (or only) side's.
template <typename T>
uint32_t mix_sides(MixerChannel& ch, uint32_t left_volume, uint32_t right_volume, const T*& src, uint32_t src_len,
                   uint32_t dst_max) {
  // Mono output uses the left accumulator and left volume whatever the pan is.
  if (!is_stereo || ch.pan == MIXER_PAN_LEFT)
    return mix_side(ch, ch.left_history, left_volume, left_accumulator, dst_max, src, src_len);
  if (ch.pan == MIXER_PAN_RIGHT)
    return mix_side(ch, ch.right_history, right_volume, right_accumulator, dst_max, src, src_len);
  // Mixing the left side advances the channel's phase. It is put back before the right side so
  // that both read the same samples at the same positions and finish in the same state.
  const int32_t pivot = ch.pivot;
  const uint32_t frac = ch.frac;
  const T* right_src = src;
  const uint32_t produced = mix_side(ch, ch.left_history, left_volume, left_accumulator, dst_max, src, src_len);
  ch.pivot = pivot;
  ch.frac = frac;
  mix_side(ch, ch.right_history, right_volume, right_accumulator, dst_max, right_src, src_len);
  src = right_src;
  return produced;
}

// ---------------------------------------------------------------------------
// Rates and filters.

void set_rate(MixerChannel& ch, uint32_t from, uint32_t lowpass, int restart) {
  // Sets the channel's rates, step and filter. A restart also zeroes the phase for a new sample;
  // without it the position carries on, so consecutive stream blocks join up.
  const uint32_t to = Machine->sample_rate > 0 ? static_cast<uint32_t>(Machine->sample_rate) : 0;
  if (restart) {
    ch.pivot = 0;
    ch.frac = 0;
  }
  // The filter is rebuilt only when a rate or the low-pass changes, since stream blocks come
  // through here each time. A change of options.use_filter alone is therefore not picked up until
  // one of these values changes too.
  if (from != ch.from_frequency || to != ch.to_frequency || lowpass != ch.lowpass_frequency) {
    fir_destroy(ch.filter);
    ch.filter = nullptr;
    if (options.use_filter && from != 0 && to != 0 && (from != to || lowpass != 0)) {
      const uint32_t half = std::min(from, to) / 2;
      // The cutoff is at most half the lower rate, and a requested low-pass can only lower it. For
      // 11025 to 44100, half is 5512 and the cutoff is 5512 / 44100, about 0.125 of the higher
      // rate; a request of 3000 gives about 0.068.
      const uint32_t f = lowpass != 0 && lowpass < half ? lowpass : half;
      ch.filter = fir_create_lowpass(static_cast<double>(f) / std::max(from, to), FIR_ORDER);
      if (ch.filter) {
        // The histories outlive the filter, so they are refitted to each new one before use.
        fir_history_relayout(ch.left_history, ch.filter);
        fir_history_relayout(ch.right_history, ch.filter);
      }
    }
  }
  ch.from_frequency = from;
  ch.to_frequency = to;
  ch.lowpass_frequency = lowpass;
  // The shift is done in 64 bits because a rate of 65536 or more would overflow 32. An output rate
  // of 0 gives a step of 0 instead of a division by zero.
  ch.step = to != 0 ? static_cast<uint32_t>((static_cast<uint64_t>(from) << 16) / to) : 0;
  if (ch.filter && ch.history_needs_clearing) {
    ch.history_needs_clearing = 0;
    fir_history_clear(ch.left_history, ch.filter);
    fir_history_clear(ch.right_history, ch.filter);
  }
}

// ---------------------------------------------------------------------------
// Sample playback.

// Runs zeros through the filter so that what it still holds reaches the
// accumulators; the channel's frame count stays.
void drain_filter(MixerChannel& ch) {
  ch.history_needs_clearing = 1;
  static const int8_t zeros[FIR_ORDER] = {};
  const int8_t* src = zeros;
  mix_sides(ch, 0, 0, src, FIR_ORDER, MIXER_ACCUMULATOR_SIZE - 1);
}

// Mixes count output samples from the current sample. Each pass ends when the count is met or the
// data runs out; a looping sample then goes back to its start and the next pass fills the rest.
template <typename T>
void advance_sample(MixerChannel& ch, uint32_t count) {
  const uint32_t left = side_volume(ch, ch.left_volume);
  const uint32_t right = side_volume(ch, ch.right_volume);
  while (count > 0) {
    const T* src = reinterpret_cast<const T*>(ch.data_current);
    const auto remaining = static_cast<uint32_t>((ch.data_end - ch.data_current) / static_cast<long>(sizeof(T)));
    const uint32_t produced = mix_sides(ch, left, right, src, remaining, count);
    ch.data_current = reinterpret_cast<const uint8_t*>(src);
    ch.samples_this_frame += produced;
    if (ch.data_end - ch.data_current < static_cast<long>(sizeof(T))) {
      if (!ch.is_looping) {
        ch.is_playing = 0;
        break;
      }
      // The span covers whole samples only: 5 bytes of 16-bit data hold 2 samples, so the pointer
      // goes back 4 bytes and lands exactly on data_start. Any overshoot stays in frac, which
      // keeps the loop's pitch steady across the seam.
      const long span = (ch.data_end - ch.data_start) / static_cast<long>(sizeof(T)) * static_cast<long>(sizeof(T));
      ch.data_current -= span;
    }
    count -= std::min(count, produced);
  }
}

void advance(MixerChannel& ch, uint32_t count) {
  if (ch.is_16bit)
    advance_sample<int16_t>(ch, count);
  else
    advance_sample<int8_t>(ch, count);
}

// Plays a sample channel up to the given position of the frame.
void play_to(MixerChannel& ch, int position) {
  if (ch.is_stream || !ch.is_playing) return;
  // The channel may already be at or past the position, for example when it ran ahead; then there
  // is nothing to mix.
  const int n = position - static_cast<int>(ch.samples_this_frame);
  if (n <= 0) return;
  advance(ch, static_cast<uint32_t>(n));
  // The sample ended during this call, so its filter tail is flushed once; later calls return at
  // the first test.
  if (!ch.is_playing) drain_filter(ch);
}

// Called before a channel's volume, level, rate or data changes, so that output up to the present
// moment is still made with the old settings.
void play_to_now(MixerChannel& ch) { play_to(ch, sound_frame_position(frame_length)); }

void start_sample(int channel, const void* data, int length, int frequency, int loop, int is_16bit) {
  MixerChannel& ch = channels[channel];
  if (ch.is_stream || Machine->sample_rate == 0) return;
  // The old sample must be mixed up to now before its rate and data pointers are overwritten.
  play_to_now(ch);
  set_rate(ch, static_cast<uint32_t>(frequency), static_cast<uint32_t>(ch.lowpass_requested), 1);
  ch.data_start = ch.data_current = static_cast<const uint8_t*>(data);
  ch.data_end = ch.data_start + std::max(length, 0);
  ch.is_looping = loop;
  ch.is_16bit = is_16bit;
  // A sample shorter than one sample value has nothing to play.
  ch.is_playing = length >= (is_16bit ? 2 : 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle.

int mixer_start() {
  int result = 0;
  for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {
    MixerChannel& ch = channels[i];
    // Whatever an earlier start left behind is released before the record is overwritten, as the
    // assignment below would lose the pointers.
    fir_destroy(ch.filter);
    fir_history_destroy(ch.left_history);
    fir_history_destroy(ch.right_history);
    ch = MixerChannel{};
    ch.mixing_level = ch.default_mixing_level = MIXER_LEVEL_NOT_SET;
    // The loaded levels are copied at this point, so mixer_load_levels has to run before
    // mixer_start for them to reach the channels.
    ch.config_mixing_level = config_levels[i];
    ch.config_default_mixing_level = config_default_levels[i];
    ch.left_history = fir_history_create();
    ch.right_history = fir_history_create();
    // A failed allocation does not stop the loop: every channel is still set up, and the caller
    // gets 1.
    if (!ch.left_history || !ch.right_history) result = 1;
  }
  reserved_channels = 0;
  is_stereo = Machine->machine && (Machine->machine->sound_attributes & SOUND_SUPPORTS_STEREO) ? 1 : 0;
  accumulator_base = 0;
  std::memset(left_accumulator, 0, sizeof left_accumulator);
  std::memset(right_accumulator, 0, sizeof right_accumulator);
  // The platform is told mono or stereo here and answers with the first frame's length, so
  // is_stereo must be settled first.
  frame_length = clamp_frame_length(osd_audio_stream_start(is_stereo));
  mixer_enabled = 1;
  return result;
}

void mixer_stop() {
  osd_audio_stream_stop();
  for (MixerChannel& ch : channels) {
    fir_destroy(ch.filter);
    fir_history_destroy(ch.left_history);
    fir_history_destroy(ch.right_history);
    // Cleared pointers keep the next mixer_start from releasing the same objects twice.
    ch.filter = nullptr;
    ch.left_history = ch.right_history = nullptr;
  }
}

void mixer_end_frame() {
  for (int i = 0; i < reserved_channels; i++) {
    MixerChannel& ch = channels[i];
    // Sample channels are completed to the frame's end before it is packed. Streams are skipped by
    // play_to, so their blocks must have been added before this call.
    play_to(ch, frame_length);
    const auto length = static_cast<uint32_t>(frame_length);
    // Samples mixed beyond the frame stay counted: 800 mixed in a frame of 735 leaves 65 already
    // done in the next one.
    ch.samples_this_frame = ch.samples_this_frame >= length ? ch.samples_this_frame - length : 0;
  }

  // The frame's cells, in the two runs the ring's end may split them into.
  uint32_t base = accumulator_base;
  for (uint32_t done = 0, length = static_cast<uint32_t>(frame_length); done < length;) {
    // With base 8000 and a frame of 735, the first run is 192 cells and the second takes 543 from
    // cell 0.
    const uint32_t run = std::min(length - done, MIXER_ACCUMULATOR_SIZE - base);
    if (is_stereo)
      pack16_take_pairs(left_accumulator + base, right_accumulator + base, output_buffer + 2 * done, run);
    else
      pack16_take(left_accumulator + base, output_buffer + done, run);
    done += run;
    base = (base + run) & ACCUMULATOR_MASK;
  }
  accumulator_base = base;
  // The platform takes the finished frame and returns the next one's length, so the length can
  // differ from frame to frame. It is replaced only after all uses of the old value.
  frame_length = clamp_frame_length(osd_audio_stream_update(output_buffer));
}

// ---------------------------------------------------------------------------
// Channels.

int mixer_reserve_channels(int count, const int* levels) {
  // Checked before any channel is touched; exceeding the limit ends the program.
  if (reserved_channels + count > MIXER_MAX_CHANNELS) {
    log_printf("Too many mixer channels (requested %d, available %d)\n", reserved_channels + count,
               static_cast<int>(MIXER_MAX_CHANNELS));
    std::exit(1);
  }
  for (int i = 0; i < count; i++) {
    MixerChannel& ch = channels[reserved_channels + i];
    const auto word = static_cast<uint32_t>(levels[i]);
    uint32_t level = word & 0xff;
    // After this the level is at most 100: a level byte of 200 becomes 200 x 25 / 255 = 19. The
    // word 0x964 decodes to level 100, pan 1 and gain 2.
    if (level > 100) level = level * 25 / 255;
    ch.default_mixing_level = level;
    ch.pan = (word >> 8) & 3;
    ch.gain = (word >> 10) & 3;
    ch.left_volume = ch.right_volume = 100;
    ch.mixing_level = level;
    if (!config_invalid) {
      // A saved level is used only if the saved default matches this channel's. With nothing
      // loaded the saved default is 0xff, which no level equals, so the first channel reserved
      // ends the matching and defaults stay in force.
      if (ch.default_mixing_level == ch.config_default_mixing_level) {
        ch.mixing_level = ch.config_mixing_level;
      } else {
        // The saved levels were for other channels: every channel keeps its
        // default level.
        config_invalid = true;
        // Channels reserved earlier may already have taken a saved level, including ones from this
        // same call, so they are put back to their defaults.
        for (int j = 0; j < reserved_channels + i; j++)
          mixer_set_level(j, static_cast<int>(channels[j].default_mixing_level));
      }
    }
    // The name's suffix depends on the pan, so this comes after the pan is set.
    mixer_set_channel_name(reserved_channels + i, nullptr);
  }
  const int first = reserved_channels;
  reserved_channels += count;
  return first;
}

int mixer_reserve_channel(int level) { return mixer_reserve_channels(1, &level); }

void mixer_set_channel_name(int channel, const char* name) {
  MixerChannel& ch = channels[channel];
  if (name)
    std::snprintf(ch.name, sizeof ch.name, "%s", name);
  else
    std::snprintf(ch.name, sizeof ch.name, "<channel #%d>", channel);
  const char* suffix = ch.pan == MIXER_PAN_LEFT ? " (Lt)" : ch.pan == MIXER_PAN_RIGHT ? " (Rt)" : "";
  const size_t used = std::strlen(ch.name);
  // The suffix gets only the space left in the 40-byte field, so a long name shortens or loses it.
  std::snprintf(ch.name + used, sizeof ch.name - used, "%s", suffix);
}

const char* mixer_get_channel_name(int channel) {
  const MixerChannel& ch = channels[channel];
  return ch.name[0] ? ch.name : nullptr;
}

void mixer_add_stream_block(int channel, const int16_t* data, int bytes, int rate) {
  if (Machine->sample_rate == 0) return;
  MixerChannel& ch = channels[channel];
  // Marks the channel as a stream until the next mixer_start; the calls that start, stop or query
  // samples ignore it from then on.
  ch.is_stream = 1;
  const uint32_t left = side_volume(ch, ch.left_volume);
  const uint32_t right = side_volume(ch, ch.right_volume);
  set_rate(ch, static_cast<uint32_t>(rate), static_cast<uint32_t>(ch.lowpass_requested), 0);
  const int16_t* src = data;
  const auto samples = static_cast<uint32_t>(std::max(bytes, 0) / 2);
  // The limit is one below the ring size because mix_side cannot tell a full ring from an empty
  // one.
  ch.samples_this_frame += mix_sides(ch, left, right, src, samples, MIXER_ACCUMULATOR_SIZE - 1);
}

int mixer_channel_samples_due(int channel, int rate) {
  if (Machine->sample_rate <= 0) return 0;
  // A channel already past the frame's end needs nothing more of it.
  const int64_t left = std::max<int64_t>(frame_length - static_cast<int64_t>(channels[channel].samples_this_frame), 0);
  // The division rounds down and the added 1 covers the lost fraction. With 735 samples left at
  // 22050 to 44100 this gives 367 + 1 = 368. At equal rates it gives 736, the extra sample is
  // carried over, and a next frame of 735 then needs 734 + 1 = 735.
  return static_cast<int>(static_cast<uint64_t>(rate) * static_cast<uint64_t>(left) /
                          static_cast<uint64_t>(Machine->sample_rate)) +
         1;
}

int mixer_frame_length() { return frame_length; }

void mixer_set_channel_volume(int channel, int volume) { mixer_set_channel_volumes(channel, volume, volume); }

void mixer_set_channel_volumes(int channel, int left, int right) {
  MixerChannel& ch = channels[channel];
  play_to_now(ch);
  ch.left_volume = static_cast<uint32_t>(left);
  ch.right_volume = static_cast<uint32_t>(right);
}

void mixer_set_level(int channel, int level) {
  MixerChannel& ch = channels[channel];
  play_to_now(ch);
  ch.mixing_level = static_cast<uint32_t>(level);
}

int mixer_get_level(int channel) { return static_cast<int>(channels[channel].mixing_level); }

int mixer_get_default_level(int channel) { return static_cast<int>(channels[channel].default_mixing_level); }

// Only stores the request. It takes effect at the next set_rate, which means the next stream
// block, sample start or sample rate change.
void mixer_set_channel_lowpass(int channel, int frequency) { channels[channel].lowpass_requested = frequency; }

void mixer_enable_all(int enable) {
  // Channels are brought up to now first, so that sound from before the switch keeps its old
  // volume.
  for (int i = 0; i < reserved_channels; i++) play_to_now(channels[i]);
  mixer_enabled = enable ? 1 : 0;
}

void mixer_start_sample(int channel, const int8_t* data, int length, int frequency, int loop) {
  start_sample(channel, data, length, frequency, loop, 0);
}

void mixer_start_sample_16(int channel, const int16_t* data, int length, int frequency, int loop) {
  start_sample(channel, data, length, frequency, loop, 1);
}

void mixer_sample_stop(int channel) {
  MixerChannel& ch = channels[channel];
  if (ch.is_stream || Machine->sample_rate == 0) return;
  // What was due before the stop is mixed first, then the filter is flushed.
  play_to_now(ch);
  if (ch.is_playing) ch.is_playing = 0;
  drain_filter(ch);
}

int mixer_sample_playing(int channel) {
  MixerChannel& ch = channels[channel];
  if (ch.is_stream || Machine->sample_rate == 0) return 0;
  // Playback advances only on demand, so the channel is caught up first; otherwise a sample that
  // has already run out would still be reported as playing.
  play_to_now(ch);
  return ch.is_playing;
}

void mixer_set_sample_rate(int channel, int frequency) {
  MixerChannel& ch = channels[channel];
  if (ch.is_stream || Machine->sample_rate == 0) return;
  play_to_now(ch);
  // No restart, so the sample goes on from its current position at the new rate.
  set_rate(ch, static_cast<uint32_t>(frequency), static_cast<uint32_t>(ch.lowpass_requested), 0);
}

void mixer_flush_channel(int channel, int position) { play_to(channels[channel], position); }

// ---------------------------------------------------------------------------
// The configuration file's block.

void mixer_clear_loaded_levels() {
  std::memset(config_default_levels, MIXER_LEVEL_NOT_SET, sizeof config_default_levels);
  std::memset(config_levels, MIXER_LEVEL_NOT_SET, sizeof config_levels);
}

void mixer_load_levels(FakeFileHandle* file) {
  // Clearing first means a file shorter than the 32 bytes leaves the rest at 0xff, and levels from
  // an earlier load cannot linger.
  mixer_clear_loaded_levels();
  osd_fread(file, config_default_levels, sizeof config_default_levels);
  osd_fread(file, config_levels, sizeof config_levels);
  config_invalid = false;
}

void mixer_save_levels(FakeFileHandle* file) {
  uint8_t block[2 * MIXER_MAX_CHANNELS];
  // Writes all sixteen channels whatever number is reserved, so the block has a fixed size and
  // mixer_load_levels can read it back in the same order.
  for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {
    block[i] = static_cast<uint8_t>(channels[i].default_mixing_level);
    block[MIXER_MAX_CHANNELS + i] = static_cast<uint8_t>(channels[i].mixing_level);
  }
  osd_fwrite(file, block, sizeof block);
}

uint8_t mixer_loaded_level(int index) {
  if (index < 0 || index >= 2 * MIXER_MAX_CHANNELS) return MIXER_LEVEL_NOT_SET;
  return index < MIXER_MAX_CHANNELS ? config_default_levels[index] : config_levels[index - MIXER_MAX_CHANNELS];
}
