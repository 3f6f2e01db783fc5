// The serial EEPROM: reads, writes, erases and the lock through the bit
// lines, the buffer's limits, the reset delay, multi-read, a refused
// interface, and the contents through the NVRAM file and a state file.
#include "devices/eeprom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cpuintrf.h"
#include "fileio.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "support/state_file.h"
#include "ui/ui.h"

using namespace zolt_test;

namespace {

// Drives the emulated chip through its line functions and checks the answer three ways: by the
// bits shifted out, by the fields of the global eeprom_state and by the captured log lines.
// SetUp() starts a test from eeprom_interface_93c46, which is 64 words of 16 bits, locked and with
// the reset released. send() clocks a command in as text, and read_word() clocks a word back out
// and then resets the chip. The device is global, so a test that needs another interface calls
// start() again, and the next SetUp() puts the default back.
class Eeprom : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before start(): the state tests add no entries of their own, so clearing
    // later would drop what the set-up registered.
    state_save_clear_all();
    ui_clear_message();
    start(&eeprom_interface_93c46);
  }
  void TearDown() override { state_save_clear_all(); }

  // Sets the device up and lets go of its reset line.
  static void start(const EepromInterface* intf) {
    eeprom_setup(intf);
    eeprom_set_reset_line(CLEAR_LINE);
  }
  // Clocks in a text of '0' and '1', one rising edge a bit.
  static void send(const std::string& bits) {
    for (char b : bits) {
      // The data line must be settled before the clock rises. Driving the clock low first
      // guarantees an edge whatever level it was left at, and the clock ends high.
      eeprom_data_in_w(b == '1');
      eeprom_clock_line_w(CLEAR_LINE);
      eeprom_clock_line_w(ASSERT_LINE);
    }
  }
  static std::string bits(int value, int count) {
    std::string s;
    // The top bit goes first, the order the chip takes addresses and data in: bits(5, 6) is
    // "000101".
    for (int i = count - 1; i >= 0; i--) s += (value >> i) & 1 ? '1' : '0';
    return s;
  }
  // Starts a read of word `a` and shifts out 16 bits after the leading 0.
  static int read_word(int a) {
    send("110" + bits(a, 6));
    EXPECT_EQ(eeprom_data_out_r(), 0);
    int value = 0;
    for (int i = 0; i < 16; i++) {
      eeprom_clock_line_w(PULSE_LINE);
      value = (value << 1) | eeprom_data_out_r();
    }
    // The reset ends the read, but it also makes the next five data reads return 0. They are used
    // up here so that a later check of the data line does not see them.
    eeprom_set_reset_line(ASSERT_LINE);
    eeprom_set_reset_line(CLEAR_LINE);
    for (int i = 0; i < 5; i++) eeprom_data_out_r();
    return value;
  }
  // Sends 3 command bits, 6 address bits and 16 data bits, 25 in all, which stays below the 39 the
  // buffer holds. No reset is needed before the next command. While the chip is locked the word
  // stays as it was.
  static void write_word(int a, int value) { send("101" + bits(a, 6) + bits(value, 16)); }
  // Stores straight into the memory, past the lock and the serial lines. The high byte comes
  // first, so word 5 occupies bytes 10 and 11.
  static void preset_word(int a, int value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    std::copy(bytes, bytes + 2, eeprom_memory_pointer(nullptr) + 2 * a);
  }
};

TEST_F(Eeprom, SetUpFillsTheUsedBytesAndStartsLocked) {
  uint8_t* memory = eeprom_memory_pointer(nullptr);
  // 64 words of 16 bits take 128 bytes.
  EXPECT_TRUE(std::all_of(memory, memory + 128, [](uint8_t b) { return b == 0xff; }));
  EXPECT_EQ(eeprom_state.locked, 1);
  EXPECT_EQ(eeprom_state.sending, 0);
  EXPECT_EQ(eeprom_state.serial_count, 0);
}

