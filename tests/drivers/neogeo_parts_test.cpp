// The Neo-Geo board's smaller parts on their own: the calendar chip, the
// interrupt registers, the memory card and its files, the backup SRAM lock
// and the NVRAM file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/neogeo.h"
#include "fileio.h"
#include "support/file_handles.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/neo_rig.h"
#include "support/zipbuilder.h"

using namespace zolt_test;

// --- Calendar -----------------------------------------------------------------

namespace {

// Seconds, minutes, hours, day and year are packed BCD, so 59 is written 0x59. The month is a
// plain number up to 12, and the weekday counts from 0 for Sunday. The defaulted comparison covers
// all seven fields.
struct ClockTime {
  uint32_t seconds, minutes, hours, day, month, year, weekday;
  bool operator==(const ClockTime&) const = default;
};

// Copies the date and time fields alone. The frame counter and the serial shift position are left
// out, so tests check those separately.
ClockTime clock_now() {
  const CalendarState& c = neo_calendar;
  return {c.seconds, c.minutes, c.hours, c.day, c.month, c.year, c.weekday};
}

// Starts from a blank state, so that a shift position or test bit left by an earlier test does not
// carry over, and then fills in the time and the frame within the second.
void set_clock(const ClockTime& t, uint32_t frame) {
  neo_calendar = CalendarState{};
  neo_calendar.seconds = t.seconds;
  neo_calendar.minutes = t.minutes;
  neo_calendar.hours = t.hours;
  neo_calendar.day = t.day;
  neo_calendar.month = t.month;
  neo_calendar.year = t.year;
  neo_calendar.weekday = t.weekday;
  neo_calendar.frame_counter = frame;
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct RolloverCase {
  const char* name;
  ClockTime before, after;  // one frame tick at frame 59 apart
};
class NeoGeoCalendarRollover : public ::testing::TestWithParam<RolloverCase> {};

}  // namespace

TEST_P(NeoGeoCalendarRollover, OneSecondLater) {
  const RolloverCase& c = GetParam();
  // With the counter at 59, a single tick completes the sixtieth frame. The clock moves on by one
  // second and the counter returns to 0.
  set_clock(c.before, 59);
  calendar_frame_tick();
  EXPECT_EQ(clock_now(), c.after);
  EXPECT_EQ(neo_calendar.frame_counter, 0u);
}

// Most cases start one second before midnight, so a single tick carries through several fields. In
// new_year_99_to_00 the seconds, minutes and hours go to 0, the day to 1, the month from 12 to 1,
// the year from 0x99 to 0x00 and the weekday from 5 to 6. Years 00 and 24 have a 29 February, year
// 01 has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeoGeoCalendarRollover,
    ::testing::Values(
        RolloverCase{"new_year_99_to_00", {0x59, 0x59, 0x23, 0x31, 12, 0x99, 5}, {0, 0, 0, 1, 1, 0x00, 6}},
        RolloverCase{"february_00_has_29_days", {0x59, 0x59, 0x23, 0x28, 2, 0x00, 1}, {0, 0, 0, 0x29, 2, 0x00, 2}},
        RolloverCase{"february_00_ends_on_29", {0x59, 0x59, 0x23, 0x29, 2, 0x00, 2}, {0, 0, 0, 1, 3, 0x00, 3}},
        RolloverCase{"february_01_ends_on_28", {0x59, 0x59, 0x23, 0x28, 2, 0x01, 3}, {0, 0, 0, 1, 3, 0x01, 4}},
        RolloverCase{"february_24_has_29_days", {0x59, 0x59, 0x23, 0x28, 2, 0x24, 3}, {0, 0, 0, 0x29, 2, 0x24, 4}},
        RolloverCase{"april_ends_on_30", {0x59, 0x59, 0x23, 0x30, 4, 0x23, 0}, {0, 0, 0, 1, 5, 0x23, 1}},
        RolloverCase{"january_has_31_days", {0x59, 0x59, 0x23, 0x30, 1, 0x23, 1}, {0, 0, 0, 0x31, 1, 0x23, 2}},
        RolloverCase{"saturday_to_sunday", {0x59, 0x59, 0x23, 0x09, 6, 0x23, 6}, {0, 0, 0, 0x10, 6, 0x23, 0}},
        RolloverCase{"year_09_to_10", {0x59, 0x59, 0x23, 0x31, 12, 0x09, 4}, {0, 0, 0, 1, 1, 0x10, 5}},
        RolloverCase{"seconds_carry_a_digit", {0x09, 0x34, 0x12, 0x05, 3, 0x23, 0}, {0x10, 0x34, 0x12, 0x05, 3, 0x23, 0}},
        RolloverCase{"minute_and_hour", {0x59, 0x59, 0x09, 0x05, 3, 0x23, 0}, {0, 0, 0x10, 0x05, 3, 0x23, 0}},
        // A month the chip does not know still advances the day and weekday.
        RolloverCase{"month_out_of_range", {0x59, 0x59, 0x23, 0x31, 13, 0x23, 0}, {0, 0, 0, 0x32, 13, 0x23, 1}}),
    [](const ::testing::TestParamInfo<RolloverCase>& i) { return std::string(i.param.name); });

