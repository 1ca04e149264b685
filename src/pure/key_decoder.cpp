#include "pure/key_decoder.h"

#include <array>
#include <vector>

#include "pure/cp437.h"

namespace kivo {
namespace {

constexpr char kEsc = 0x1b;
// A sequence longer than this is garbage; it is dropped rather than awaited.
constexpr size_t kMaxSequence = 64;

// Keys that come as escape sequences, and the codes a PC keyboard gives for
// each alone and with Shift, Ctrl or Alt held (0: no key).
enum class Named { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
                   kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kTab, kNone };

struct Codes {
  uint8_t plain, shift, ctrl, alt;
};

Codes CodesOf(Named key) {
  const int k = static_cast<int>(key);
  if (k <= static_cast<int>(Named::kF10)) {
    const auto i = static_cast<uint8_t>(k);
    return {static_cast<uint8_t>(scan::kF1 + i), static_cast<uint8_t>(84 + i), static_cast<uint8_t>(94 + i),
            static_cast<uint8_t>(104 + i)};
  }
  switch (key) {
    case Named::kF11: return {133, 135, 137, 139};
    case Named::kF12: return {134, 136, 138, 140};
    case Named::kHome: return {scan::kHome, scan::kHome, 119, 151};
    case Named::kUp: return {scan::kUp, scan::kUp, 141, 152};
    case Named::kPgUp: return {scan::kPgUp, scan::kPgUp, 132, 153};
    case Named::kLeft: return {scan::kLeft, scan::kLeft, scan::kCtrlLeft, 155};
    case Named::kRight: return {scan::kRight, scan::kRight, scan::kCtrlRight, 157};
    case Named::kEnd: return {scan::kEnd, scan::kEnd, scan::kCtrlEnd, 159};
    case Named::kDown: return {scan::kDown, scan::kDown, 145, 160};
    case Named::kPgDn: return {scan::kPgDn, scan::kPgDn, 118, 161};
    case Named::kIns: return {scan::kIns, scan::kIns, 146, 162};
    case Named::kDel: return {scan::kDel, scan::kDel, 147, 163};
    case Named::kTab: return {0, 15, 148, 165};  // plain Tab is the character 9
    default: return {0, 0, 0, 0};
  }
}

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Mods ModsOf(int param) {
  Mods m;
  if (param < 2) return m;
  const int bits = param - 1;
  m.shift = (bits & 1) != 0;
  m.alt = (bits & 2) != 0 || (bits & 8) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

// Alt wins over Ctrl, Ctrl over Shift, as on a PC keyboard.
std::optional<Key> PcKey(Named key, Mods m) {
  if (key == Named::kNone) return std::nullopt;
  const Codes c = CodesOf(key);
  const uint8_t code = m.alt ? c.alt : m.ctrl ? c.ctrl : m.shift ? c.shift : c.plain;
  if (code == 0) return std::nullopt;
  return Key::Extended(code);
}

// Splits "1;5" into numbers; an empty field is -1.
std::vector<int> Params(std::string_view text) {
  std::vector<int> out;
  int value = -1;
  for (char c : text) {
    if (c == ';' || c == ':') {
      out.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 100000) value = 100000;
    }
  }
  out.push_back(value);
  return out;
}

int ParamAt(const std::vector<int>& p, size_t i) { return i < p.size() ? p[i] : -1; }

// Keys named by the number of a "ESC [ n ~" sequence.
Named TildeKey(int n, Mods& m) {
  switch (n) {
    case 1: case 7: return Named::kHome;
    case 2: return Named::kIns;
    case 3: return Named::kDel;
    case 4: case 8: return Named::kEnd;
    case 5: return Named::kPgUp;
    case 6: return Named::kPgDn;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<Named>(static_cast<int>(Named::kF1) + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<Named>(static_cast<int>(Named::kF6) + n - 17);
    default: break;
  }
  // The Linux console and rxvt send F11/F12 codes for Shift+F1/F2 and the
  // following ones for Shift+F3..F10; F11 and F12 mean nothing to the program.
  static constexpr std::array<int, 10> kShifted = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (size_t i = 0; i < kShifted.size(); ++i) {
    if (kShifted[i] != n) continue;
    if (i < 2 && (m.alt || m.ctrl || m.shift)) return i == 0 ? Named::kF11 : Named::kF12;
    m.shift = true;
    return static_cast<Named>(static_cast<int>(Named::kF1) + static_cast<int>(i));
  }
  return Named::kNone;
}

// Keys named by the final letter of a CSI or SS3 sequence.
Named LetterKey(char final) {
  switch (final) {
    case 'A': return Named::kUp;
    case 'B': return Named::kDown;
    case 'C': return Named::kRight;
    case 'D': return Named::kLeft;
    case 'H': return Named::kHome;
    case 'F': return Named::kEnd;
    case 'P': return Named::kF1;
    case 'Q': return Named::kF2;
    case 'R': return Named::kF3;
    case 'S': return Named::kF4;
    default: return Named::kNone;
  }
}

std::optional<Key> CsiKey(std::string_view params, char final) {
  // Private forms (mouse reports, device answers) are never keys.
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
    return std::nullopt;
  const std::vector<int> p = Params(params);
  Mods m = ModsOf(ParamAt(p, 1));
  switch (final) {
    case '~': case '$': case '^': case '@': {
      if (final == '$' || final == '@') m.shift = true;
      if (final == '^' || final == '@') m.ctrl = true;
      const Named key = TildeKey(ParamAt(p, 0), m);
      return PcKey(key, m);
    }
    case 'Z':
      m.shift = true;
      return PcKey(Named::kTab, m);
    case 'a': case 'b': case 'c': case 'd': {  // rxvt Shift+cursor keys
      static constexpr std::array<Named, 4> kKeys = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
      m.shift = true;
      return PcKey(kKeys[static_cast<size_t>(final - 'a')], m);
    }
    default: {
      // A first parameter other than 1 makes a letter final something else
      // (ESC [ 24 ; 80 R is a cursor report, not Ctrl+F3).
      const int first = ParamAt(p, 0);
      if (first > 1) return std::nullopt;
      return PcKey(LetterKey(final), m);
    }
  }
}

std::optional<Key> Ss3Key(std::string_view params, char final) {
  // Keypad keys in application mode.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final == 'M') return Key::Char(keych::kEnter);
  if (final == 'X') return Key::Char('=');
  if (final >= 'j' && final <= 'y') return Key::Char(kKeypad[static_cast<size_t>(final - 'j')]);
  const std::vector<int> p = Params(params);
  // Old forms carry the modifier alone (ESC O 5 D), newer ones after a 1.
  Mods m = ModsOf(p.size() == 1 ? p[0] : ParamAt(p, 1));
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl+cursor keys
    static constexpr std::array<Named, 4> kKeys = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
    m.ctrl = true;
    return PcKey(kKeys[static_cast<size_t>(final - 'a')], m);
  }
  return PcKey(LetterKey(final), m);
}

Key OrdinaryKey(uint8_t b) {
  switch (b) {
    case 0: return Key::Extended(3);  // Ctrl+@, as the PC gives it
    case 127: return Key::Char(keych::kBackspace);
    case '\n': return Key::Char(keych::kEnter);
    default: return Key::Char(static_cast<char>(b));
  }
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Time now) {
  if (bytes.empty()) return;
  Tick(now);
  partial_.append(bytes);
  last_byte_ = now;
  Decode();
}

void KeyDecoder::Tick(Time now) {
  if (auto deadline = Deadline(); deadline && now >= *deadline) Expire();
}

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  if (partial_.empty()) return std::nullopt;
  return last_byte_ + kEscapeTimeout;
}

void KeyDecoder::Reset() {
  partial_.clear();
  keys_.clear();
}

bool KeyDecoder::Learn(std::string_view sequence, Key key) {
  if (sequence.size() < 2 || sequence.size() > kMaxSequence || sequence[0] != kEsc) return false;
  for (Learned& l : learned_) {
    if (l.sequence == sequence) {
      l.key = key;
      return true;
    }
  }
  learned_.push_back(Learned{std::string(sequence), key});
  return true;
}

size_t KeyDecoder::LearnedMatch(std::string_view in, Key* key, bool* waits) const {
  size_t best = 0;
  *waits = false;
  for (const Learned& l : learned_) {
    if (in.starts_with(l.sequence)) {
      if (l.sequence.size() > best) {
        best = l.sequence.size();
        *key = l.key;
      }
    } else if (l.sequence.size() > in.size() && std::string_view(l.sequence).starts_with(in)) {
      *waits = true;
    }
  }
  return best;
}

void KeyDecoder::Decode() {
  std::string_view in = partial_;
  while (!in.empty()) {
    const auto b = static_cast<uint8_t>(in[0]);
    size_t used = 1;
    if (b == kEsc) {
      used = DecodeEscape(in);
    } else if (b >= 0x80) {
      used = DecodeUtf8(in);
    } else {
      Emit(OrdinaryKey(b));
    }
    if (used == 0) break;  // unfinished: wait for more bytes or the deadline
    in.remove_prefix(used);
  }
  partial_.erase(0, partial_.size() - in.size());
}

size_t KeyDecoder::DecodeEscape(std::string_view in) {
  if (!learned_.empty()) {
    Key key;
    bool waits = false;
    const size_t n = LearnedMatch(in, &key, &waits);
    if (waits) return 0;  // a longer learned sequence may be coming
    if (n > 0) {
      Emit(key);
      return n;
    }
  }
  if (in.size() < 2) return 0;
  const char intro = in[1];
  if (intro != '[' && intro != 'O') {
    Emit(Key::Char(keych::kEsc));  // the byte after it is decoded on its own
    return 1;
  }
  size_t i = 2;
  if (intro == '[' && i < in.size() && in[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (in.size() < 4) return 0;
    const char f = in[3];
    if (f < 0x40 || f > 0x7e) return 3;  // broken: drop the prefix, decode the byte afresh
    if (f >= 'A' && f <= 'E') Emit(Key::Extended(static_cast<uint8_t>(scan::kF1 + (f - 'A'))));
    return 4;
  }
  const size_t params_begin = i;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3f) ++i;
  const size_t params_end = i;
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2f) ++i;
  if (i == in.size()) return in.size() > kMaxSequence ? in.size() : 0;
  const char final = in[i];
  if (final < 0x40 || final > 0x7e) return i;  // broken: drop it, decode the byte afresh
  const std::string_view params = in.substr(params_begin, params_end - params_begin);
  const bool intermediates = params_end != i;
  if (!intermediates) {
    const std::optional<Key> key = intro == '[' ? CsiKey(params, final) : Ss3Key(params, final);
    if (key) Emit(*key);
  }
  return i + 1;
}

