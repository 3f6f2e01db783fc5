// The memory card (a 2 KB buffer and its "MEMCARD.%03d" files), the card
// operations of the card menu, the 64 KB backup SRAM with its write lock,
// and the NVRAM handler that keeps the SRAM and the current card between
// runs.
#include <cstdlib>
#include <cstring>

#include "byteorder.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "drivers/neogeo.h"
#include "fileio.h"
#include "log.h"
#include "strformat.h"

// Serves one card buffer to two users: the 68000 handlers read and write it while a card is
// inserted, and the menu operations swap its contents with the numbered card files. The card
// number ties the buffer to its file, and -1 means no file, which turns saving into a no-op. The
// backup SRAM is held as 16-bit words in host order, with writes gated by the lock flag, and the
// NVRAM handler converts those words to and from file bytes.
MemcardState neo_memcard = {0, 0, 0, -1, 0, nullptr};
uint8_t* neo_sram = nullptr;
int neo_sram_locked = 0;

namespace {

uint16_t* sram_words() { return reinterpret_cast<uint16_t*>(neo_sram); }

FakeFileHandle* open_card(int number, int write) {
  return osd_fopen(nullptr, string_printf("MEMCARD.%03d", number).c_str(), FILETYPE_MEMCARD, write);
}

}  // namespace

// Returns 1 on failure and 0 on success, the reverse of the card file calls. Freeing first lets a
// repeated call replace the buffer without leaking it.
int neo_memcard_alloc() {
  neo_memcard_free();
  neo_memcard.buffer = static_cast<uint8_t*>(std::calloc(NEO_MEMCARD_SIZE, 1));
  if (!neo_memcard.buffer) return 1;
  neo_memcard.inserted = 0;
  neo_memcard.number = 0;
  return 0;
}

void neo_memcard_free() {
  std::free(neo_memcard.buffer);
  neo_memcard.buffer = nullptr;
}

// --- 68000 side -------------------------------------------------------------

uint16_t neo_memcard_16_r(uint32_t offset, uint32_t) {
  if (!neo_memcard.inserted || !neo_memcard.buffer) return 0xffff;
  // The card drives only the low byte, so the high byte reads as ones. Offsets wrap at the card
  // size: with 2 KB, offset 0x805 reads byte 5.
  return static_cast<uint16_t>(0xff00 | neo_memcard.buffer[offset % NEO_MEMCARD_SIZE]);
}

void neo_memcard_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  // Only a byte write to the odd address (the high byte kept) reaches the card.
  if (!neo_memcard.inserted || !neo_memcard.buffer || !(mem_mask & 0xff00)) return;
  neo_memcard.buffer[offset % NEO_MEMCARD_SIZE] = static_cast<uint8_t>(data);
}

// --- Card files -------------------------------------------------------------

int neo_memcard_file_load(int number) {
  if (!neo_memcard.buffer) return 0;
  FakeFileHandle* f = open_card(number, 0);
  if (!f) return 0;
  osd_fread(f, neo_memcard.buffer, NEO_MEMCARD_SIZE);
  osd_fclose(f);
  return 1;
}

void neo_memcard_file_save() {
  if (neo_memcard.number == -1 || !neo_memcard.buffer) return;
  FakeFileHandle* f = open_card(neo_memcard.number, 1);
  if (!f) return;
  osd_fwrite(f, neo_memcard.buffer, NEO_MEMCARD_SIZE);
  osd_fclose(f);
}

void neo_memcard_eject() {
  // The save must come first, since it needs both the number and the contents that the next lines
  // wipe.
  neo_memcard_file_save();
  if (neo_memcard.buffer) std::memset(neo_memcard.buffer, 0, NEO_MEMCARD_SIZE);
  neo_memcard.inserted = 0;
  neo_memcard.number = -1;
}