TEST_F(Eeprom, AReadShiftsOutALeadingZeroThenTheWordFromTheTop) {
  preset_word(5, 0xa55a);
  LogCapture log;
  send("00110" + bits(5, 6));  // the leading zeros go to the '*'
  EXPECT_EQ(eeprom_data_out_r(), 0);
  std::string out;
  // Two pulses more than the word has bits: once the word is out the line reads 1, hence the "11"
  // at the end.
  for (int i = 0; i < 18; i++) {
    eeprom_clock_line_w(PULSE_LINE);
    out += eeprom_data_out_r() ? '1' : '0';
  }
  EXPECT_EQ(out, "1010010101011010" "11");
  EXPECT_EQ(log.lines, std::vector<std::string>{"EEPROM read a55a from address 05\n"});
}

TEST_F(Eeprom, OnlyEdgesWhileResetIsClearTakeBits) {
  preset_word(1, 0x8000);
  eeprom_set_reset_line(ASSERT_LINE);
  send("110000001");  // ignored under reset
  eeprom_set_reset_line(CLEAR_LINE);
  eeprom_data_in_w(1);
  eeprom_clock_line_w(ASSERT_LINE);  // already high: no edge
  eeprom_clock_line_w(ASSERT_LINE);
  EXPECT_EQ(eeprom_state.serial_count, 0);
  eeprom_clock_line_w(PULSE_LINE);  // a pulse is an edge at any level
  EXPECT_EQ(eeprom_state.serial_count, 1);
  // With the 1 taken by the pulse above, these bits complete "110000001", a read of word 1, whose
  // top bit is the 1 expected below.
  send("10000001");
  EXPECT_EQ(eeprom_state.sending, 1);
  eeprom_clock_line_w(PULSE_LINE);
  EXPECT_EQ(eeprom_data_out_r(), 1);
}

TEST_F(Eeprom, WritesAndErasesWaitForTheUnlockAndLockRefusesAgain) {
  preset_word(3, 0x1111);
  {
    LogCapture log;
    write_word(3, 0x1234);
    // The write is logged before the lock is tested, so a refused write leaves both lines.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"EEPROM write 1234 to address 03\n", "Error: EEPROM is locked\n"}));
    send("111" + bits(3, 6));
    EXPECT_EQ(log.lines.back(), "Error: EEPROM is locked\n");
  }
  EXPECT_EQ(read_word(3), 0x1111);

  LogCapture log;
  send("100110101");
  EXPECT_EQ(log.lines, std::vector<std::string>{"EEPROM unlock\n"});
  write_word(3, 0x1234);
  write_word(63, 0xbeef);
  EXPECT_EQ(read_word(3), 0x1234);
  EXPECT_EQ(read_word(63), 0xbeef);
  send("111" + bits(3, 6));
  EXPECT_EQ(read_word(3), 0x0000);

  send("100001111");
  EXPECT_EQ(eeprom_state.locked, 1);
  write_word(63, 0x0001);
  EXPECT_EQ(read_word(63), 0xbeef);
  // The log is searched rather than compared as a whole, because the writes and the resets and
  // reads in read_word() add lines of their own.
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "EEPROM lock\n"), log.lines.end());
}

TEST_F(Eeprom, AResetLogsThePendingBitsAndReadsZeroFiveTimes) {
  send("11");
  LogCapture log;
  eeprom_set_reset_line(ASSERT_LINE);
  EXPECT_EQ(log.lines, std::vector<std::string>{"EEPROM reset, buffer = 11\n"});
  std::string out;
  for (int i = 0; i < 7; i++) out += eeprom_data_out_r() ? '1' : '0';
  EXPECT_EQ(out, "0000011");
  eeprom_set_reset_line(ASSERT_LINE);  // nothing pending: no line
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Eeprom, TheFortiethBitIsDroppedWithAnError) {
  // Zeros never complete a command, since they are all absorbed by the leading '*'. The buffer
  // therefore fills up to its limit.
  send(std::string(39, '0'));
  EXPECT_EQ(eeprom_state.serial_count, 39);
  LogCapture log;
  send("1");
  EXPECT_EQ(log.lines, std::vector<std::string>{"error: EEPROM serial buffer overflow\n"});
  EXPECT_EQ(eeprom_state.serial_count, 39);
  EXPECT_EQ(std::string(eeprom_state.serial_buffer), std::string(39, '0'));
  eeprom_set_reset_line(ASSERT_LINE);
  eeprom_set_reset_line(CLEAR_LINE);
  EXPECT_EQ(eeprom_state.serial_count, 0);
}

