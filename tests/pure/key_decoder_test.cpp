/*
 * Drives a decoder that turns terminal bytes into keys, each a character or an extended scan code.
 * Time is passed in as plain numbers, so no test sleeps. Bytes enter through Feed, Tick settles an
 * unfinished start once its time is up, and Next hands out finished keys until none are left;
 * Deadline tells whether anything is still awaited. One table runs whole sequences, and the other
 * tests cut them, delay them, reset the decoder or teach it new ones.
 */
#include "pure/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {

// Shows keys in failure messages as Ext(scan) or Char(code).
void PrintTo(const Key& k, std::ostream* os) {
  // The cast to uint8_t keeps characters above 127 positive: '\x82' prints as Char(130), where a
  // signed char would give -126.
  if (k.extended()) *os << "Ext(" << int{k.scan} << ")";
  else *os << "Char(" << int{static_cast<uint8_t>(k.ch)} << ")";
}

namespace {

using Ms = KeyDecoder::Time;

Key X(uint8_t code) { return Key::Extended(code); }
Key C(char c) { return Key::Char(c); }

std::vector<Key> Drain(KeyDecoder& d) {
  std::vector<Key> out;
  while (auto k = d.Next()) out.push_back(*k);
  return out;
}

// Feeds the bytes in one read and lets the Escape timeout pass.
std::vector<Key> Decode(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes, Ms(1000));
  // A whole second is far past the 25 ms the lone Escape test allows, so a pending start is
  // settled before the keys are drained.
  d.Tick(Ms(2000));
  return Drain(d);
}

struct Case {
  const char* name;
  // A string with its own length, because one row is a single NUL byte, which a plain char pointer
  // would show as empty.
  std::string bytes;
  std::vector<Key> keys;
};

