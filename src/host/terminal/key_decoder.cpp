#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <utility>

#include "host/core/function_key_fallback.h"
#include "pc/keyboard_codes.h"
#include "pc/utf8.h"

namespace host {

namespace {

constexpr char escape = '\x1B';
constexpr std::uint16_t escape_key = pc::key::escape;
constexpr std::string_view paste_start = "\x1B[200~", paste_end = "\x1B[201~";

// The byte classes of ECMA-48 control sequences.
bool is_parameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool is_final(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS): strings
// that end with ST (ESC \); an OSC, as xterm allows, with BEL too.
bool introduces_string(unsigned char c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}
constexpr unsigned char osc_letter = ']';

// The 8-bit forms of the sequences' introducers and of ST.
namespace c1 {
constexpr unsigned char csi = 0x9B, ss3 = 0x8F, st = 0x9C;
// In UTF-8 the C1 controls are U+0080 to U+009F: C2h, then the control's byte.
constexpr unsigned char utf8_lead = 0xC2;
bool is_control(unsigned char c) {
  return c >= 0x80 && c <= 0x9F;
}
bool introduces_string(unsigned char c) {
  return c == 0x9D || c == 0x90 || c == 0x9F || c == 0x9E || c == 0x98;
}
constexpr unsigned char osc = 0x9D;
}  // namespace c1

constexpr unsigned char bel = 0x07, can = 0x18, sub = 0x1A;

std::optional<std::uint16_t> alt_key_for_byte(unsigned char c) {
  if (auto key = key_for_byte(c)) return with_alt(*key);
  return std::nullopt;
}

// Whether `c`, come after an ESC, continues a sequence a terminal sends:
// a control sequence (CSI, SS3) or a control string.
bool continues_escape(char c) {
  return c == '[' || c == 'O' || introduces_string(static_cast<unsigned char>(c));
}

// Whether `typed`, the bytes after an ESC in one write, start with the keys
// of a whole function key of the fallback (a digit; p; s, c or a and a
// digit).
bool begins_fallback(std::string_view typed) {
  // Esc y, the copy key, counts only typed apart: in one write ESC y is
  // Alt-Y, a key the program's capture reads.
  if (!typed.empty() && typed[0] == 'y') return false;
  return match_fallback(typed, false).kind == FallbackMatch::Kind::function_key;
}

}  // namespace

struct KeyDecoder::Table {
  struct Entry {
    std::string_view bytes;  // in `sequences`
    std::uint16_t key_code;
  };
  std::vector<KeySequence> sequences;
  std::vector<Entry> entries;  // sorted by bytes, each bytes once
  std::size_t longest = 0;

  explicit Table(const std::vector<KeySequence>& all) : sequences(all) {
    entries.reserve(sequences.size());
    for (const KeySequence& s : sequences) {
      // Single bytes are keys of their own; only escape sequences are looked up.
      if (s.bytes.size() >= 2 && s.bytes[0] == escape) entries.push_back({s.bytes, s.key_code});
    }
    // Stable, so that of equal bytes the first stays first and is kept.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.bytes < b.bytes; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.bytes == b.bytes; }),
                  entries.end());
    for (const Entry& e : entries) longest = std::max(longest, e.bytes.size());
  }

  // The first entry whose bytes are not less than `bytes`.
  std::vector<Entry>::const_iterator lower_bound(std::string_view bytes) const {
    return std::lower_bound(entries.begin(), entries.end(), bytes,
                            [](const Entry& e, std::string_view b) { return e.bytes < b; });
  }
  const Entry* find(std::string_view bytes) const {
    const auto it = lower_bound(bytes);
    return it != entries.end() && it->bytes == bytes ? &*it : nullptr;
  }
  // Whether a longer entry starts with `bytes`.
  bool extends(std::string_view bytes) const {
    auto it = lower_bound(bytes);
    if (it != entries.end() && it->bytes == bytes) ++it;
    return it != entries.end() && it->bytes.starts_with(bytes);
  }
};

KeyDecoder::KeyDecoder(TerminalFamily family, const std::vector<KeySequence>& terminfo,
                       std::chrono::milliseconds escape_delay)
    : family_(family),
      terminfo_(std::make_shared<const Table>(terminfo)),
      escape_delay_(escape_delay) {}