TEST_F(Eeprom, MultiReadStepsAndWrapsTheAddress) {
  static const EepromInterface multi = {6,       16,      "*110", "*101", "*111", "*10000xxxx",
                                        nullptr, 1};
  start(&multi);
  EXPECT_EQ(eeprom_state.locked, 0);  // no unlock command: never locked
  preset_word(63, 0x8001);
  preset_word(0, 0xc003);
  LogCapture log;
  send("110" + bits(63, 6));
  EXPECT_EQ(eeprom_data_out_r(), 0);
  std::string out;
  // There is no new command between the words: 32 pulses run from word 63 straight into word 0.
  // The second word has no leading 0 in front of it.
  for (int i = 0; i < 32; i++) {
    eeprom_clock_line_w(PULSE_LINE);
    out += eeprom_data_out_r() ? '1' : '0';
  }
  EXPECT_EQ(out, "1000000000000001" "1100000000000011");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"EEPROM read 8001 from address 3f\n", "EEPROM read c003 from address 00\n"}));
}

TEST_F(Eeprom, PatternsWithOtherCharactersMatchNothing) {
  static const EepromInterface odd = {6, 16, "*11z", "*101", nullptr, nullptr, nullptr, 0};
  start(&odd);
  send("110" + bits(1, 6) + "110");
  EXPECT_EQ(eeprom_state.sending, 0);
  // 'x' takes either bit.
  static const EepromInterface any = {6, 16, "*1x0", "*101", nullptr, nullptr, nullptr, 0};
  start(&any);
  send("100" + bits(1, 6));
  EXPECT_EQ(eeprom_state.sending, 1);
}

TEST_F(Eeprom, AnInterfaceTooLargeIsRefusedAndLeavesTheDeviceInert) {
  // 11 address bits and 16 data bits ask for 2048 words, or 4096 bytes, against a memory of 1024.
  static const EepromInterface big = {11, 16, "*110", "*101", "*111", nullptr, nullptr, 0};
  eeprom_preset_data(std::vector<uint8_t>(1024, 0x5a).data(), 1024);
  start(&big);
  EXPECT_STREQ(ui_last_message(), "EEPROM larger than eeprom allows");
  uint8_t* memory = eeprom_memory_pointer(nullptr);
  EXPECT_TRUE(std::all_of(memory, memory + 1024, [](uint8_t b) { return b == 0x5a; }));
  LogCapture log;
  send("110000000");
  eeprom_set_reset_line(ASSERT_LINE);
  // A working chip would read 0 here, just after a reset; the refused one gives the idle 1.
  EXPECT_EQ(eeprom_data_out_r(), 1);
  EXPECT_EQ(eeprom_state.serial_count, 0);
  EXPECT_TRUE(log.lines.empty());
  FakeFileHandle* f = temp_handle();
  eeprom_save(f);
  EXPECT_EQ(osd_flength(f), 0);
  osd_fclose(f);

  start(&eeprom_interface_93c46);  // a valid set-up brings it back
  // The set-up also refills the used bytes with 0xff, so nothing is left of the 0x5a pattern.
  EXPECT_EQ(read_word(0), 0xffff);
}

TEST_F(Eeprom, APresetTakesAtMostTheMemory) {
  std::vector<uint8_t> data(2000);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7);
  eeprom_preset_data(data.data(), static_cast<int>(data.size()));
  int length = 0;
  uint8_t* memory = eeprom_memory_pointer(&length);
  EXPECT_EQ(memory, eeprom_state.memory);
  EXPECT_EQ(length, 1024);
  EXPECT_TRUE(std::equal(memory, memory + 1024, data.begin()));
  // Word 1 is made of bytes 2 and 3, which hold 14 and 21, so it reads 0x0e15.
  EXPECT_EQ(read_word(1), (7 * 2) << 8 | (7 * 3));
}