TEST(KeyDecoder, DecodesByteFormsToKeys) {
  // The number after the semicolon picks the modifier: "\x1b[1;2P" is Shift+F1, X(84), and
  // "\x1b[1;5P" is Ctrl+F1, X(94). Some literals are split, as in "\x80" "a", because a hex escape
  // takes every hex digit after it and would swallow the a.
  const std::vector<Case> cases = {
      {"printable ASCII", "aZ 9~", {C('a'), C('Z'), C(' '), C('9'), C('~')}},
      {"backspace DEL and BS", "\x7f\x08", {C(8), C(8)}},
      {"enter CR and LF", "\r\n", {C(13), C(13)}},
      {"tab", "\t", {C(9)}},
      {"control characters pass through", "\x03\x13\x1a", {C(3), C(19), C(26)}},
      {"NUL as Ctrl+@", std::string(1, '\0'), {X(3)}},
      {"UTF-8 to code page 437", "\xc3\xa9\xe2\x96\x91\xe2\x94\x80", {C('\x82'), C('\xb0'), C('\xc4')}},
      {"UTF-8 without a code page 437 form", "\xe2\x82\xac", {C('?')}},
      {"stray continuation byte", "\x80" "a", {C('?'), C('a')}},
      {"UTF-8 cut by an ASCII byte", "\xc3" "a", {C('?'), C('a')}},
      // xterm / VT220
      {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
      {"xterm Home End", "\x1b[H\x1b[F", {X(71), X(79)}},
      {"application cursor keys", "\x1bOA\x1bOD\x1bOH\x1bOF", {X(72), X(75), X(71), X(79)}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(63), X(64), X(65), X(66), X(67), X(68)}},
      {"VT220 F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {X(59), X(60), X(61), X(62)}},
      {"editing keypad", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", {X(71), X(82), X(83), X(79), X(73), X(81)}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {X(71), X(79)}},
      {"Ctrl+Left Right End with modifiers", "\x1b[1;5D\x1b[1;5C\x1b[1;5F", {X(115), X(116), X(117)}},
      {"Ctrl+End as tilde form", "\x1b[4;5~\x1b[8;5~", {X(117), X(117)}},
      {"old SS3 modifier form", "\x1bO5D\x1bO5C", {X(115), X(116)}},
      {"Shift+F1 xterm", "\x1b[1;2P", {X(84)}},
      {"Shift+F1 linux and rxvt", "\x1b[23~", {X(84)}},
      {"Shift+F10 linux and rxvt", "\x1b[34~", {X(93)}},
      {"Ctrl+F1 and Alt+F10", "\x1b[1;5P\x1b[21;3~", {X(94), X(113)}},
      {"Shift+arrow is the arrow", "\x1b[1;2A\x1b[b", {X(72), X(80)}},
      {"rxvt Ctrl+arrows", "\x1bOd\x1bOc", {X(115), X(116)}},
      {"rxvt Ctrl+End", "\x1b[8^", {X(117)}},
      {"Shift+Tab", "\x1b[Z", {X(15)}},
      {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {X(59), X(60), X(61), X(62), X(63)}},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOk", {C(13), C('0'), C('+')}},
      // Unknown sequences vanish whole; what follows is intact.
      {"unknown tilde number", "\x1b[99~x", {C('x')}},
      {"F11 with modifiers means nothing", "\x1b[23;5~y", {X(137), C('y')}},
      {"cursor position report", "\x1b[24;80Rz", {C('z')}},
      {"focus event", "\x1b[I\x1b[Oa", {C('a')}},
      {"SGR mouse report", "\x1b[<0;10;5Mb", {C('b')}},
      {"intermediate byte", "\x1b[2 qc", {C('c')}},
      {"linux console unknown", "\x1b[[Zd", {C('d')}},
      {"broken by a control byte", "\x1b[1;\x03", {C(3)}},
      // ESC that starts no sequence.
      {"ESC then a letter (Alt+letter)", "\x1bx", {C(27), C('x')}},
      {"ESC ESC then a sequence", "\x1b\x1b[A", {C(27), X(72)}},
      {"lone ESC after the timeout", "\x1b", {C(27)}},
      {"ESC [ alone after the timeout", "\x1b[", {C(27), C('[')}},
      {"unfinished sequence after the timeout", "\x1b[1;5", {}},
      {"unfinished UTF-8 after the timeout", "\xe2\x94", {C('?')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeAsOne) {
  const std::vector<std::pair<std::string, Key>> sequences = {
      {"\x1b[1;5D", X(115)}, {"\x1b[21~", X(68)}, {"\x1bOP", X(59)}, {"\x1b[[E", X(63)}, {"\xe2\x94\x80", C('\xc4')}};
  for (const auto& [bytes, key] : sequences) {
    // Cuts run from 1 to size - 1, so both reads hold at least one byte; the six bytes of
    // "\x1b[1;5D" give five pairs.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecoder d;
      d.Feed(bytes.substr(0, cut), Ms(0));
      // Ten milliseconds is inside the timeout, so a decoder that gave up on the first part too
      // early would show a key here.
      d.Tick(Ms(10));
      EXPECT_FALSE(d.Next()) << "cut " << cut;
      d.Feed(bytes.substr(cut), Ms(20));
      EXPECT_EQ(Drain(d), std::vector<Key>{key}) << "cut " << cut;
      // An empty deadline proves that no byte of the sequence is still held after its key came
      // out.
      EXPECT_FALSE(d.Deadline());
    }
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeoutOnly) {
  KeyDecoder d;
  d.Feed("\x1b", Ms(100));
  ASSERT_EQ(d.Deadline(), Ms(100) + KeyDecoder::kEscapeTimeout);
  // Fed at 100, the ESC falls due at 125: nothing may come out at 124, and reaching the deadline
  // exactly is enough to release the key.
  d.Tick(Ms(124));
  EXPECT_FALSE(d.Next());
  d.Tick(Ms(125));
  EXPECT_EQ(d.Next(), C(27));
  EXPECT_FALSE(d.Deadline());
}

TEST(KeyDecoder, TimeoutRunsFromTheLastByte) {
  // A sequence trickling in byte by byte stays one sequence.
  KeyDecoder d;
  d.Feed("\x1b", Ms(0));
  d.Feed("[", Ms(20));
  d.Feed("1", Ms(40));
  // The last byte came at 40, so only 20 ms have passed here. Counted from the ESC at 0, the wait
  // would be over and the sequence broken up.
  d.Tick(Ms(60));
  EXPECT_FALSE(d.Next());
  d.Feed(";5C", Ms(60));
  EXPECT_EQ(Drain(d), std::vector<Key>{X(116)});
}

TEST(KeyDecoder, EscapeOverdueBeforeNewBytesIsTheEscapeKey) {
  // No Tick came between the reads: the late bytes do not join the ESC.
  KeyDecoder d;
  d.Feed("\x1b", Ms(0));
  // Feed must compare its own time with the pending deadline before it takes the bytes: 200 is
  // long past 25, so the ESC comes out first.
  d.Feed("[A", Ms(200));
  EXPECT_EQ(Drain(d), (std::vector<Key>{C(27), C('['), C('A')}));
}

TEST(KeyDecoder, ResetDropsKeysAndUnfinishedInput) {
  KeyDecoder d;
  // Leaves two finished keys and an open sequence, so the checks cover both. If the open part
  // survived Reset, the A fed later would join it instead of coming out as a letter.
  d.Feed("ab\x1b[1", Ms(0));
  d.Reset();
  EXPECT_FALSE(d.Next());
  EXPECT_FALSE(d.Deadline());
  d.Feed("A", Ms(1));
  EXPECT_EQ(Drain(d), std::vector<Key>{C('A')});
}

TEST(KeyDecoder, OverlongGarbageIsDroppedNotAwaited) {
  KeyDecoder d;
  // These 102 bytes have no final byte. The decoder gives up on them by length and sets no
  // deadline, so the q that follows is a key and not the end of the sequence.
  d.Feed("\x1b[" + std::string(100, '1'), Ms(0));
  EXPECT_FALSE(d.Deadline());
  d.Feed("q", Ms(1));
  EXPECT_EQ(Drain(d), std::vector<Key>{C('q')});
}

TEST(KeyDecoder, LearnedSequencesComeBeforeTheBuiltInForms) {
  // A terminal's own description: an Up the built-in table does not know, a
  // Home that is the start of its End, and a Del where the built-in forms
  // say Ins.
  const auto learned = [] {
    KeyDecoder d;
    EXPECT_TRUE(d.Learn("\x1b[99z", X(scan::kUp)));
    EXPECT_TRUE(d.Learn("\x1bXh", X(scan::kHome)));
    // This one begins with the whole of Home's sequence, so after "\x1bXh" the decoder has to hold
    // Home back until another byte or the deadline decides.
    EXPECT_TRUE(d.Learn("\x1bXhe", X(scan::kEnd)));
    EXPECT_TRUE(d.Learn("\x1b[2~", X(scan::kIns)));
    EXPECT_TRUE(d.Learn("\x1b[2~", X(scan::kDel)));  // learned again: the new key
    // Returned by value, so each row and each cut starts with the same learned set and no bytes
    // left over from the one before.
    return d;
  };
  struct LearnedCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
    std::vector<Key> built_in;  // the same bytes without the learned ones
  };
  for (const LearnedCase& c : {
           LearnedCase{"unknown to the table", "\x1b[99z", {X(scan::kUp)}, {}},
           {"learned wins", "\x1b[2~", {X(scan::kDel)}, {X(scan::kIns)}},
           {"the longer one", "\x1bXhe", {X(scan::kEnd)}, {C(27), C('X'), C('h'), C('e')}},
           {"the shorter at the deadline", "\x1bXh", {X(scan::kHome)}, {C(27), C('X'), C('h')}},
           {"the shorter, then a byte", "\x1bXhq", {X(scan::kHome), C('q')}, {C(27), C('X'), C('h'), C('q')}},
           {"built-in forms still work", "\x1b[A\x1bOP\x1b[1;5D", {X(scan::kUp), X(scan::kF1), X(115)},
            {X(scan::kUp), X(scan::kF1), X(115)}},
           {"back to back", "\x1b[99z\x1b[99za", {X(scan::kUp), X(scan::kUp), C('a')}, {C('a')}},
       }) {
    KeyDecoder d = learned();
    d.Feed(c.bytes, Ms(1000));
    d.Tick(Ms(2000));
    EXPECT_EQ(Drain(d), c.keys) << c.name;
    // Decode builds a decoder that has learned nothing, so this shows which results come from
    // Learn and which the built-in forms give anyway.
    EXPECT_EQ(Decode(c.bytes), c.built_in) << c.name;
  }

  // Split anywhere, a learned sequence is still one key.
  const std::string up = "\x1b[99z";
  for (size_t cut = 1; cut < up.size(); ++cut) {
    KeyDecoder d = learned();
    d.Feed(up.substr(0, cut), Ms(0));
    d.Tick(Ms(10));
    EXPECT_FALSE(d.Next()) << "cut " << cut;
    d.Feed(up.substr(cut), Ms(20));
    EXPECT_EQ(Drain(d), std::vector<Key>{X(scan::kUp)}) << "cut " << cut;
  }
  // The start of the longer sequence waits only until the deadline.
  KeyDecoder d = learned();
  d.Feed("\x1bXh", Ms(0));
  d.Tick(Ms(10));
  EXPECT_FALSE(d.Next());
  d.Tick(Ms(0) + KeyDecoder::kEscapeTimeout);
  EXPECT_EQ(Drain(d), std::vector<Key>{X(scan::kHome)});
}

TEST(KeyDecoder, LearnsOnlySequencesThatBeginWithEscape) {
  KeyDecoder d;
  for (const char* bytes : {"", "\x1b", "a", "\x7f", "\x08", "\r"}) EXPECT_FALSE(d.Learn(bytes, X(scan::kDel))) << bytes;
  // This one does begin with ESC and is refused for its length of 103 bytes.
  EXPECT_FALSE(d.Learn("\x1b[" + std::string(100, '1') + "~", X(scan::kDel)));
  // The refused calls must leave ordinary input alone: DEL still decodes to 8, and a lone ESC to
  // 27 once its time is up.
  d.Feed("a\x7f\x1b", Ms(0));
  d.Tick(Ms(100));
  EXPECT_EQ(Drain(d), (std::vector<Key>{C('a'), C(8), C(27)}));
}

}  // namespace
}  // namespace kivo