std::vector<std::uint16_t> KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return resolve(now);
  end_paste_if_quiet(now);
  // What was being dropped ended with the quiet before these bytes.
  if (now - last_byte_ >= escape_delay_) discarding_ = Discard::nothing;
  std::vector<std::uint16_t> keys;
  // An Esc that came alone (with nothing after it in its write) is the Esc
  // key once a person has typed something after it: the function-key
  // fallback, which every front end applies to the keys, starts there. Only
  // the rest of a control sequence or string that the terminal split across
  // writes joins it. The ESC that a terminal puts before a key for Alt
  // comes in the same write as the key, so at one moment.
  if (!in_paste_ && discarding_ == Discard::nothing && pending_.size() == 1 &&
      pending_[0] == escape && now - last_byte_ >= typed_apart && !continues_escape(bytes[0])) {
    pending_.clear();
    keys.push_back(escape_key);
  }
  // An ESC and a modifier letter whose write has ended are Alt with the
  // letter: what comes now was typed after them.
  if (!in_paste_ && now - last_byte_ >= typed_apart && waits_for_its_write()) {
    write_ended_ = true;
    const std::vector<std::uint16_t> alt = decode(false);
    write_ended_ = false;
    keys.insert(keys.end(), alt.begin(), alt.end());
  }
  pending_.append(bytes);
  last_byte_ = now;
  const std::vector<std::uint16_t> decoded = decode(false);
  keys.insert(keys.end(), decoded.begin(), decoded.end());
  return keys;
}

std::vector<std::uint16_t> KeyDecoder::resolve(Clock::time_point now) {
  end_paste_if_quiet(now);
  write_ended_ = now - last_byte_ >= typed_apart;
  std::vector<std::uint16_t> keys = decode(now - last_byte_ >= escape_delay_);
  write_ended_ = false;
  return keys;
}

// ESC and s, c or a, and nothing after them yet: in the same write a digit
// makes the fallback's function key (a macro's Esc s 1); a write that ends
// there is Alt with the letter (kitty's Alt-s).
bool KeyDecoder::waits_for_its_write() const {
  return discarding_ == Discard::nothing && pending_.size() == 2 && pending_[0] == escape &&
         match_fallback(pending_.substr(1), true).kind == FallbackMatch::Kind::undecided;
}

std::vector<std::uint16_t> KeyDecoder::finish() {
  in_paste_ = false;
  return decode(true);
}

std::vector<std::uint16_t> KeyDecoder::take_pasted() {
  return std::exchange(pasted_, {});
}

// The end of a paste that is not coming: what is pending of it (the start
// of an end sequence cut short) is decoded as usual, and dropped whole.
void KeyDecoder::end_paste_if_quiet(Clock::time_point now) {
  if (in_paste_ && now - last_byte_ >= paste_timeout) in_paste_ = false;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (in_paste_) return last_byte_ + paste_timeout;
  if (pending_.empty()) return std::nullopt;
  if (waits_for_its_write()) return last_byte_ + typed_apart;
  return last_byte_ + escape_delay_;
}

std::vector<std::uint16_t> KeyDecoder::decode(bool quiet) {
  std::vector<std::uint16_t> keys;
  // What follows a paste's start goes behind the paste, typed keys too.
  std::vector<std::uint16_t>* out = in_paste_ ? &pasted_ : &keys;
  // The decoded bytes are erased once at the end: erasing per key would make
  // a long read (a paste) quadratic.
  std::string_view rest = pending_;
  while (!rest.empty()) {
    if (!in_paste_ && discarding_ != Discard::nothing) {
      const Step step = discard(rest, quiet);
      rest.remove_prefix(step.length);
      discarding_ = step.then;
      if (discarding_ != Discard::nothing) break;  // the end is still to come
      continue;
    }
    Step step;
    const auto c = static_cast<unsigned char>(rest[0]);
    if (in_paste_) {
      step = decode_pasted(rest);
    } else if (rest.starts_with(paste_start)) {
      in_paste_ = true;
      pasted_text_ = PastedText{};
      out = &pasted_;
      step = {paste_start.size(), {}};
    } else if (c == escape) {
      step = decode_escape(rest, quiet);
    } else if (c >= 0x80) {
      step = decode_high_byte(rest, quiet);
    } else {
      step = {1, key_for_byte(c)};
    }
    if (step.length == 0) break;
    if (step.key) out->push_back(*step.key);
    discarding_ = step.then;
    rest.remove_prefix(step.length);
  }
  pending_.erase(0, pending_.size() - rest.size());
  // After the escape delay's quiet, a sequence left unfinished has ended.
  if (quiet) discarding_ = Discard::nothing;
  return keys;
}

// One byte of pasted text, or the paste's end.
KeyDecoder::Step KeyDecoder::decode_pasted(std::string_view bytes) {
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == escape) {
    if (bytes.starts_with(paste_end)) {
      in_paste_ = false;
      return {paste_end.size(), {}};
    }
    if (paste_end.starts_with(bytes)) return {};  // the end may be on its way
  }
  return {1, pasted_text_.key_for(c)};
}

