// The terminal input decoder on any bytes, in pieces of any size arriving
// at any pace, as a terminal, a paste or line noise would send them. Every
// key, typed or pasted, comes from at least one byte; once input has
// finished nothing is left pending; split anywhere within one moment, the
// bytes give the keys they give whole; and a control string (OSC, DCS,
// SOS, PM, APC) opened before the bytes ends where a model of a terminal's
// string parser ends it, giving no key of its own.
//
// Input: the first byte picks the terminal family (bit 0) and the string
// that the model check opens (bits 1-3: which one, bits 4-5: in 7-bit,
// 8-bit or UTF-8 form); then each piece is a header byte (bits 0-3:
// length - 1, bits 4-5: the pause before it) and that many bytes.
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

// A fresh decoder for each input.
host::KeyDecoder fresh_decoder(host::TerminalFamily family) {
  return host::KeyDecoder(family);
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

// The strings a terminal's parser knows, and the forms of their
// introducers: ESC and a letter, a C1 byte, a C1 control in UTF-8.
enum class StringForm { seven_bit, eight_bit, utf8 };
struct ControlString {
  char letter;  // after ESC
  unsigned char c1;
  bool is_osc;
};
constexpr ControlString control_strings[] = {
    {']', 0x9D, true},  {'P', 0x90, false}, {'X', 0x98, false},
    {'^', 0x9E, false}, {'_', 0x9F, false},
};

std::string introducer(const ControlString& s, StringForm form) {
  switch (form) {
    case StringForm::eight_bit:
      return std::string(1, static_cast<char>(s.c1));
    case StringForm::utf8:
      return std::string{'\xC2', static_cast<char>(s.c1)};
    case StringForm::seven_bit:
      break;
  }
  return std::string{'\x1B', s.letter};
}

// A terminal's string parser, as small as it can be: where the string that
// `body` continues ends, as the offset of the first byte after it. ST ends
// it (ESC \; 9Ch in the 8-bit form, C2h 9Ch in UTF-8), BEL only an OSC;
// CAN and SUB cancel it; an ESC before anything but \ cancels it and starts
// what comes next. Input that ends inside it ends it.
std::size_t string_end(std::string_view body, const ControlString& s, StringForm form) {
  constexpr unsigned char esc = 0x1B, bel = 0x07, can = 0x18, sub = 0x1A, st = 0x9C;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    const bool last = i + 1 == body.size();
    const auto next = last ? 0 : static_cast<unsigned char>(body[i + 1]);
    if (c == can || c == sub || (c == bel && s.is_osc)) return i + 1;
    if (c == st && form == StringForm::eight_bit) return i + 1;
    if (c == 0xC2 && form == StringForm::utf8) {
      if (last) return body.size();
      if (next == st) return i + 2;
    }
    if (c == esc) {
      if (last) return body.size();
      return next == '\\' ? i + 2 : i;
    }
  }
  return body.size();
}

std::vector<std::uint16_t> keys_at_once(host::TerminalFamily family, std::string_view bytes) {
  host::KeyDecoder decoder = fresh_decoder(family);
  std::vector<std::uint16_t> keys = decoder.feed(bytes, Clock::time_point{});
  const std::vector<std::uint16_t> more = decoder.finish();
  keys.insert(keys.end(), more.begin(), more.end());
  const std::vector<std::uint16_t> pasted = decoder.take_pasted();
  keys.insert(keys.end(), pasted.begin(), pasted.end());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto family =
      data[0] & 1 ? host::TerminalFamily::f11_is_shift_f1 : host::TerminalFamily::standard;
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

  // The bytes after a string's introducer: the string gives no key, and
  // what follows its end gives what it gives alone.
  std::string body;
  for (const std::string_view piece : pieces) body += piece;
  if (body.empty()) return 0;  // ESC P alone is Alt-P, not yet a string
  const ControlString& string = control_strings[((data[0] >> 1) & 7) % std::size(control_strings)];
  const auto form = static_cast<StringForm>(((data[0] >> 4) & 3) % 3);
  const std::string_view after = std::string_view(body).substr(string_end(body, string, form));
  FUZZ_CHECK(keys_at_once(family, introducer(string, form) + body) == keys_at_once(family, after));
  return 0;
}