TEST(NeoGeoCalendar, SixtyFramesMakeASecondAndEveryFrameTogglesTheTestBit) {
  set_clock({0x00, 0x00, 0x00, 0x01, 1, 0x00, 6}, 0);
  for (int f = 1; f <= 59; f++) {
    calendar_frame_tick();
    // The bit starts at 0 and flips with every tick, so it is 1 after odd ticks and 0 after even
    // ones. The sixtieth tick therefore leaves it at 0.
    EXPECT_EQ(calendar_test_bit_r(), uint32_t(f & 1));
  }
  EXPECT_EQ(neo_calendar.seconds, 0u);
  calendar_frame_tick();
  EXPECT_EQ(neo_calendar.seconds, 1u);
  EXPECT_EQ(calendar_test_bit_r(), 0u);
}

TEST(NeoGeoCalendar, SerialReadGivesTheFieldsBitByBitAndRepeatsTheLastPast47) {
  set_clock({0x56, 0x34, 0x12, 0x28, 2, 0x23, 2}, 0);
  // Command 4 puts the shift position back to 0. Command 2 moves on by one bit, so the data bit is
  // read before it; reading after it would lose bit 0 of the seconds.
  calendar_control_w(0, 4);
  uint64_t bits = 0;
  // Reads 48 valid bits, lowest first, and then four more past the end. Seconds 0x56 come out as
  // 0, 1, 1, 0, 1, 0, 1, 0.
  for (int p = 0; p < 52; p++) {
    calendar_control_w(0, 0);
    if (p < 48) bits |= uint64_t(calendar_data_bit_r()) << p;
    else EXPECT_EQ(calendar_data_bit_r(), 0u) << p;  // bit 7 of year 0x23
    calendar_control_w(0, 2);
  }
  // seconds, minutes, hours, day (8 bits each), weekday, month (4 each), year.
  EXPECT_EQ(bits, 0x23'2'2'28'12'34'56ull);
  // Commands other than 0, 2 and 4 do nothing; the high byte is ignored.
  calendar_control_w(0, 4);
  // Acts as command 2 because the high byte is dropped, and moves the position from 0 to 1. The 7
  // that follows changes nothing, hence the expected position of 1.
  calendar_control_w(0, 0x0102);
  calendar_control_w(0, 7);
  EXPECT_EQ(neo_calendar.shift_position, 1u);
}

TEST(NeoGeoCalendar, ResetSetsTheClockFromTheHostsLocalTime) {
  // Replaces the host's clock with a fixed time. The tm fields are plain numbers with the month
  // counted from 0 and the year from 1900, so month 11 has to arrive as 12, minute 45 as 0x45 and
  // year 99 as 0x99.
  calendar_host_time = [](std::tm* t) {
    *t = std::tm{};
    t->tm_sec = 7;
    t->tm_min = 45;
    t->tm_hour = 23;
    t->tm_mday = 9;
    t->tm_mon = 11;
    t->tm_year = 99;
    t->tm_wday = 4;
  };
  calendar_set_from_host();
  // The hook is global, so it is taken out again before another test can read this fixed time.
  calendar_host_time = nullptr;
  EXPECT_EQ(clock_now(), (ClockTime{0x07, 0x45, 0x23, 0x09, 12, 0x99, 4}));
}