// The rest of a sequence whose start has been dropped, up to and with its
// end; `then` stays set while the end has not come.
KeyDecoder::Step KeyDecoder::discard(std::string_view bytes, bool quiet) const {
  if (discarding_ == Discard::control_sequence || discarding_ == Discard::ss3_sequence) {
    const bool is_csi = discarding_ == Discard::control_sequence;
    std::size_t i = 0;
    while (i < bytes.size() &&
           (is_parameter(static_cast<unsigned char>(bytes[i])) ||
            (is_csi && is_intermediate(static_cast<unsigned char>(bytes[i]))))) {
      ++i;
    }
    if (i == bytes.size()) return {i, {}, discarding_};
    // A final byte ends it; any other byte is what comes next.
    return {is_final(static_cast<unsigned char>(bytes[i])) ? i + 1 : i, {}};
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // CAN and SUB cancel a string, as they cancel any sequence.
    if (c == can || c == sub || (c == bel && ends_at_bel(discarding_)) ||
        (c == c1::st && ends_at_c1_st(discarding_))) {
      return {i + 1, {}};
    }
    if (c == c1::utf8_lead && ends_at_utf8_st(discarding_)) {
      if (i + 1 == bytes.size()) return quiet ? Step{i + 1, {}} : Step{i, {}, discarding_};
      if (static_cast<unsigned char>(bytes[i + 1]) == c1::st) return {i + 2, {}};
    }
    if (c != escape) continue;
    if (i + 1 == bytes.size()) return quiet ? Step{i + 1, {}} : Step{i, {}, discarding_};
    // ESC \ is ST; an ESC before anything else ends the string unfinished
    // and starts a sequence of its own.
    return {bytes[i + 1] == '\\' ? i + 2 : i, {}};
  }
  return {bytes.size(), {}, discarding_};
}

// A byte beyond ASCII: a UTF-8 character, dropped whole so that none of its
// bytes is taken for a C1 control; or a C1 control itself, in one byte or,
// as a terminal in UTF-8 mode sends it, as the character U+0080 to U+009F.
KeyDecoder::Step KeyDecoder::decode_high_byte(std::string_view bytes, bool quiet) const {
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == c1::utf8_lead && bytes.size() > 1 &&
      c1::is_control(static_cast<unsigned char>(bytes[1]))) {
    Step step = decode_c1(bytes.substr(1), true, quiet);
    if (step.length > 0) ++step.length;
    return step;
  }
  if (const std::size_t length = pc::utf8::length_of(c); length > 1) {
    std::size_t i = 1;
    while (i < length && i < bytes.size() &&
           pc::utf8::is_continuation(static_cast<unsigned char>(bytes[i]))) {
      ++i;
    }
    if (i < length && i == bytes.size() && !quiet) return {};  // the rest may still come
    return {i, {}};
  }
  return decode_c1(bytes, false, quiet);
}

// `bytes` starts with a C1 control's byte; `in_utf8`: the control came as a
// UTF-8 character, and so does the ST that ends its string.
KeyDecoder::Step KeyDecoder::decode_c1(std::string_view bytes, bool in_utf8, bool quiet) const {
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == c1::csi) return decode_c1_control_sequence(bytes, '[', quiet);
  if (c == c1::ss3) return decode_c1_control_sequence(bytes, 'O', quiet);
  if (c1::introduces_string(c)) {
    if (c == c1::osc) return {1, {}, in_utf8 ? Discard::utf8_c1_osc : Discard::c1_osc};
    return {1, {}, in_utf8 ? Discard::utf8_c1_string : Discard::c1_string};
  }
  return {1, {}};
}

// 9Bh and 8Fh are ESC [ and ESC O in one byte: decoded as those, so that a
// key a terminal sends with 8-bit controls is still that key.
KeyDecoder::Step KeyDecoder::decode_c1_control_sequence(std::string_view bytes, char letter,
                                                        bool quiet) const {
  if (bytes.size() == 1) return quiet ? Step{1, {}} : Step{};
  std::string seven{escape, letter};
  seven.append(bytes.substr(1, max_sequence_length));
  Step step = decode_escape(seven, quiet);
  if (step.length > 0) --step.length;
  return step;
}

// terminfo's longest string that `bytes` start with, its key; a wait where
// a longer one may still come; nothing where none fits.
std::optional<KeyDecoder::Step> KeyDecoder::decode_terminfo_key(std::string_view bytes,
                                                                bool quiet) const {
  const Table& table = *terminfo_;
  for (std::size_t len = std::min(bytes.size(), table.longest); len >= 2; --len) {
    const Table::Entry* entry = table.find(bytes.substr(0, len));
    if (!entry) continue;
    if (len == bytes.size() && !quiet && table.extends(bytes)) return Step{};
    return Step{len, entry->key_code};
  }
  if (!quiet && table.extends(bytes)) return Step{};
  return std::nullopt;
}

