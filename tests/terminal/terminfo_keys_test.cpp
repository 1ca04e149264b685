// The key sequences of real terminfo entries reach kivo as the keys of its
// help, through what the terminal reads from the entry.
#include "terminal/terminfo_keys.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pure/key_capabilities.h"
#include "support/test_support.h"
#include "terminal/pty_run.h"
#include "terminal/terminal.h"

namespace kivo {
namespace {

using Ms = KeyDecoder::Time;

std::vector<Key> DecodeWith(const std::vector<KeySequence>& learned, const std::string& bytes) {
  KeyDecoder d;
  LearnKeys(d, learned);
  d.Feed(bytes, Ms(1000));
  d.Tick(Ms(2000));
  std::vector<Key> out;
  while (auto k = d.Next()) out.push_back(*k);
  return out;
}

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += k.extended() ? "x" + std::to_string(k.scan) + " " : "c" + std::to_string(int{static_cast<uint8_t>(k.ch)}) + " ";
  return s;
}

const char* CapabilityOf(Key key) {
  for (const KeyCapability& c : KeyCapabilities())
    if (c.key == key) return c.name;
  return "?";
}

TEST(TerminfoKeys, EveryKeyOfTheHelpArrivesFromRealEntries) {
  // The extended keys of the help box and the title row, by their entries'
  // sequences; the ordinary ones are bytes any terminal sends as they are.
  const std::vector<Key> help_keys = {
      Key::Extended(scan::kUp),   Key::Extended(scan::kDown), Key::Extended(scan::kPgUp),
      Key::Extended(scan::kPgDn), Key::Extended(scan::kHome), Key::Extended(scan::kEnd),
      Key::Extended(scan::kDel),  Key::Extended(scan::kF1),   Key::Extended(scan::kF10),
  };
  const std::string ordinary = "\r\t +-FSZAfszaTUEV";
  int read = 0;
  for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color", "rxvt-unicode", "linux",
                           "st-256color", "foot"}) {
    SCOPED_TRACE(term);
    const auto keys = TerminfoKeysOf(term);
    if (!keys) {
      // foot's entry comes with foot-terminfo, where the release has it.
      if (std::string(term) != "foot") ADD_FAILURE() << "no terminfo entry; ./setup.sh test installs ncurses-term";
      continue;
    }
    ++read;
    for (const Key& want : help_keys) {
      const auto it = std::find_if(keys->begin(), keys->end(), [&](const KeySequence& k) { return k.key == want; });
      if (it == keys->end()) {
        ADD_FAILURE() << "the entry has no " << CapabilityOf(want);
        continue;
      }
      EXPECT_EQ(Show(DecodeWith(*keys, it->bytes)), Show({want})) << CapabilityOf(want);
    }
    // Every key the entry describes, and all of them typed in one go.
    std::string all;
    std::vector<Key> expected;
    for (const KeySequence& k : *keys) {
      EXPECT_EQ(Show(DecodeWith(*keys, k.bytes)), Show({k.key})) << CapabilityOf(k.key);
      all += k.bytes;
      expected.push_back(k.key);
    }
    for (char c : ordinary) {
      all += c;
      expected.push_back(Key::Char(c));
    }
    EXPECT_EQ(Show(DecodeWith(*keys, all)), Show(expected));
  }
  EXPECT_GE(read, 6);
  EXPECT_FALSE(TerminfoKeysOf("no-such-terminal-kivo"));
}

// An entry made here whose keys the built-in forms do not know: kivo knows
// them only from the entry, also through a real terminal.
class MadeUpEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto source = dir_.path() / "kivo-odd.src";
    std::ofstream(source) << "kivo-odd|a terminal with keys of its own,\n"
                             "\tcup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[2J, cols#80, lines#25,\n"
                             "\tkcuu1=\\E[99z, kcud1=\\E[98z, khome=\\EXh, kend=\\EXhe, kf1=\\E}1,\n"
                             "\tkdch1=\\177, kLFT5=\\E[77z,\n";
    const std::string command = "tic -x -o '" + dir_.path().string() + "' '" + source.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "tic (ncurses-bin) could not compile the entry";
    setenv("TERMINFO", dir_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("TERMINFO"); }
  testing::TempDir dir_;
};

TEST_F(MadeUpEntry, ItsKeysAreLearnedAndTheBuiltInFormsStay) {
  const auto keys = TerminfoKeysOf("kivo-odd");
  ASSERT_TRUE(keys);
  // kdch1 as DEL (a byte, not a sequence) is not taken: it stays Backspace.
  EXPECT_EQ(LearnKeys(*std::make_unique<KeyDecoder>(), *keys), 6);
  struct Case {
    const char* bytes;
    std::string learned, built_in;
  };
  for (const Case& c : {
           Case{"\x1b[99z", "x72 ", ""},
           {"\x1b[98z", "x80 ", ""},
           {"\x1bXhe", "x79 ", "c27 c88 c104 c101 "},
           {"\x1bXh", "x71 ", "c27 c88 c104 "},
           {"\x1b}1", "x59 ", "c27 c125 c49 "},
           {"\x1b[77z", "x115 ", ""},
           {"\x7f", "c8 ", "c8 "},
           {"\x1b[A\x1b[5~", "x72 x73 ", "x72 x73 "},
       }) {
    EXPECT_EQ(Show(DecodeWith(*keys, c.bytes)), c.learned) << c.bytes + 1;
    EXPECT_EQ(Show(DecodeWith({}, c.bytes)), c.built_in) << c.bytes + 1;
  }
}

TEST_F(MadeUpEntry, TheTerminalReadsTheEntryAtStart) {
  testing::PtyRun run("kivo-odd", 80, 25, [](testing::Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    child.Step();
    std::string keys;
    for (int i = 0; i < 3; ++i) {
      const Key k = t->Wait();
      keys += k.extended() ? "x" + std::to_string(k.scan) + " " : "c" + std::to_string(int{static_cast<uint8_t>(k.ch)}) + " ";
    }
    child.Step(keys);
  });
  run.UntilStep();
  run.Go();
  run.Type("\x1b[99z\x1b}1\x1b[77z");
  std::string keys;
  run.UntilStep(&keys);
  EXPECT_EQ(keys, "x72 x59 x115 ");
  run.Finish();
}

}  // namespace
}  // namespace kivo