// --- Interrupt registers ----------------------------------------------------------

TEST(NeoGeoIrq, Irq2posHalvesInEitherOrderAgreeAndOnlyAWriteWith0x20Reloads) {
  // Offset 0 takes the upper half of the position and offset 1 the lower. Both orders must give
  // 0x12345, and irq2start must keep its power-on value of 1000, as the reload bit is not set.
  for (bool high_first : {true, false}) {
    neo_irq = neo_irq_power_on;
    if (high_first) {
      neo_irq2pos_16_w(0, 0x0001, 0);
      neo_irq2pos_16_w(1, 0x2345, 0);
    } else {
      neo_irq2pos_16_w(1, 0x2345, 0);
      neo_irq2pos_16_w(0, 0x0001, 0);
    }
    EXPECT_EQ(neo_irq.irq2pos, 0x12345u);
    EXPECT_EQ(neo_irq.irq2start, 1000);
  }
  // With 0x20 the write reloads from the current raster line; 0x12345 + 0x3b
  // is 194 lines and some clocks.
  neo_irq.display_control = NEO_CTRL_IRQ2_RELOAD_ON_WRITE;
  neo_irq.current_rasterline = 10;
  neo_irq2pos_16_w(1, 0x2345, 0x00ff);  // the mask is ignored
  EXPECT_EQ(neo_irq.irq2start, int32_t((0x12345 + 0x3b) / 0x180) + 10);
  neo_irq = neo_irq_power_on;
}

// A set bit in the mask marks a bit that is not written: 0x00ff leaves the low byte out, 0xff00
// leaves the high byte out. In the data, bit 2 acknowledges the vblank interrupt and bit 1 the
// raster one.
TEST(NeoGeoIrq, AnAcknowledgeActsOnlyWhenItsLowByteIsWritten) {
  struct Case {
    uint16_t data;
    uint32_t mask;
    int vblank, raster;  // pending after
  };
  const Case cases[] = {
      {0x0006, 0x00ff, 1, 1},  // high byte alone: nothing
      {0x0006, 0xff00, 0, 0},  // low byte alone
      {0x0006, 0x0000, 0, 0},  // the whole word
      {0x0004, 0x0000, 0, 1},
      {0x0002, 0x0000, 1, 0},
  };
  for (const Case& c : cases) {
    // Both interrupts are made pending again for every case, so a flag cleared by the case before
    // cannot pass for a result of this one.
    neo_irq.vblank_pending = neo_irq.raster_pending = 1;
    neo_irq_acknowledge_16_w(0, c.data, c.mask);
    EXPECT_EQ(neo_irq.vblank_pending, c.vblank) << std::hex << c.data << " " << c.mask;
    EXPECT_EQ(neo_irq.raster_pending, c.raster) << std::hex << c.data << " " << c.mask;
  }
  neo_irq = neo_irq_power_on;
}

// --- Memory card ------------------------------------------------------------------

namespace {

// A scratch card directory and a card buffer, both put back afterwards.
class NeoGeoCard : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cards_.mkdir("MEMCARD");
    // memcarddir keeps a bare pointer into dir_, so dir_ is a member and must not change while a
    // test runs.
    memcarddir = dir_.c_str();
    neo_memcard = MemcardState{0, 0, 0, -1, 0, nullptr};
    ASSERT_EQ(neo_memcard_alloc(), 0);
  }
  void TearDown() override {
    // The buffer is freed before the state is reset, because the reset overwrites the pointer to
    // it.
    neo_memcard_free();
    neo_memcard = MemcardState{0, 0, 0, -1, 0, nullptr};
    saved_.restore();
  }
  // Builds the file name with a card number of at least three digits: card 12 is MEMCARD.012.
  std::string card_path(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "MEMCARD.%03d", n);
    return dir_ + "/" + name;
  }
  std::vector<uint8_t> card_file(int n) const { return read_file(card_path(n)); }

  SavedDirectories saved_;
  TempDir cards_;
  std::string dir_;
};

}  // namespace

