/*
 * Feeds terminal byte sequences to the key decoder at chosen moments and compares the keys that
 * come out, by name, with what each sequence must give. Bytes go in through feed, which returns
 * the keys already settled; while the decoder still waits, because an ESC may be a key or a
 * beginning, it offers a deadline, and resolving at that moment settles what is pending. Two
 * helpers drive this cycle, one for a single write and one for writes spread over time. A large
 * table and a data file cover the sequences, further tests cover timing and splits, and the last
 * two check the lookups by terminfo number and by terminal type.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"
#include "support/terminal_keys.h"

namespace {

using host::KeyDecoder;
using Keys = std::vector<std::uint16_t>;
using std::chrono::milliseconds;

// The moment the tests count from. They hand every time to the decoder themselves, as t0 plus an
// offset, so a delay of a second costs no real waiting and the outcome does not depend on the
// machine's speed.
const KeyDecoder::Clock::time_point t0{std::chrono::seconds(1000)};

using test_support::TerminalKeys;

// Bytes as one terminal write, then time enough for everything to resolve.
template <typename Decoder>
Keys decode_all(Decoder& decoder, const std::string& bytes) {
  // Works with KeyDecoder and TerminalKeys alike, since it needs only feed, deadline and resolve.
  // Keys that need no waiting come back from feed and must stay ahead of those that resolve later.
  Keys keys = decoder.feed(bytes, t0);
  // Time jumps straight to each deadline. The loop ends only when the decoder has none left, so a
  // decoder that kept a deadline after resolving it would hang the test here.
  while (auto deadline = decoder.deadline()) {
    const Keys more = decoder.resolve(*deadline);
    keys.insert(keys.end(), more.begin(), more.end());
  }
  return keys;
}

// Bytes written at moments after t0, resolved as the terminal host does it:
// at every deadline that passes before the next bytes come, and at the end.
template <typename Decoder>
Keys typed(Decoder& decoder, const std::vector<std::pair<milliseconds, std::string>>& bytes) {
  Keys keys;
  // Keys from feed and from resolve go into one list in the order they come out, so the tests see
  // the same order as a reader of the keys would.
  const auto add = [&](const Keys& more) { keys.insert(keys.end(), more.begin(), more.end()); };
  for (const auto& [after, text] : bytes) {
    // A deadline at exactly the moment of the next bytes is resolved before they are fed, since
    // only a later one breaks the loop. That is why a digit arriving one full delay after an Esc
    // comes too late and gives Esc 1 instead of F1.
    while (auto deadline = decoder.deadline()) {
      if (*deadline > t0 + after) break;
      add(decoder.resolve(*deadline));
    }
    add(decoder.feed(text, t0 + after));
  }
  while (auto deadline = decoder.deadline()) add(decoder.resolve(*deadline));
  return keys;
}

// Keys are compared as text so that a failure shows key names instead of numbers. An empty list
// becomes (nothing), which is also what names({}) gives wherever a test expects no key; an extra
// or missing key changes the text, as in F1 against F1 2.
std::string names(const Keys& keys) {
  std::string out;
  for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
  return out.empty() ? "(nothing)" : out;
}

// One write and the keys it must give. The description serves twice, as the printed form of the
// case and, with its punctuation replaced, as the test's name, so it must be unique. An empty key
// list means the bytes are dropped without a trace.
struct DecodeCase {
  const char* what;
  std::string bytes;
  Keys keys;
  host::TerminalFamily family = host::TerminalFamily::standard;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case would be printed as a dump of the object's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.what;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

// A new decoder for each case keeps bytes left pending by one case from reaching the next.
TEST_P(DecodeTest, GivesTheKeyCodes) {
  const DecodeCase& c = GetParam();
  TerminalKeys decoder(c.family);
  EXPECT_EQ(names(decode_all(decoder, c.bytes)), names(c.keys));
}

// A std::string, so that + joins it to literals. It also avoids a trap: a hex escape in a literal
// takes every hex digit that follows, so \x1B before a digit or a letter from a to f would be read
// as one longer escape. The 8-bit cases below split their literals for the same reason.
const std::string esc = "\x1B";
const auto f11_is_shift_f1 = host::TerminalFamily::f11_is_shift_f1;

// An xterm modifier is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is Ctrl and
// Shift, 7 is Ctrl and Alt, 9 is Meta. A key has one code for one modifier, so Alt or Meta wins
// over Ctrl and Ctrl over Shift: 6 gives the Ctrl key, 7 the Alt key, and 17 none. The family
// matters where numbers overlap: ESC [25~ is Shift-F1 in the standard family but Shift-F3 where
// F11 is Shift-F1. In the expected codes the low byte holds the character a plain key types, as in
// 0x1E61 for a.
INSTANTIATE_TEST_SUITE_P(
    Terminals, DecodeTest,
    testing::Values(
        // xterm and everything that follows it
        DecodeCase{"xterm F1 as SS3 P", esc + "OP", {0x3B00}},
        DecodeCase{"xterm F4 as SS3 S", esc + "OS", {0x3E00}},
        DecodeCase{"xterm F5", esc + "[15~", {0x3F00}},
        DecodeCase{"xterm F6", esc + "[17~", {0x4000}},
        DecodeCase{"xterm F10", esc + "[21~", {0x4400}},
        DecodeCase{"xterm Shift-F1", esc + "[1;2P", {0x5400}},
        DecodeCase{"xterm Ctrl-F2", esc + "[1;5Q", {0x5F00}},
        DecodeCase{"xterm Alt-F3", esc + "[1;3R", {0x6A00}},
        DecodeCase{"xterm Shift-F5", esc + "[15;2~", {0x5800}},
        DecodeCase{"xterm Shift-F10", esc + "[21;2~", {0x5D00}},
        DecodeCase{"xterm Alt-F10", esc + "[21;3~", {0x7100}},
        DecodeCase{"xterm Ctrl-F9", esc + "[20;5~", {0x6600}},
        DecodeCase{"xterm Ctrl-Shift-F8 is Ctrl-F8", esc + "[19;6~", {0x6500}},
        DecodeCase{"xterm Ctrl-Alt-F4 is Alt-F4", esc + "[1;7S", {0x6B00}},
        DecodeCase{"xterm Meta-F1 is Alt-F1", esc + "[1;9P", {0x6800}},
        DecodeCase{"xterm F11 and Shift-F12 as the enhanced keyboard's",
                   esc + "[23~" + esc + "[24;2~",
                   {0x8500, 0x8800}},
        DecodeCase{"Konsole Shift-F1 as ESC O 2 P", esc + "O2P", {0x5400}},
        DecodeCase{"Konsole Ctrl-F2 as ESC O 5 Q", esc + "O5Q", {0x5F00}},
        DecodeCase{"SS3 Shift-F1 as ESC O 1;2 P", esc + "O1;2P", {0x5400}},
        // rxvt
        DecodeCase{"rxvt F1", esc + "[11~", {0x3B00}, f11_is_shift_f1},
        DecodeCase{"rxvt Ctrl-F1", esc + "[11^", {0x5E00}, f11_is_shift_f1},
        DecodeCase{"rxvt Shift-F2 with $", esc + "[12$", {0x5500}, f11_is_shift_f1},
        DecodeCase{"rxvt Ctrl-Shift-F10 is Ctrl-F10", esc + "[21@", {0x6700}, f11_is_shift_f1},
        DecodeCase{"rxvt Shift-F1 as F11", esc + "[23~", {0x5400}, f11_is_shift_f1},
        DecodeCase{"rxvt Shift-F3 as F13", esc + "[25~", {0x5600}, f11_is_shift_f1},
        DecodeCase{"rxvt Shift-F10 as F20", esc + "[34~", {0x5D00}, f11_is_shift_f1},
        DecodeCase{"rxvt Ctrl-Shift-F1 is Ctrl-F1", esc + "[23^", {0x5E00}, f11_is_shift_f1},
        DecodeCase{"rxvt's suffixes in any terminal", esc + "[11^", {0x5E00}},
        // the Linux console
        DecodeCase{"console F1", esc + "[[A", {0x3B00}},
        DecodeCase{"console F5", esc + "[[E", {0x3F00}},
        DecodeCase{"console Shift-F1 as F11", esc + "[23~", {0x5400}, f11_is_shift_f1},
        DecodeCase{"console Shift-F3 as F13", esc + "[25~", {0x5600}, f11_is_shift_f1},
        DecodeCase{"console Shift-F10 as F20", esc + "[34~", {0x5D00}, f11_is_shift_f1},
        // elsewhere F13 to F20 are Shift-F1 to Shift-F8, as terminfo counts
        DecodeCase{"F13 as Shift-F1", esc + "[25~", {0x5400}},
        DecodeCase{"F14 as Shift-F2", esc + "[26~", {0x5500}},
        DecodeCase{"F15 as Shift-F3", esc + "[28~", {0x5600}},
        DecodeCase{"F20 as Shift-F8", esc + "[34~", {0x5B00}},
        // Alt as an ESC prefix
        DecodeCase{"Alt-F1 as ESC ESC O P", esc + esc + "OP", {0x6800}},
        DecodeCase{"ESC before Shift-F1 is Alt-F1", esc + esc + "[1;2P", {0x6800}},
        DecodeCase{"Alt-F2 on the console", esc + esc + "[[B", {0x6900}},
        DecodeCase{"Alt-x", esc + "x", {0x2D00}}, DecodeCase{"Alt-Tab", esc + "\t", {0xA500}},
        DecodeCase{"Alt-minus", esc + "-", {0x8200}},
        DecodeCase{"Alt-Shift-1 as ESC !", esc + "!", {0x7800}},
        DecodeCase{"Alt-Shift-2 as ESC @", esc + "@", {0x7900}},
        DecodeCase{"Alt-Shift-0 as ESC )", esc + ")", {0x8100}},
        DecodeCase{"Alt-Shift-equals as ESC +", esc + "+", {0x8300}},
        DecodeCase{"Alt-Space", esc + " ", {0x3920}},
        DecodeCase{"Alt-Ctrl-A is Alt-A", esc + "\x01", {0x1E00}},
        DecodeCase{"Alt-Backspace is the enhanced keyboard's", esc + "\x7F", {0x0EF0}},
        DecodeCase{"Alt with a keypad digit has no code", esc + esc + "Oq", {}},
        DecodeCase{"Ctrl-Up is the enhanced keyboard's", esc + "[1;5A", {0x8D00}},
        DecodeCase{"Shift-Up is Up", esc + "[1;2A", {0x4800}},
        // the fallbacks
        DecodeCase{"Esc 1 is F1", esc + "1", {0x3B00}},
        DecodeCase{"Esc 9 is F9", esc + "9", {0x4300}},
        DecodeCase{"Esc 0 is F10", esc + "0", {0x4400}},
        DecodeCase{"Esc s 1 is Shift-F1", esc + "s1", {0x5400}},
        DecodeCase{"Esc c 2 is Ctrl-F2", esc + "c2", {0x5F00}},
        DecodeCase{"Esc a 0 is Alt-F10", esc + "a0", {0x7100}},
        DecodeCase{"Esc S 5 is Shift-F5", esc + "S5", {0x5800}},
        DecodeCase{"Esc p is F12, the screenshot key", esc + "p", {0x8600}},
        DecodeCase{"Esc P starts a DCS", esc + "P" + "7", {}},
        DecodeCase{"Esc s alone is Alt-S", esc + "s", {0x1F00}},
        DecodeCase{"Esc Esc 1 is Esc and F1", esc + esc + "1", {0x011B, 0x3B00}},
        DecodeCase{"Esc Esc a 2 is Esc and Alt-F2", esc + esc + "a2", {0x011B, 0x6900}},
        DecodeCase{"Esc s then a letter", esc + "sx", {0x1F00, 0x2D78}},
        DecodeCase{"a lone Esc", esc, {0x011B}},
        DecodeCase{"Esc Esc is Alt-Esc", esc + esc, {0x01F0}},
        DecodeCase{"three Escs are Esc and Alt-Esc", esc + esc + esc, {0x011B, 0x01F0}},
        DecodeCase{"many Escs before a key", std::string(50, '\x1B') + "OP",
                   [] {
                     // Of the fifty ESCs the last begins ESC O P and the one before it is the Alt
                     // prefix, which leaves 48 Esc keys ahead of Alt-F1. The parentheses matter:
                     // with braces this would be a list of two keys, 48 and 0x011B.
                     Keys keys(48, 0x011B);
                     keys.push_back(0x6800);
                     return keys;
                   }()},
        // single bytes
        DecodeCase{"Return", "\r", {0x1C0D}}, DecodeCase{"a pasted line end", "\n", {0x1C0D}},
        DecodeCase{"Backspace as DEL", "\x7F", {0x0E08}},
        DecodeCase{"Backspace as ^H", "\b", {0x0E08}}, DecodeCase{"Tab", "\t", {0x0F09}},
        DecodeCase{"letters and digits", "aA1-%", {0x1E61, 0x1E41, 0x0231, 0x0C2D, 0x0625}},
        DecodeCase{"Ctrl-C is a key", "\x03", {0x2E03}},
        DecodeCase{"Ctrl-Z and Ctrl-backslash are keys", "\x1A\x1C", {0x2C1A, 0x2B1C}},
        DecodeCase{"a multibyte character is dropped",
                   "\xC3\xBC"
                   "a",
                   {0x1E61}},
        // the keypad and the grey keys
        DecodeCase{"keypad 1", esc + "Oq", {0x4F31}},
        DecodeCase{"keypad 0 and 9", esc + "Op" + esc + "Oy", {0x5230, 0x4939}},
        DecodeCase{"keypad minus", esc + "Om", {0x4A2D}},
        DecodeCase{"keypad Enter", esc + "OM", {0x1C0D}},
        DecodeCase{"cursor up", esc + "[A", {0x4800}},
        DecodeCase{"cursor left in application mode", esc + "OD", {0x4B00}},
        DecodeCase{"Ctrl-Left", esc + "[1;5D", {0x7300}},
        DecodeCase{"Page Up", esc + "[5~", {0x4900}}, DecodeCase{"Shift-Tab", esc + "[Z", {0x0F00}},
        // what is not known is dropped whole
        DecodeCase{"bracketed paste start", esc + "[200~", {}},
        DecodeCase{"a device attributes answer", esc + "[?1;2c", {}},
        DecodeCase{"a position report other than S-F3's", esc + "[3;7R", {}},
        DecodeCase{"an unknown SS3", esc + "Oz", {}},
        DecodeCase{"unknown then a letter", esc + "[99~x", {0x2D78}},
        DecodeCase{"a key after a known one", esc + "[1;2Px", {0x5400, 0x2D78}},
        DecodeCase{"an ESC ends a broken sequence", esc + "[1" + esc + "OP", {0x3B00}},
        DecodeCase{"a long garbage sequence", esc + "[" + std::string(100, '1') + "~a", {0x1E61}},
        // the grammar's forms beyond the common ones, and what it reads as none
        DecodeCase{"xterm's modifier 1 is none", esc + "[1;1P" + esc + "[15;1~", {0x3B00, 0x3F00}},
        DecodeCase{"SS3 with xterm's modifiers on an arrow", esc + "O1;5A", {0x8D00}},
        DecodeCase{"CSI P is F1 as SS3 P is", esc + "[P", {0x3B00}},
        DecodeCase{"a modifier beyond Meta is none", esc + "[1;17P" + esc + "[15;17~", {}},
        DecodeCase{"three numbers are none", esc + "[15;2;1~", {}},
        DecodeCase{"a sub-parameter is none", esc + "[1;5:3P", {}},
        DecodeCase{"a private mark is none", esc + "[?1;2P", {}},
        DecodeCase{"a number no key has", esc + "[16~" + esc + "[9;2~", {}},
        DecodeCase{"rxvt's $ ends a key's number", esc + "[2$x", {0x5200, 0x2D78}},
        DecodeCase{"after another number $ is an intermediate byte", esc + "[99$x5", {0x0635}},
        DecodeCase{"rxvt's suffixes take no modifier", esc + "[11;5^", {}},
        DecodeCase{"a stream of unknown sequences",
                   esc + "[31;1;2;3x" + esc + "O9z" + esc + "[[Z" + esc + "[>0;1c" + "5",
                   {0x0635}},
        // control strings, the terminal's replies, are dropped whole
        DecodeCase{"an OSC title ended by BEL", esc + "]0;12ab\x07", {}},
        DecodeCase{
            "an OSC colour reply ended by ST", esc + "]11;rgb:0000/0000/0000" + esc + "\\", {}},
        DecodeCase{"a DCS reply", esc + "P1$r0m" + esc + "\\", {}},
        DecodeCase{"an APC", esc + "_Gi=1;OK" + esc + "\\", {}},
        DecodeCase{"a PM", esc + "^private" + esc + "\\", {}},
        DecodeCase{"an SOS", esc + "Xstring" + esc + "\\", {}},
        DecodeCase{"a long OSC", esc + "]52;c;" + std::string(5000, 'Q') + "\x07" + "a", {0x1E61}},
        DecodeCase{"a key after a string", esc + "]0;x\x07" + "5", {0x0635}},
        DecodeCase{"an ESC ends a string unfinished", esc + "]0;12ab" + esc + "OP", {0x3B00}},
        DecodeCase{"CAN ends a string", esc + "P12\x18" + "7", {0x0837}},
        // BEL ends an OSC only: DCS, SOS, PM and APC hold it and run to ST.
        DecodeCase{"a DCS holding a BEL", esc + "P12\x07" + "34" + esc + "\\7\r", {0x0837, 0x1C0D}},
        DecodeCase{"an APC holding a BEL", esc + "_a\x07" + "b" + esc + "\\7", {0x0837}},
        DecodeCase{"a PM holding a BEL", esc + "^a\x07" + "b" + esc + "\\7", {0x0837}},
        DecodeCase{"an SOS holding a BEL", esc + "Xa\x07" + "b" + esc + "\\7", {0x0837}},
        DecodeCase{"an 8-bit DCS holding a BEL",
                   "\x90"
                   "1\x07"
                   "2\x9C"
                   "7",
                   {0x0837}},
        DecodeCase{"a UTF-8 APC holding a BEL",
                   "\xC2\x9F"
                   "1\x07"
                   "2\xC2\x9C"
                   "7",
                   {0x0837}},
        DecodeCase{"an 8-bit OSC ended by BEL",
                   "\x9D"
                   "0;x\x07"
                   "7",
                   {0x0837}},
        DecodeCase{"a UTF-8 OSC ended by BEL",
                   "\xC2\x9D"
                   "0;x\x07"
                   "7",
                   {0x0837}},
        DecodeCase{"ESC ] alone is Alt-]", esc + "]", {*host::with_alt(*host::key_for_byte(']'))}},
        // 8-bit controls
        DecodeCase{"an 8-bit CSI F5",
                   "\x9B"
                   "15~",
                   {0x3F00}},
        DecodeCase{"an 8-bit SS3 F1", "\x8FP", {0x3B00}},
        DecodeCase{"an unknown 8-bit CSI", "\x9B?1;2c", {}},
        DecodeCase{"an 8-bit OSC ended by the 8-bit ST",
                   "\x9D"
                   "0;12ab\x9C"
                   "1",
                   {0x0231}},
        DecodeCase{"an 8-bit DCS ended by ESC \\",
                   "\x90"
                   "1$r" +
                       esc + "\\",
                   {}},
        DecodeCase{"a lone 8-bit CSI", "\x9B", {}},
        // 8-bit controls as a terminal in UTF-8 mode sends them: U+0080 to
        // U+009F as UTF-8
        DecodeCase{"a UTF-8 CSI F5",
                   "\xC2\x9B"
                   "15~",
                   {0x3F00}},
        DecodeCase{"a UTF-8 SS3 F1", "\xC2\x8FP", {0x3B00}},
        DecodeCase{"an unknown UTF-8 CSI", "\xC2\x9B?1;2c", {}},
        DecodeCase{"a UTF-8 OSC ended by the UTF-8 ST",
                   "\xC2\x9D"
                   "0;12ab\xC2\x9C"
                   "1",
                   {0x0231}},
        DecodeCase{"a UTF-8 OSC holding a 9Ch of a character",
                   "\xC2\x9D"
                   "0;\xC3\x9C"
                   "12ab\x07"
                   "1",
                   {0x0231}},
        DecodeCase{"a UTF-8 DCS ended by ESC \\",
                   "\xC2\x90"
                   "1$r" +
                       esc + "\\",
                   {}},
        DecodeCase{"a lone UTF-8 CSI", "\xC2\x9B", {}},
        DecodeCase{"a UTF-8 character's 9Bh is no CSI",
                   "\xC4\x9B"
                   "15",
                   {0x0231, 0x0635}}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and refuses
      // duplicates, so two descriptions that differ in punctuation alone would collide. For
      // example, Alt-x becomes Alt_x.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) {
        // The cast keeps a negative char away from isalnum, for which such a value is undefined.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

// One line of key_sequences.txt: the bytes, the key, and the families it
// holds for.
struct KnownSequence {
  // The line is kept as written to be shown when its sequence fails. The key stays empty when its
  // name cannot be parsed, so that the test can report the line instead of the reader dropping it.
  std::string line, bytes;
  std::optional<std::uint16_t> key;
  std::vector<host::TerminalFamily> families;
};

// The bytes written with \e for ESC, \\ for a backslash, \xNN for any byte.
std::string unescaped(const std::string& written) {
  std::string bytes;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is; the check also keeps
    // the branches below from reading past the end.
    if (written[i] != '\\' || i + 1 == written.size()) {
      bytes += written[i];
    } else if (written[i + 1] == 'e') {
      bytes += '\x1B';
      ++i;
    } else if (written[i + 1] == 'x' && i + 3 < written.size()) {
      // Exactly two digits are taken, unlike a C++ literal: \x9B15~ is the byte 9B and then 15~.
      // The condition above makes sure both digits exist, but not that they are hex, and stoi
      // throws when the first is not. Adding 3 here and 1 in the loop passes over the four
      // characters.
      bytes += static_cast<char>(std::stoi(written.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      // Any other escaped character stands for itself, which turns two backslashes into one. An \x
      // with fewer than two characters after it also ends here and gives a plain x.
      bytes += written[++i];
    }
  }
  return bytes;
}

// Reads the data file named by the build's macro. A file that cannot be opened gives no lines and
// so an empty list, which the caller must treat as a failure, or the test would pass without
// checking anything.
std::vector<KnownSequence> known_sequences() {
  std::vector<KnownSequence> known;
  std::ifstream file(CALBRIX_KEY_SEQUENCES);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string bytes, key, family;
    // Fields are split at white space, so a space within a sequence has to be written as \x20. The
    // third field may be absent, and then the family stays empty.
    fields >> bytes >> key >> family;
    KnownSequence k{line, unescaped(bytes), host::parse_key_name(key), {}};
    // Each name rules out the other family, so a line with no family holds for both and is tested
    // twice, once with each decoder.
    if (family != "f11_is_shift_f1") k.families.push_back(host::TerminalFamily::standard);
    if (family != "standard") k.families.push_back(f11_is_shift_f1);
    known.push_back(k);
  }
  return known;
}

// Every form a terminal sends for a PC key, read by the grammar and its
// short table of exceptions, gives the key it gave when the decoder
// looked every sequence up in a table of them: the same table, as data.
TEST(KeyDecoder, EveryKnownSequenceGivesItsKey) {
  const std::vector<KnownSequence> known = known_sequences();
  ASSERT_FALSE(known.empty()) << "no sequences read from " << CALBRIX_KEY_SEQUENCES;
  for (const KnownSequence& k : known) {
    SCOPED_TRACE(k.line);
    // This has to be a fatal assertion, since the key is dereferenced below. A bad name therefore
    // stops the test at its line, while a wrong key is only recorded and the remaining lines still
    // run.
    ASSERT_TRUE(k.key) << "not a key name";
    for (const host::TerminalFamily family : k.families) {
      KeyDecoder decoder(family);
      // The whole output is compared with a single name, so a sequence that gives its key and then
      // a stray one fails too.
      EXPECT_EQ(names(decode_all(decoder, k.bytes)), host::key_name(*k.key))
          << (family == f11_is_shift_f1 ? "f11_is_shift_f1" : "standard");
    }
  }
}

// The first write gives no key and no error: the decoder keeps the three bytes until the rest
// arrives and then gives a single Shift-F1, not an Esc followed by characters. The moments are
// passed to feed directly, without resolving anything in between.
TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(host::TerminalFamily::standard);
  EXPECT_EQ(names(decoder.feed(esc + "[1;", t0)), names({}));
  EXPECT_EQ(names(decoder.feed("2P", t0 + milliseconds(5))), "S-F1");
}

// Run with the default delay and a short one, to show that the deadline follows the constructor's
// argument. The empty braces stand for no terminfo sequences.
TEST(KeyDecoder, ALoneEscResolvesAfterTheEscapeDelay) {
  for (const milliseconds delay : {KeyDecoder::default_escape_delay, milliseconds(25)}) {
    SCOPED_TRACE(delay.count());
    KeyDecoder decoder(host::TerminalFamily::standard, {}, delay);
    EXPECT_EQ(names(decoder.feed(esc, t0)), names({}));
    ASSERT_TRUE(decoder.deadline());
    EXPECT_EQ(*decoder.deadline(), t0 + delay);
    // Resolving a millisecond early must give nothing and also keep the Esc pending, since the
    // next line still expects it. The deadline itself counts as reached, and after it the decoder
    // waits for nothing.
    EXPECT_EQ(names(decoder.resolve(t0 + delay - milliseconds(1))), names({}));
    EXPECT_EQ(names(decoder.resolve(t0 + delay)), "Esc");
    EXPECT_FALSE(decoder.deadline());
  }
}

// Typed by hand, the fallback's keys come one after the other; each within
// the escape delay of the one before, they are one function key. An Esc
// that times out, or that a key which makes no function key follows, is
// the Esc key, and what follows it is typed as it is.
TEST(KeyDecoder, HandTypedFallbacksWithinTheEscapeDelayGiveFunctionKeys) {
  // One piece of typing: the escape delay in force, the writes with their moments counted from t0,
  // and the names of the keys in order.
  struct Typing {
    const char* what;
    milliseconds delay;
    std::vector<std::pair<milliseconds, std::string>> bytes;  // the Esc at 0
    std::string keys;
  };
  const milliseconds standard = KeyDecoder::default_escape_delay;
  // The moment of a byte tells a held Alt from an Esc typed first: ESC and x in one write are A-x,
  // but 300 ms apart they are Esc x. The same goes for ESC s in one write, which is A-s with a
  // digit 300 ms later left alone, yet S-F1 when the digit comes at the same moment. Of 12 typed
  // after an Esc only the 1 is used up, and the 2 stays a key of its own.
  const std::vector<Typing> cases = {
      {"digit", standard, {{milliseconds(0), esc}, {milliseconds(800), "1"}}, "F1"},
      {"zero", standard, {{milliseconds(0), esc}, {milliseconds(300), "0"}}, "F10"},
      {"modifier and digit together",
       standard,
       {{milliseconds(0), esc}, {milliseconds(300), "a2"}},
       "A-F2"},
      {"modifier, then digit",
       standard,
       {{milliseconds(0), esc}, {milliseconds(900), "s"}, {milliseconds(1800), "1"}},
       "S-F1"},
      {"only the first digit",
       standard,
       {{milliseconds(0), esc}, {milliseconds(300), "12"}},
       "F1 2"},
      {"digit too late", standard, {{milliseconds(0), esc}, {standard, "1"}}, "Esc 1"},
      {"digit too late for a short delay",
       milliseconds(25),
       {{milliseconds(0), esc}, {milliseconds(300), "1"}},
       "Esc 1"},
      {"a letter typed after it is a key of its own",
       standard,
       {{milliseconds(0), esc}, {milliseconds(300), "x"}},
       "Esc x"},
      {"a modifier and a letter",
       standard,
       {{milliseconds(0), esc}, {milliseconds(300), "c"}, {milliseconds(600), "x"}},
       "Esc c x"},
      {"a modifier without a digit",
       standard,
       {{milliseconds(0), esc}, {milliseconds(300), "c"}},
       "Esc c"},
      {"a letter in the same write is Alt with it",
       standard,
       {{milliseconds(0), esc + "x"}},
       "A-x"},
      {"a modifier in the same write is Alt with it",
       standard,
       {{milliseconds(0), esc + "s"}},
       "A-s"},
      {"a modifier in the same write, then a digit typed",
       standard,
       {{milliseconds(0), esc + "s"}, {milliseconds(300), "1"}},
       "A-s 1"},
      {"a write of Esc s 1 split at the same moment",
       standard,
       {{milliseconds(0), esc + "s"}, {milliseconds(0), "1"}},
       "S-F1"},
  };
  for (const Typing& c : cases) {
    SCOPED_TRACE(c.what);
    // A decoder of its own for each case, because the delay is set at construction and nothing
    // pending may carry over.
    TerminalKeys decoder(host::TerminalFamily::standard, {}, c.delay);
    EXPECT_EQ(names(typed(decoder, c.bytes)), c.keys);
  }
}

// Esc typed twice by hand: the first is the Esc key, the second begins the
// function key. Written at one moment, ESC ESC is Alt with the key after it.
TEST(KeyDecoder, AnEscTypedBeforeAnotherIsTheEscKeyAtOnce) {
  TerminalKeys decoder(host::TerminalFamily::standard);
  EXPECT_EQ(
      names(typed(decoder,
                  {{milliseconds(0), esc}, {milliseconds(300), esc}, {milliseconds(600), "1"}})),
      "Esc F1");

  // The ESC ESC O P is cut after its first byte, but both writes carry the same moment, so the
  // result is Alt-F1 as if written at once. The time decides, not where one write ends.
  TerminalKeys split(host::TerminalFamily::standard);
  EXPECT_EQ(names(split.feed(esc, t0)), names({}));
  EXPECT_EQ(names(split.feed(esc + "OP", t0)), "A-F1");
  // Reuses the decoder, which works because the sequence before was complete and left nothing
  // pending. 200 ms apart, two ESCs are two Esc keys; in one write they would be Alt-Esc, as the
  // table above has it.
  EXPECT_EQ(names(typed(split, {{milliseconds(0), esc}, {milliseconds(200), esc}})), "Esc Esc");
}

// A terminal's sequence split across writes within the escape delay.
TEST(KeyDecoder, ASequenceSplitWithinTheEscapeDelayIsOneKey) {
  // Goes through typed, which resolves any deadline that passes in the 150 ms between the writes.
  // A decoder that gave up on an unfinished sequence sooner than that would fail here, though it
  // could pass the test above with its gap of 5 ms.
  KeyDecoder decoder(host::TerminalFamily::standard);
  EXPECT_EQ(names(typed(decoder, {{milliseconds(0), esc + "[1"}, {milliseconds(150), "5~"}})),
            "F5");
}

// Every form of sequence, split at any byte into writes within the escape
// delay, gives the key it gives in one write, or nothing: never a stray key.
TEST(KeyDecoder, EveryFormSplitAnywhereGivesWhatItGivesWhole) {
  // Each form comes with the name it gives when whole, or names({}) when it is dropped. The UTF-8
  // OSC contains the character C3 9C, whose second byte is also that of the 8-bit ST: split
  // between the two, the decoder must still remember the lead byte, or the string would end early
  // and 12ab would come out as keys.
  const std::vector<std::pair<std::string, std::string>> forms = {
      {esc + "[15~", "F5"},
      {esc + "[1;2P", "S-F1"},
      {esc + "OP", "F1"},
      {esc + "[?1;2c", names({})},
      {esc + "]0;12ab\x07", names({})},
      {esc + "]11;rgb:0000/0000/0000" + esc + "\\", names({})},
      {esc + "P1$r0m" + esc + "\\", names({})},
      {esc +
           "P1\x07"
           "2" +
           esc + "\\",
       names({})},
      {esc + "_Gi=1;OK" + esc + "\\", names({})},
      {esc + "^pm" + esc + "\\", names({})},
      {esc + "Xsos" + esc + "\\", names({})},
      {"\x9B"
       "15~",
       "F5"},
      {"\x9D"
       "0;12ab\x9C",
       names({})},
      {"\x90"
       "1$r0m" +
           esc + "\\",
       names({})},
      {"\xC2\x9B"
       "15~",
       "F5"},
      {"\xC2\x9D"
       "0;\xC3\x9C"
       "12ab\xC2\x9C",
       names({})},
      {esc + "[" + std::string(80, '1') + "~", names({})},
      // Malformed: a parameter byte after an intermediate one; still a
      // sequence to its final byte, short or too long to wait for.
      {esc + "[1!2~", names({})},
      {esc + "[2" + std::string(70, '!') + "4^", names({})},
      {esc + "O" + std::string(70, '1') + "P", names({})},
  };
  for (const auto& [bytes, expected] : forms) {
    // Starts at 1 and stops before the size, so both writes hold at least one byte and every inner
    // boundary is tried, including the one right after a lone ESC.
    for (std::size_t at = 1; at < bytes.size(); ++at) {
      SCOPED_TRACE(testing::PrintToString(bytes) + " split at " + std::to_string(at));
      TerminalKeys decoder(host::TerminalFamily::standard);
      // Half the delay lies between one write and the next, so the decoder is still entitled to
      // wait when the second part comes.
      const milliseconds later = KeyDecoder::default_escape_delay / 2;
      // The 7 sent last shows the state the decoder is left in. For ESC [15~ split after three
      // bytes, ESC [1 comes at 0, 5~ at half the delay and 7 at the full delay, and the result
      // must be F5 7. A decoder still inside a sequence would swallow the 7, and one that had
      // given up early would put stray keys before it.
      EXPECT_EQ(names(typed(decoder, {{milliseconds(0), bytes.substr(0, at)},
                                      {later, bytes.substr(at)},
                                      {later * 2, "7"}})),
                expected == names({}) ? "7" : expected + " 7");
    }
  }
}

// The a comes out of feed, whose result is not looked at here, so finish gives only what was still
// open. A sequence cut short is dropped without a key, while a lone ESC becomes the Esc key
// without waiting for its deadline. The decoder takes bytes again afterwards.
TEST(KeyDecoder, FinishResolvesWhatIsPending) {
  KeyDecoder decoder(host::TerminalFamily::standard);
  decoder.feed("a" + esc + "[1;", t0);
  EXPECT_EQ(names(decoder.finish()), names({}));
  decoder.feed(esc, t0);
  EXPECT_EQ(names(decoder.finish()), "Esc");
}

// terminfo's strings give keys where the grammar gives none; where it gives
// one, that one stays.
TEST(KeyDecoder, TerminfoSequencesAddToTheGrammarWithoutOverriding) {
  const std::vector<host::KeySequence> terminfo = {
      {esc + "OP", 0x1234},   // already known: F1 stays
      {esc + "[[F", 0x4000},  // new
      {esc + "[[F", 0x4100},  // the first of two counts
  };
  // All three rules show in one result. 0x1234 in place of F1 would mean that terminfo overrode
  // the grammar, and 0x4100 in place of F6 that the later duplicate won.
  KeyDecoder decoder(host::TerminalFamily::standard, terminfo);
  EXPECT_EQ(names(decode_all(decoder, esc + "OP" + esc + "[[F")), "F1 F6");
}

// The numbers run in blocks of twelve: plain, Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift. For 34, (34
// - 1) / 12 is 2 with remainder 9, so it is F10 in the Ctrl block, 0x6700. Two modifiers shrink to
// one as in the sequences, so 37 gives the same key as 25, and 61 the same as 49. 0 and 64 lie
// outside the range and give no key.
TEST(KeyDecoder, TerminfoFunctionKeysFollowTheConvention) {
  struct Case {
    int n;
    std::optional<std::uint16_t> key;
  };
  for (const Case& c : std::vector<Case>{{1, 0x3B00},
                                         {10, 0x4400},
                                         {11, 0x8500},
                                         {12, 0x8600},
                                         {24, 0x8800},
                                         {13, 0x5400},
                                         {22, 0x5D00},
                                         {25, 0x5E00},
                                         {34, 0x6700},
                                         {37, 0x5E00},
                                         {49, 0x6800},
                                         {58, 0x7100},
                                         {61, 0x6800},
                                         {64, std::nullopt},
                                         {0, std::nullopt}}) {
    EXPECT_EQ(host::terminfo_function_key(c.n), c.key) << "kf" << c.n;
  }
}

// The type may carry a suffix after a hyphen, as linux-16color does, or stand behind screen and a
// dot, where the inner terminal decides: screen.linux is in this family and plain screen is not.
TEST(KeyDecoder, TheFamilyIsTakenFromTheTerminalType) {
  for (const char* term : {"rxvt-unicode-256color", "rxvt", "linux", "linux-16color", "putty",
                           "Eterm-color", "screen.linux", "screen.rxvt", "kon"}) {
    EXPECT_EQ(host::family_for_term(term), f11_is_shift_f1) << term;
  }
  // Several of these come close to a name above, to show that neither a common beginning nor a
  // part of the name is enough: konsole begins with kon, mrxvt contains rxvt, and eterm differs
  // from Eterm in case only. An empty type falls back to the standard family.
  for (const char* term :
       {"xterm-256color", "st-256color", "xterm-kitty", "alacritty", "tmux-256color", "screen",
        "screen.xterm-256color", "konsole", "eterm", "mrxvt", ""}) {
    EXPECT_EQ(host::family_for_term(term), host::TerminalFamily::standard) << term;
  }
}

}  // namespace
