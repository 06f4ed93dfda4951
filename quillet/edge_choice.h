// Which edges of a two-level waveform a timing measurement takes.
#pragma once

namespace quillet {

enum class EdgeChoice { Rising, Falling, Both };

}  // namespace quillet