TEST_F(NeoGeoCard, OnlyAByteWriteToTheOddAddressOfAnInsertedCardIsStored) {
  struct Case {
    const char* what;
    int inserted;
    uint32_t mask;
    bool stored;
  };
  const Case cases[] = {
      {"odd byte", 1, 0xff00, true},
      {"even byte", 1, 0x00ff, false},
      {"word", 1, 0x0000, false},
      {"odd byte, no card", 0, 0xff00, false},
  };
  for (const Case& c : cases) {
    // Clears the buffer first, so that a byte stored by the previous case is not taken for a write
    // of this one.
    std::memset(neo_memcard.buffer, 0, NEO_MEMCARD_SIZE);
    neo_memcard.inserted = c.inserted;
    // The card has one byte per 68000 word, on the low half. Word offset 0x123 therefore stores
    // 0x5a, the low byte of 0xa55a, at buffer index 0x123.
    neo_memcard_16_w(0x123, 0xa55a, c.mask);
    EXPECT_EQ(neo_memcard.buffer[0x123], c.stored ? 0x5a : 0) << c.what;
  }
  neo_memcard.buffer[0x7ff] = 0x42;
  neo_memcard.inserted = 1;
  // Byte 0x7ff is the last of the 2 KB. Reads fill the high half with ones, and with the card out
  // the whole word reads as ones even though the buffer still holds 0x42.
  EXPECT_EQ(neo_memcard_16_r(0x7ff, 0), 0xff42);
  neo_memcard.inserted = 0;
  EXPECT_EQ(neo_memcard_16_r(0x7ff, 0), 0xffff);
}

TEST_F(NeoGeoCard, CreateMakesA2KBlankCardOnceAndLeavesAnExistingOneAlone) {
  neo_memcard.menu_number = 3;
  neo_memcard_menu_create();
  EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_CREATED);
  EXPECT_EQ(card_file(3), std::vector<uint8_t>(NEO_MEMCARD_SIZE, 0));
  // Puts a card full of sevens in the place of the blank one. If the second create overwrote it,
  // the file would come back as zeros.
  cards_.file("MEMCARD/MEMCARD.003", std::vector<uint8_t>(NEO_MEMCARD_SIZE, 7));
  neo_memcard_menu_create();
  EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_CREATE_FAILED);
  EXPECT_EQ(card_file(3), std::vector<uint8_t>(NEO_MEMCARD_SIZE, 7));
}

TEST_F(NeoGeoCard, LoadInsertsACardAndEjectWritesItBack) {
  std::vector<uint8_t> card(NEO_MEMCARD_SIZE);
  for (int i = 0; i < NEO_MEMCARD_SIZE; i++) card[i] = static_cast<uint8_t>(i * 7);
  cards_.file("MEMCARD/MEMCARD.012", card);
  neo_memcard.menu_number = 12;
  neo_memcard_menu_load();
  EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_LOADED);
  EXPECT_EQ(neo_memcard.inserted, 1);
  EXPECT_EQ(neo_memcard.number, 12);
  EXPECT_EQ(std::vector<uint8_t>(neo_memcard.buffer, neo_memcard.buffer + NEO_MEMCARD_SIZE), card);

  // Changes byte 5 from 35 (5 * 7) to 0xee in the buffer. The file can show the new value later
  // only if the eject writes the card back.
  neo_memcard_16_w(5, 0x00ee, 0xff00);  // the game writes the card
  neo_memcard_menu_eject();
  EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_EJECTED);
  EXPECT_EQ(neo_memcard.inserted, 0);
  EXPECT_EQ(neo_memcard.number, -1);
  // The buffer is emptied after the card has been written, so the next card does not start with
  // this one's bytes.
  EXPECT_EQ(neo_memcard.buffer[5], 0);
  card[5] = 0xee;
  EXPECT_EQ(card_file(12), card);
}

