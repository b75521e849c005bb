// Turns the bytes a terminal sends into BIOS key codes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/function_key_fallback.h"
#include "host/core/pasted_text.h"
#include "host/terminal/key_sequences.h"

namespace host {

// Bytes go in as they arrive, with the time they arrived; key codes come out
// as soon as they are certain. A control sequence (CSI, SS3) is cut out by
// its syntax and read by its grammar (key_for_control_sequence); where that
// gives no key, terminfo's key strings are looked up. Whatever is no key is
// dropped whole, never typed as stray characters: control sequences by
// their syntax, control strings (OSC, DCS, APC, PM, SOS: a terminal's
// replies) up to their ST (BEL ends an OSC too), in their 7-bit and 8-bit
// (C1) forms, however they are split across reads within the escape delay.
// Characters beyond ASCII are dropped whole too.
//
// An ESC in one write with a key after it is Alt with that key, as
// terminals send it. An ESC that came alone waits the escape delay for the
// rest of a control sequence that the terminal may have split; what a
// person types after it instead makes it the Esc key, and once the delay
// has passed in quiet it is the Esc key too (ESCDELAY, as ncurses programs
// have it). The function-key fallback (Esc, then a digit, ...) is not the
// decoder's: every front end applies it to the keys (KeyArrival), and its
// window is the escape delay, a person's pace of typing by default. Only
// the keys of a whole function key of the fallback written together with
// their ESC (Esc 1 from a macro) give the Esc key and those keys, so that
// the fallback still makes them the function key.
//
// Bracketed paste: between ESC [ 200 ~ and ESC [ 201 ~ the bytes are text,
// not keys, typed by the rule of every front end (PastedText). A paste ends
// at its end however long it pauses on the way; only one whose end never
// comes ends after `paste_timeout` without a byte, so that the keys typed
// after it are keys again.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds default_escape_delay = fallback_window;
  // Longer escape sequences are garbage: dropped without waiting for an end.
  static constexpr std::size_t max_sequence_length = 64;
  // A link that stalls holds a paste's bytes back for a while: TCP's
  // retransmissions wait 0.2, 0.4, 0.8 and 1.6 s after four losses in a row
  // (3 s in all), a Wi-Fi roam a second or two. 5 s outlasts those, and is
  // still the pause of someone who finds keys not working after a paste
  // whose end was lost.
  static constexpr std::chrono::milliseconds paste_timeout{5000};
  // Bytes that come at least this long after the ones before were typed
  // apart, by a person, not written by the terminal as one key.
  static constexpr std::chrono::milliseconds typed_apart{10};

  // The keys of `family`'s terminals, and `terminfo`'s strings for what
  // their grammar does not know; where two of those have the same bytes,
  // the first one counts.
  explicit KeyDecoder(TerminalFamily family, const std::vector<KeySequence>& terminfo = {},
                      std::chrono::milliseconds escape_delay = default_escape_delay);

  // Bytes that arrived at `now`; returns the keys they complete.
  std::vector<std::uint16_t> feed(std::string_view bytes, Clock::time_point now);
  // Resolves what the passing of time makes certain (call at deadline()).
  std::vector<std::uint16_t> resolve(Clock::time_point now);
  // No more input will come: everything pending is resolved.
  std::vector<std::uint16_t> finish();
  // When resolve() has something to decide, if anything is pending.
  std::optional<Clock::time_point> deadline() const;
  std::chrono::milliseconds escape_delay() const { return escape_delay_; }
  // When the last bytes came: the keys that resolve() gives came then.
  Clock::time_point arrived() const { return last_byte_; }

  // The keys of pasted text that feed(), resolve() or finish() have decoded
  // since the last call, and with them every key that followed a paste in
  // the same bytes: all of them come after what those calls returned.
  std::vector<std::uint16_t> take_pasted();
  bool in_paste() const { return in_paste_; }

 private:
  // What the bytes to come continue, once the start of a sequence has been
  // dropped: a control sequence too long to wait for (CSI, or SS3, which
  // takes no intermediate bytes), or a control string. A string ends at ST
  // in the form of its introducer (ESC \ always; 9Ch too after a C1 byte,
  // C2h 9Ch after a C1 control in UTF-8), and an OSC at BEL as well.
  enum class Discard {
    nothing,
    control_sequence,
    ss3_sequence,
    string,
    osc,
    c1_string,
    c1_osc,
    utf8_c1_string,
    utf8_c1_osc,
  };
  static constexpr bool ends_at_bel(Discard d) {
    return d == Discard::osc || d == Discard::c1_osc || d == Discard::utf8_c1_osc;
  }
  static constexpr bool ends_at_c1_st(Discard d) {
    return d == Discard::c1_string || d == Discard::c1_osc;
  }
  static constexpr bool ends_at_utf8_st(Discard d) {
    return d == Discard::utf8_c1_string || d == Discard::utf8_c1_osc;
  }

  struct Step {
    std::size_t length = 0;  // bytes taken; 0: wait for more
    std::optional<std::uint16_t> key;
    Discard then = Discard::nothing;
  };

  std::vector<std::uint16_t> decode(bool quiet);
  Step decode_pasted(std::string_view bytes);
  void end_paste_if_quiet(Clock::time_point now);
  Step decode_escape(std::string_view bytes, bool quiet) const;
  Step decode_control_sequence(std::string_view bytes, bool quiet) const;
  Step decode_high_byte(std::string_view bytes, bool quiet) const;
  Step decode_c1(std::string_view bytes, bool in_utf8, bool quiet) const;
  Step decode_c1_control_sequence(std::string_view bytes, char letter, bool quiet) const;
  std::optional<Step> decode_terminfo_key(std::string_view bytes, bool quiet) const;
  Step discard(std::string_view bytes, bool quiet) const;

  TerminalFamily family_;
  // terminfo's escape sequences sorted by their bytes, each once; copies of
  // a decoder share them.
  struct Table;
  std::shared_ptr<const Table> terminfo_;
  bool waits_for_its_write() const;

  std::chrono::milliseconds escape_delay_;
  // Set while what is pending is decoded knowing that its write has ended
  // (typed_apart has passed since its last byte).
  bool write_ended_ = false;
  std::string pending_;
  Discard discarding_ = Discard::nothing;
  Clock::time_point last_byte_{};
  bool in_paste_ = false;
  PastedText pasted_text_;
  std::vector<std::uint16_t> pasted_;
};

}  // namespace host
