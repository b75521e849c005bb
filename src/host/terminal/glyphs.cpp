#include "host/terminal/glyphs.h"

#include <string_view>

namespace host {

namespace {

// The stand-in of every code, 16 a line. Where the mark below is 'a' it is a
// letter of the alternate set: q a horizontal line, x a vertical one, l k m j
// the corners, t u v w n the tees and the cross, 0 a block, a and h shades,
// and ` ~ f g y z { } , + - . diamond, bullet, degree, plus-minus, less and
// greater or equal, pi, pound and the four arrows.
constexpr std::string_view stand_ins =
    " oov`+^~#o#mfdd*"   // 00h
    "><|!PS_|-.+,L-^v"   // 10h
    " !\"#$%&'()*+,-./"  // 20h
    "0123456789:;<=>?"   // 30h
    "@ABCDEFGHIJKLMNO"   // 40h
    "PQRSTUVWXYZ[\\]^_"  // 50h
    "`abcdefghijklmno"   // 60h
    "pqrstuvwxyz{|}~^"   // 70h
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUc}YPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "haaxuuukkuxkjjjk"   // B0h
    "mvwtqnttmlvwtqnv"   // C0h
    "vwwmmllnnjl00000"   // D0h
    "aBG{SsutFOOd8fen"   // E0h
    "=gzy()/~f~.vn2# ";  // F0h

constexpr std::string_view alternate_marks =
    "....a..a........"   // 00h
    "........aaaa...."   // 10h
    "................"   // 20h
    "................"   // 30h
    "................"   // 40h
    "................"   // 50h
    "................"   // 60h
    "................"   // 70h
    "................"   // 80h
    "............a..."   // 90h
    "................"   // A0h
    "aaaaaaaaaaaaaaaa"   // B0h
    "aaaaaaaaaaaaaaaa"   // C0h
    "aaaaaaaaaaaaaaaa"   // D0h
    "...a............"   // E0h
    ".aaa....aa......";  // F0h

static_assert(stand_ins.size() == 256 && alternate_marks.size() == 256);

}  // namespace

FallbackGlyph fallback_glyph(std::uint8_t ch) {
  return {stand_ins[ch], alternate_marks[ch] == 'a'};
}

}  // namespace host