TEST_F(Eeprom, TheNvramFileHoldsTheUsedBytes) {
  eeprom_preset_data(std::vector<uint8_t>(1024, 0).data(), 1024);
  eeprom_nvram_handler(nullptr, 0);  // no file: all 0xff
  eeprom_set_reset_line(CLEAR_LINE);
  EXPECT_EQ(read_word(0), 0xffff);
  EXPECT_EQ(read_word(63), 0xffff);
  EXPECT_EQ(eeprom_memory_pointer(nullptr)[128], 0);  // beyond the used part

  send("100110000");
  // Flipping the top bit makes the two bytes of a word differ, so swapped bytes would show: word 1
  // is 0x8101, not 0x0181.
  for (int a = 0; a < 64; a++) write_word(a, a * 0x0101 ^ 0x8000);
  FakeFileHandle* f = temp_handle();
  eeprom_nvram_handler(f, 1);
  ASSERT_EQ(osd_flength(f), 128);
  std::vector<uint8_t> file(128);
  osd_fseek(f, 0, SEEK_SET);
  osd_fread(f, file.data(), 128);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), eeprom_memory_pointer(nullptr)));

  // The memory is zeroed and the file rewound, so the words read below can only come from the
  // file.
  eeprom_preset_data(std::vector<uint8_t>(1024, 0).data(), 1024);
  osd_fseek(f, 0, SEEK_SET);
  eeprom_nvram_handler(f, 0);
  osd_fclose(f);
  eeprom_set_reset_line(CLEAR_LINE);
  // The chip was unlocked for the writes above, so it is the load that locked it again.
  EXPECT_EQ(eeprom_state.locked, 1);
  for (int a = 0; a < 64; a++) EXPECT_EQ(read_word(a), a * 0x0101 ^ 0x8000) << a;
}

TEST_F(Eeprom, AStateLoadPicksUpMidCommand) {
  send("100110000");
  write_word(9, 0x7e81);
  send("0011");  // a read of word 9 under way
  const std::vector<uint8_t> state = save_state_bytes();

  send("0" + bits(9, 6));  // completes it here, to compare
  const EepromState reference = eeprom_state;
  // Spoils the pending bits and the memory, so that the checks after the load depend on what the
  // state restored.
  eeprom_set_reset_line(ASSERT_LINE);
  send("1");
  eeprom_preset_data(std::vector<uint8_t>(1024, 0).data(), 1024);
  eeprom_set_reset_line(CLEAR_LINE);

  load_state_bytes(state);
  EXPECT_EQ(std::string(eeprom_state.serial_buffer), "0011");
  EXPECT_EQ(eeprom_state.locked, 0);
  EXPECT_EQ(eeprom_state.reset_line, 0);
  send("0" + bits(9, 6));
  EXPECT_EQ(eeprom_state.data_bits_value, reference.data_bits_value);
  EXPECT_EQ(eeprom_state.address, 9);
  EXPECT_EQ(eeprom_data_out_r(), 0);
  int value = 0;
  for (int i = 0; i < 16; i++) {
    eeprom_clock_line_w(PULSE_LINE);
    value = (value << 1) | eeprom_data_out_r();
  }
  EXPECT_EQ(value, 0x7e81);
}

// A file's serial count below 0 starts the bits afresh at the next bit
// (nothing is written before the buffer).
TEST_F(Eeprom, AStateLoadedSerialCountBelowZeroStartsTheBitsAfresh) {
  send("11");
  // Set by hand and then passed through a save and a load, so that the bad count arrives the way a
  // file would bring it.
  eeprom_state.serial_count = -3;
  load_state_bytes(save_state_bytes());
  send("1");
  EXPECT_EQ(eeprom_state.serial_count, 1);
  EXPECT_EQ(std::string(eeprom_state.serial_buffer), "1");
}

}  // namespace