// `bytes` starts with ESC.
KeyDecoder::Step KeyDecoder::decode_escape(std::string_view bytes, bool quiet) const {
  // A control sequence's own key comes first; terminfo's strings stand for
  // what is none by the grammar, or not a control sequence.
  const bool control_sequence = bytes.size() > 1 && (bytes[1] == '[' || bytes[1] == 'O');
  Step sequence;
  if (control_sequence) {
    sequence = decode_control_sequence(bytes, quiet);
    if (sequence.key || sequence.length == 0) return sequence;
  }
  if (const std::optional<Step> terminfo = decode_terminfo_key(bytes, quiet)) return *terminfo;
  if (control_sequence) return sequence;
  if (bytes.size() == 1) return quiet ? Step{1, escape_key} : Step{};

  const auto c = static_cast<unsigned char>(bytes[1]);
  if (introduces_string(c)) {
    // Alone, it is what Alt and that key send.
    if (bytes.size() == 2) return quiet ? Step{2, alt_key_for_byte(c)} : Step{};
    return {2, {}, c == osc_letter ? Discard::osc : Discard::string};
  }
  if (c == escape) {
    // Esc, Esc, digit: the fallback starts at the second Esc, and the
    // first is the Esc key.
    if (begins_fallback(bytes.substr(2))) return {1, escape_key};
    // Alt sent as an ESC prefix: ESC ESC O P is Alt-F1. There is no Alt of
    // an Alt: of three ESCs the first is an Esc key of its own.
    if (bytes.size() > 2 && bytes[2] == escape) return {1, escape_key};
    const Step inner = decode_escape(bytes.substr(1), quiet);
    if (inner.length == 0) return {};
    return {inner.length + 1, inner.key ? with_alt(*inner.key) : std::nullopt, inner.then};
  }
  // Esc and the keys of a function key of the fallback in one write (a
  // macro, tmux send-keys): the Esc key and those keys, which the fallback
  // makes into the function key. ESC and any other key in one write is Alt
  // with that key, as terminals send it (ESC s is Alt-s).
  if (begins_fallback(bytes.substr(1))) return {1, escape_key};
  if (bytes.size() == 2 && !quiet && !write_ended_ &&
      match_fallback(bytes.substr(1), true).kind == FallbackMatch::Kind::undecided) {
    return {};  // the digit may be in the rest of the write
  }
  // ESC before a byte beyond ASCII: only the ESC goes here.
  if (c >= 0x80) return {1, std::nullopt};
  return {2, alt_key_for_byte(c)};
}

// ESC [ (CSI) or ESC O (SS3): its extent by the syntax of control
// sequences, and the key it stands for; one that stands for none is
// dropped whole.
KeyDecoder::Step KeyDecoder::decode_control_sequence(std::string_view bytes, bool quiet) const {
  const bool is_csi = bytes[1] == '[';
  // A whole sequence: its key, if it ends with a final byte.
  const auto whole = [&](std::size_t length, bool ends_with_final) {
    if (!ends_with_final) return Step{length, {}};
    return Step{length, key_for_control_sequence(bytes.substr(0, length), family_)};
  };
  std::size_t i = 2;
  if (is_csi && bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's ESC [ [ X: one byte more.
    if (bytes.size() > 3) {
      const bool final = is_final(static_cast<unsigned char>(bytes[3]));
      return whole(final ? 4 : 3, final);
    }
  } else {
    // A CSI's parameter and intermediate bytes in any order: one out of
    // place (a parameter after an intermediate) makes it malformed, but it
    // still runs to its final byte, as a terminal parses it.
    while (i < bytes.size() &&
           (is_parameter(static_cast<unsigned char>(bytes[i])) ||
            (is_csi && is_intermediate(static_cast<unsigned char>(bytes[i]))))) {
      // rxvt's Shift suffix: CSI n $ of a key ends at the $, which
      // elsewhere is an intermediate byte.
      if (is_csi && bytes[i] == '$' && i > 2 && bytes.find_first_not_of("0123456789", 2) == i) {
        if (const Step key = whole(i + 1, true); key.key) return key;
      }
      ++i;
    }
    if (i < bytes.size()) {
      // A final byte ends the sequence; any other byte cannot belong to it and
      // starts what comes next.
      const bool final = is_final(static_cast<unsigned char>(bytes[i]));
      return whole(final ? i + 1 : i, final);
    }
  }
  // Too long to be a key: what has come is dropped, and the rest as it comes.
  if (bytes.size() >= max_sequence_length) {
    return {bytes.size(), {}, is_csi ? Discard::control_sequence : Discard::ss3_sequence};
  }
  if (!quiet) return {};
  // ESC [ or ESC O alone is what Alt-[ or Alt-O sends.
  if (bytes.size() == 2) return {2, alt_key_for_byte(static_cast<unsigned char>(bytes[1]))};
  return {bytes.size(), {}};
}

}  // namespace host