TEST_F(NeoGeoCard, LoadingAMissingCardEjectsTheCurrentOneFirst) {
  cards_.file("MEMCARD/MEMCARD.001", std::vector<uint8_t>(NEO_MEMCARD_SIZE, 1));
  neo_memcard.menu_number = 1;
  neo_memcard_menu_load();
  ASSERT_EQ(neo_memcard.inserted, 1);
  // Marks card 1 with a change that exists in memory alone, so the file check at the end proves
  // that it was saved before the failed load of card 5.
  neo_memcard_16_w(0, 0x0099, 0xff00);
  neo_memcard.menu_number = 5;
  neo_memcard_menu_load();
  EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_LOAD_FAILED);
  EXPECT_EQ(neo_memcard.inserted, 0);
  EXPECT_EQ(neo_memcard.number, -1);
  EXPECT_EQ(card_file(1)[0], 0x99);  // card 1 was written back on the way out
  EXPECT_TRUE(card_file(5).empty());
}

TEST_F(NeoGeoCard, StartSelectHidesTheSelectBitsWhileACardIsInserted) {
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_banks");
  o.audio = NeoRig::fixture("neo_sound");
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  rig.set_port(NEO_PORT_START, 0xff);
  neo_memcard.inserted = 0;
  EXPECT_EQ(neo_start_select_16_r(0, 0), 0xff00);
  neo_memcard.inserted = 1;
  // With a card in, bits 12 to 14 of the word are cleared, which turns 0xff00 into 0x8f00. Bit 15
  // and the lower four bits of the high byte still follow the port.
  EXPECT_EQ(neo_start_select_16_r(0, 0), 0x8f00);
  neo_memcard.inserted = 0;
}

// --- Backup SRAM and the NVRAM file -----------------------------------------------

namespace {

// A 64 KB SRAM of its own behind neo_sram while it lives.
class NeoGeoSram : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_sram_ = neo_sram;
    neo_sram = reinterpret_cast<uint8_t*>(words_.data());
    neo_sram_locked = 0;
    neo_memcard = MemcardState{0, 0, 0, -1, 0, nullptr};
  }
  void TearDown() override {
    // Put back before words_ is destroyed; otherwise neo_sram would point at freed memory.
    neo_sram = saved_sram_;
    neo_sram_locked = 0;
  }
  // 0x8000 words are 64 KB. The fill of 0x5555 tells words left alone from words cleared to 0, and
  // a vector of uint16_t gives the alignment needed for word access.
  std::vector<uint16_t> words_ = std::vector<uint16_t>(0x8000, 0x5555);
  uint8_t* saved_sram_ = nullptr;
};

// Reads back everything written through the handle. The flush and the rewind have to come between
// writing and reading the same stream. The byte is kept in an int so that 0xff is not mistaken for
// the end of the file.
std::vector<uint8_t> handle_bytes(FakeFileHandle* f) {
  std::fflush(f->file);
  std::rewind(f->file);
  std::vector<uint8_t> out;
  for (int c; (c = std::fgetc(f->file)) != EOF;) out.push_back(static_cast<uint8_t>(c));
  return out;
}

}  // namespace

TEST(NeoGeoSramLock, ALockedSramDropsWritesWithOneLogLineEach) {
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_sram_lock");
  o.audio = NeoRig::fixture("neo_sound");
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  // The capture begins after the rig is up, so it holds the messages of the run itself. They are
  // then narrowed to those about the SRAM.
  LogCapture log;
  rig.run(1);
  std::vector<std::string> sram_lines;
  for (const std::string& l : log.lines)
    if (l.find("SRAM") != std::string::npos) sram_lines.push_back(l);
  // The fixture makes one word write and one byte write while locked. The log gives each with its
  // own width, 1234 and ab, and the program counter values belong to the fixture's code.
  EXPECT_EQ(sram_lines, (std::vector<std::string>{"PC 000408: warning: write 1234 to SRAM 0010 while it was protected\n",
                                                  "PC 000410: warning: write ab to SRAM 0012 while it was protected\n"}));
  EXPECT_EQ(rig.sram_word(0xd00010), 0);
  EXPECT_EQ(rig.sram_word(0xd00012), 0x00ab);  // the write after the unlock, its low byte only
  EXPECT_EQ(neo_sram_locked, 0);
}

