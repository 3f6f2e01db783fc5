// The mixer's filtered resampling loops: every source sample goes through
// the channel's FIR filter, and the filter's output at each output sample
// is added into the accumulator ring.
#pragma once

#include <cstdint>

#include "audio/filter.h"

struct FilterRun {
  const FirFilter* filter;
  FirHistory* history;
  int32_t* acc;      // accumulator ring of MIXER_ACCUMULATOR_SIZE
  uint32_t dst;      // next output cell; advanced
  uint32_t dst_end;  // the cell that ends the run
  int32_t pivot;     // phase; kept for the next run
  int32_t from;      // source rate
  int32_t to;        // output rate
  int32_t volume;
};

// Source rate >= output rate: a push per source sample, an output each time
// the phase runs below zero. Source rate < output rate: an output per step,
// the source advancing when the phase passes zero. Both return the source
// samples consumed.
uint32_t filter_downsample(FilterRun& run, const int16_t* src, uint32_t count);
uint32_t filter_downsample(FilterRun& run, const int8_t* src, uint32_t count);
uint32_t filter_upsample(FilterRun& run, const int16_t* src, uint32_t count);
uint32_t filter_upsample(FilterRun& run, const int8_t* src, uint32_t count);

// The straight (unfiltered, same-rate) mix of 16-bit samples, where the
// form is the AVX2 one: acc[i] += (volume x src[i]) >> 8, sixteen at a
// time; gives how many it added (the rest is the caller's). For a volume
// within 16 bits.
uint32_t mixer_straight_block(int32_t* acc, int32_t volume, const int16_t* src, uint32_t count);

// Which form of the filter the loops use: 0 the portable one, 1 the AVX2
// forms when the processor has them (the default). For tests and benchmarks.
void mixer_render_select(int form);
int mixer_render_form();
