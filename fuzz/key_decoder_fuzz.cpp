// The terminal input decoder on any bytes, in pieces of any size arriving
// at any pace, as a terminal, a paste or line noise would send them. Every
// key, typed or pasted, comes from at least one byte; once input has
// finished nothing is left pending; and split anywhere within one moment,
// the bytes give the keys they give whole.
//
// Input: the first byte picks the terminal family; then each piece is a
// header byte (bits 0-3: length - 1, bits 4-5: the pause before it) and
// that many bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"

namespace {

using Clock = host::KeyDecoder::Clock;

// A fresh decoder for each input, copied from one built once: building the
// table costs far more than decoding a few hundred bytes.
host::KeyDecoder fresh_decoder(host::TerminalFamily family) {
  static const host::KeyDecoder standard(
      host::builtin_key_sequences(host::TerminalFamily::standard));
  static const host::KeyDecoder rxvt(host::builtin_key_sequences(host::TerminalFamily::rxvt));
  return family == host::TerminalFamily::rxvt ? rxvt : standard;
}

// No pause, less than the escape delay, more than it, more than the
// fallback window.
constexpr std::chrono::milliseconds pauses[] = {
    std::chrono::milliseconds(0), std::chrono::milliseconds(10), std::chrono::milliseconds(50),
    std::chrono::milliseconds(1500)};

// Every key the pieces give when they all arrive at one moment, in one feed
// or one feed each, pasted keys in their place after the others of a call.
std::vector<std::uint16_t> keys_of(host::TerminalFamily family,
                                   const std::vector<std::string_view>& pieces, bool whole) {
  host::KeyDecoder decoder = fresh_decoder(family);
  std::vector<std::uint16_t> keys;
  auto take = [&](const std::vector<std::uint16_t>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    const std::vector<std::uint16_t> pasted = decoder.take_pasted();
    keys.insert(keys.end(), pasted.begin(), pasted.end());
  };
  const Clock::time_point now{};
  if (whole) {
    std::string all;
    for (const std::string_view piece : pieces) all += piece;
    take(decoder.feed(all, now));
  } else {
    for (const std::string_view piece : pieces) take(decoder.feed(piece, now));
  }
  take(decoder.finish());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto family = data[0] & 1 ? host::TerminalFamily::rxvt : host::TerminalFamily::standard;
  host::KeyDecoder decoder = fresh_decoder(family);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  Clock::time_point now{};
  std::size_t bytes = 0, keys = 0;
  std::vector<std::string_view> pieces;
  while (!rest.empty()) {
    const auto header = static_cast<unsigned char>(rest[0]);
    rest.remove_prefix(1);
    const std::size_t length = std::min<std::size_t>((header & 0x0F) + 1, rest.size());
    const auto pause = pauses[(header >> 4) & 3];
    // What the passing of time decides comes first, as the host's poll
    // wakes at the deadline.
    if (const auto deadline = decoder.deadline(); deadline && *deadline <= now + pause) {
      keys += decoder.resolve(*deadline).size();
      keys += decoder.take_pasted().size();
    }
    now += pause;
    keys += decoder.feed(rest.substr(0, length), now).size();
    keys += decoder.take_pasted().size();
    pieces.push_back(rest.substr(0, length));
    bytes += length;
    rest.remove_prefix(length);
    FUZZ_CHECK(keys <= bytes);
  }
  keys += decoder.finish().size();
  keys += decoder.take_pasted().size();
  FUZZ_CHECK(keys <= bytes);
  FUZZ_CHECK(!decoder.deadline() && !decoder.in_paste());
  FUZZ_CHECK(decoder.resolve(now + std::chrono::hours(1)).empty());

  // The same bytes all at once, and split where the pieces end but with no
  // pause between them (one write that the kernel hands over in parts):
  // the same keys.
  FUZZ_CHECK(keys_of(family, pieces, true) == keys_of(family, pieces, false));
  return 0;
}