TEST_F(NeoGeoSram, TheNvramFileHoldsTheFirst8KIn68000ByteOrder) {
  words_[0] = 0x1234;
  // The file covers 0x1000 words, so word 0xfff is the last one in it and supplies bytes 0x1ffe
  // and 0x1fff, high byte first. Word 0x1000 is the first one left out.
  words_[0xfff] = 0xbeef;
  words_[0x1000] = 0xdead;  // past the file's part
  FakeFileHandle* f = temp_handle();
  // A second argument of 1 saves and 0 loads, as in the other tests here.
  neo_nvram_load_save(f, 1);
  std::vector<uint8_t> bytes = handle_bytes(f);
  osd_fclose(f);
  ASSERT_EQ(bytes.size(), size_t(NEO_NVRAM_FILE_SIZE));
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[0x1ffe], 0xbe);
  EXPECT_EQ(bytes[0x1fff], 0xef);
}

TEST_F(NeoGeoSram, AShortFileLoadsItsBytesOnlyAndNoFileClearsAll) {
  // Three bytes, an odd number, make the load stop in the middle of word 1: its high byte becomes
  // 0xef and its low byte keeps the 0x55 of the fill.
  FakeFileHandle* f = memory_handle({0xab, 0xcd, 0xef});
  neo_nvram_load_save(f, 0);
  osd_fclose(f);
  EXPECT_EQ(words_[0], 0xabcd);
  EXPECT_EQ(words_[1], 0xef55);  // byte 2 is the high byte of word 1
  EXPECT_EQ(words_[2], 0x5555);
  EXPECT_EQ(words_[0x7fff], 0x5555);
  // Without a file the whole 64 KB is cleared, well beyond the 8 KB that a file would cover.
  neo_nvram_load_save(nullptr, 0);
  EXPECT_EQ(words_, std::vector<uint16_t>(0x8000, 0));
}

TEST(NeoGeoNvram, WhatARunSavesAtExitTheNextRunLoads) {
  SavedDirectories saved;
  TempDir dir;
  std::string nv = dir.mkdir("NVRAM"), cards = dir.mkdir("MEMCARD");
  nvdir = nv.c_str();
  memcarddir = cards.c_str();
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_main");
  o.audio = NeoRig::fixture("neo_sound");
  {
    NeoRig rig(o);
    ASSERT_TRUE(rig.ok());
    // Opening for reading finds no file in the fresh directory. The null handle is still passed
    // on, since that is how a first run gets its cleared SRAM.
    FakeFileHandle* f = osd_fopen("neotest", nullptr, FILETYPE_NVRAM, 0);
    EXPECT_EQ(f, nullptr);
    neo_nvram_load_save(f, 0);
    rig.run(4);
    f = osd_fopen("neotest", nullptr, FILETYPE_NVRAM, 1);
    ASSERT_NE(f, nullptr);
    neo_nvram_load_save(f, 1);
    osd_fclose(f);
  }
  // No card was ever inserted: card 0 is written back, as 2 KB of zeros.
  EXPECT_EQ(read_file(cards + "/MEMCARD.000"), std::vector<uint8_t>(NEO_MEMCARD_SIZE, 0));
  {
    // The word 0x60fe at 0x400 branches to itself. The second program writes nothing, so the
    // values found in its SRAM can have come from the saved file alone.
    o.program[0x400] = 0x60;  // this run's program only waits: bra.s *
    o.program[0x401] = 0xfe;
    NeoRig rig(o);
    ASSERT_TRUE(rig.ok());
    FakeFileHandle* f = osd_fopen("neotest", nullptr, FILETYPE_NVRAM, 0);
    ASSERT_NE(f, nullptr);
    neo_nvram_load_save(f, 0);
    osd_fclose(f);
    rig.run(2);
    EXPECT_EQ(rig.sram_word(0xd00000), 0x1234);
    EXPECT_EQ(rig.sram_word(0xd00002), 3);  // the last frame handled in the first run
  }
  saved.restore();
}