int neo_memcard_file_create(int number) {
  // A successful open for reading means the card exists, so creation is refused rather than
  // blanking its data.
  if (FakeFileHandle* f = open_card(number, 0)) {
    osd_fclose(f);
    return 0;
  }
  FakeFileHandle* f = open_card(number, 1);
  if (!f) return 0;
  static const uint8_t blank[NEO_MEMCARD_SIZE] = {};
  osd_fwrite(f, blank, NEO_MEMCARD_SIZE);
  osd_fclose(f);
  return 1;
}

void neo_memcard_menu_load() {
  int n = neo_memcard.menu_number;
  // Ejecting first writes the old card back before the load overwrites the buffer. If the load
  // then fails, the number stays -1 and no later save can touch a file.
  neo_memcard_eject();
  if (neo_memcard_file_load(n)) {
    neo_memcard.inserted = 1;
    neo_memcard.number = n;
    neo_memcard.menu_result = MEMCARD_RESULT_LOADED;
  } else {
    neo_memcard.menu_result = MEMCARD_RESULT_LOAD_FAILED;
  }
}

void neo_memcard_menu_eject() {
  neo_memcard_eject();
  neo_memcard.menu_result = MEMCARD_RESULT_EJECTED;
}

void neo_memcard_menu_create() {
  neo_memcard.menu_result =
      neo_memcard_file_create(neo_memcard.menu_number) ? MEMCARD_RESULT_CREATED : MEMCARD_RESULT_CREATE_FAILED;
}

void neo_memcard_menu_manager() {
  neo_memcard.manager_request = 1;
  cpu_request_reset();
}

// --- Backup SRAM ------------------------------------------------------------

void neo_sram_lock_16_w(uint32_t, uint16_t, uint32_t) { neo_sram_locked = 1; }
void neo_sram_unlock_16_w(uint32_t, uint16_t, uint32_t) { neo_sram_locked = 0; }

uint16_t neo_sram_16_r(uint32_t offset, uint32_t) { return neo_sram ? sram_words()[offset] : 0xffff; }

void neo_sram_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  if (neo_sram_locked) {
    // The offset counts words, so it is doubled to log a byte address.
    log_printf("PC %06x: warning: write %02x to SRAM %04x while it was protected\n",
               activecpu_get_reg(REG_PREVIOUSPC), data, offset * 2);
    return;
  }
  if (!neo_sram) return;
  uint16_t& w = sram_words()[offset];
  // Set mask bits keep the old contents: word 0x1234 written with 0x00ab under mask 0xff00 becomes
  // 0x12ab.
  w = static_cast<uint16_t>((w & mem_mask) | (data & ~mem_mask));
}

// --- NVRAM file: the first 0x2000 SRAM bytes in 68000 order -------------------

void neo_nvram_load_save(FakeFileHandle* file, int write) {
  uint16_t* sram = sram_words();
  if (write) {
    if (sram) {
      uint8_t bytes[NEO_NVRAM_FILE_SIZE];
      // Storing the high byte first makes the file independent of the host's byte order: word
      // 0x1234 is saved as 12 34.
      for (int i = 0; i < NEO_NVRAM_FILE_SIZE / 2; i++) put_be16(bytes + 2 * i, sram[i]);
      osd_fwrite(file, bytes, NEO_NVRAM_FILE_SIZE);
    }
    neo_memcard_file_save();
    return;
  }
  if (sram) {
    if (file) {
      uint8_t bytes[NEO_NVRAM_FILE_SIZE];
      // A short file replaces only the bytes it holds; the rest of the SRAM keeps its contents.
      int n = osd_fread(file, bytes, NEO_NVRAM_FILE_SIZE);
      // Byte i is 68000 address d00000 + i: the high byte of word i / 2 when even.
      for (int i = 0; i < n; i++) {
        uint16_t& w = sram[i / 2];
        w = (i & 1) ? static_cast<uint16_t>((w & 0xff00) | bytes[i])
                    : static_cast<uint16_t>((w & 0x00ff) | (bytes[i] << 8));
      }
    } else {
      // With no file the whole SRAM is cleared, not just the part the file covers.
      std::memset(sram, 0, NEO_SRAM_SIZE);
    }
  }
  neo_memcard_file_load(neo_memcard.number);
}