size_t KeyDecoder::DecodeUtf8(std::string_view in) {
  const auto lead = static_cast<uint8_t>(in[0]);
  size_t len = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    Emit(Key::Char('?'));
    return 1;
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= in.size()) return 0;
    const auto b = static_cast<uint8_t>(in[i]);
    if (!IsContinuation(b)) {
      Emit(Key::Char('?'));
      return i;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  const uint8_t ch = UnicodeToCp437(cp);
  Emit(Key::Char(static_cast<char>(ch == 0 ? '?' : ch)));
  return len;
}

void KeyDecoder::Expire() {
  // No more bytes are coming: the longest learned sequence the input holds
  // is the key, and what follows it is decoded afresh.
  while (!partial_.empty() && partial_[0] == kEsc && !learned_.empty()) {
    Key key;
    bool waits = false;
    const size_t n = LearnedMatch(partial_, &key, &waits);
    if (n == 0) break;
    Emit(key);
    partial_.erase(0, n);
    Decode();
  }
  if (partial_.empty()) return;
  if (partial_[0] == kEsc) {
    // ESC alone is the Escape key; ESC [ or ESC O alone is Alt+[ or Alt+O.
    if (partial_.size() <= 2) {
      Emit(Key::Char(keych::kEsc));
      if (partial_.size() == 2) Emit(Key::Char(partial_[1]));
    }
    // A longer unfinished sequence is dropped.
  } else {
    Emit(Key::Char('?'));  // an unfinished UTF-8 character
  }
  partial_.clear();
}

}  // namespace kivo