// A card whose save fails (here as on a full disk) is never cut: the old
// card stays whole and the failure is told.
TEST(NeoGeoMemcard, ASaveThatFailsKeepsTheOldCard) {
  SavedDirectories saved;
  TempDir dir;
  const std::string cards = dir.mkdir("MEMCARD");
  memcarddir = cards.c_str();
  const std::vector<uint8_t> old_card = pattern(NEO_MEMCARD_SIZE, 1);
  dir.file("MEMCARD/MEMCARD.000", old_card);
  ASSERT_EQ(neo_memcard_alloc(), 0);
  ASSERT_EQ(neo_memcard_file_load(0), 1);
  // Inverts one byte, so the old card and the changed one differ and the file shows which of them
  // it holds.
  neo_memcard.buffer[5] ^= 0xff;
  testing::internal::CaptureStderr();
  {
    // The limit of 1024 bytes is half a card, so the save fails partway. The limit ends with this
    // block, and the same save is expected to succeed further down.
    FileSizeLimit full(1024);
    neo_memcard_file_save();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not save " + cards + "/MEMCARD.000: File too large\n");
  EXPECT_EQ(read_file(cards + "/MEMCARD.000"), old_card);
  neo_memcard_file_save();
  std::vector<uint8_t> changed = old_card;
  changed[5] ^= 0xff;
  EXPECT_EQ(read_file(cards + "/MEMCARD.000"), changed);
  neo_memcard_free();
  neo_memcard = MemcardState{0, 0, 0, -1, 0, nullptr};
  saved.restore();
}

// --- Video registers ----------------------------------------------------------------

TEST(NeoGeoVideoPorts, TheAddressStepsByTheModuloWithinItsHalfAndBanksReadBack) {
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_banks");
  o.audio = NeoRig::fixture("neo_sound");
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  EXPECT_EQ(neo_vram_modulo_16_r(0, 0), 1);
  struct Step {
    uint16_t address, modulo, next;
  };
  // The top bit of the address stays fixed while the lower 15 bits step and wrap. 0x7fff + 1 gives
  // 0x0000, 0xffff + 1 gives 0x8000, and 0x8010 + 0x7ff8 is 0x10008, whose lower 15 bits with the
  // old top bit make 0x8008.
  for (const Step& s : {Step{0x7fff, 1, 0x0000}, Step{0xffff, 1, 0x8000}, Step{0x1234, 0x20, 0x1254},
                        Step{0x8010, 0x7ff8, 0x8008}}) {
    neo_vram_address_16_w(0, s.address, 0);
    neo_vram_modulo_16_w(0, s.modulo, 0);
    neo_vram_data_16_w(0, 0xbeef, 0);
    EXPECT_EQ(neo_video.vram[s.address], 0xbeef);
    EXPECT_EQ(neo_video.vram_address, s.next) << std::hex << s.address;
  }
  neo_vram_address_16_w(0, 0x1234, 0);
  // A read leaves the address where it is: the byte write that follows still lands on 0x1234 and
  // turns 0xbeef into 0xbeaa.
  EXPECT_EQ(neo_vram_data_16_r(0, 0), 0xbeef);
  neo_vram_data_16_w(0, 0x00aa, 0xff00);  // low byte only
  EXPECT_EQ(neo_video.vram[0x1234], 0xbeaa);

  // Both banks start cleared; each keeps its own words.
  EXPECT_EQ(neo_palette_16_r(7, 0), 0);
  neo_palette_16_w(7, 0x1111, 0);
  // The choice of register selects the bank, not the data written. A real change of bank marks the
  // palette dirty, and word 7 then reads 0 because this bank has not been written yet.
  neo_palette_bank1_16_w(0, 0, 0);
  EXPECT_EQ(neo_video.palette_dirty, 1);
  EXPECT_EQ(neo_palette_16_r(7, 0), 0);
  neo_palette_16_w(7, 0x2222, 0);
  // The flag is cleared by hand here, so that selecting the same bank again can be seen to leave
  // it at 0.
  neo_video.palette_dirty = 0;
  neo_palette_bank1_16_w(0, 0, 0);  // the bank already selected: nothing to redo
  EXPECT_EQ(neo_video.palette_dirty, 0);
  neo_palette_bank0_16_w(0, 0, 0);
  EXPECT_EQ(neo_palette_16_r(7, 0), 0x1111);
  EXPECT_EQ(neo_video.palette_bank[1][7], 0x2222);
}
