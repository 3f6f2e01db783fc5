// The state-save registry and the "ZOLTSAVE" state file.
#include "state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

#include "byteorder.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "platform/casefold_path.h"
#include "ui/ui.h"

namespace {

// Instances 0 to 24 are accepted. state_save_signature hashes every slot's index, empty or not, so
// a different limit changes all signatures and makes existing files refused.
constexpr int MAX_INSTANCES = 25;
// Layout: 8 bytes of magic, version at 8, flags at 9, game name at 10 to 19, signature at 20 to
// 23; the values start at 24.
constexpr uint32_t HEADER_SIZE = 24;
constexpr uint8_t STATE_VERSION = 1;
constexpr uint8_t FLAG_NO_SOUND = 0x01;
constexpr uint8_t FLAG_SWAP = 0x02;

// The numbers index element_size and go into the signature, so reordering them breaks both the
// table and existing files.
enum EntryType : int {
  SS_INT8 = 0, SS_UINT8, SS_INT16, SS_UINT16, SS_INT32, SS_UINT32, SS_INT, SS_DOUBLE,
};
constexpr uint32_t element_size[] = {1, 1, 2, 2, 4, 4, 4, 8};

// One registered block of values. The entry owns its name, but data and through are borrowed and
// must stay valid until state_save_clear_all.
struct StateEntry {
  StateEntry* next;
  char* name;
  int type;
  void* data;
  uint8_t* const* through;  // when set, the data is wherever this points at the time
  // Elements, not bytes.
  unsigned count;
  int tag;
  // Set by assign_offsets; zero until then, which would point into the header, so entries must be
  // registered before a save or load begins.
  uint32_t offset;
};

// Modules are kept in name order, and so is the entry list of each instance.
struct StateModule {
  StateModule* next;
  char* name;
  StateEntry* instances[MAX_INSTANCES];
};

struct StateFunction {
  StateFunction* next;
  void (*func)();
  int tag;
};

StateModule* modules = nullptr;
StateFunction* presave_list = nullptr;
StateFunction* postload_list = nullptr;
// Stamped on new entries and functions, and later selects which of them a save or load step
// handles. A full save is one begin, then a use_tag and save_entries pair for each tag, then one
// end.
int current_tag = 0;
// Held between begin and end of a save or load; the entry steps do nothing while it is null.
uint8_t* buffer = nullptr;
uint32_t buffer_size = 0;
FakeFileHandle* state_file = nullptr;
// Set by state_save_save_end and consumed by state_save_close_slot, so a save has to be ended
// before its slot is closed.
bool last_save_ok = false;

// The save being written through a temporary file (state_save_open_slot).
FakeFileHandle* pending_handle = nullptr;
std::string pending_temp;
std::string pending_final;

char* copy_text(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* out = static_cast<char*>(std::malloc(n));
  if (out) std::memcpy(out, text, n);
  return out;
}

// Finds the module or inserts it at its place in strcmp order. The sorting makes file layout and
// signature independent of the order in which modules register. Null only when memory runs out.
StateModule* state_save_find_module(const char* name) {
  StateModule** link = &modules;
  while (*link && std::strcmp((*link)->name, name) < 0) link = &(*link)->next;
  if (*link && std::strcmp((*link)->name, name) == 0) return *link;
  auto* m = static_cast<StateModule*>(std::calloc(1, sizeof(StateModule)));
  if (!m) return nullptr;
  m->name = copy_text(name);
  if (!m->name) {
    std::free(m);
    return nullptr;
  }
  m->next = *link;
  *link = m;
  return m;
}

// Returns the new entry, or null when it was refused or memory ran out; the public wrappers ignore
// that, so a refused entry is just missing from the file and the signature.
StateEntry* register_entry(const char* module, int instance, const char* name, int type, void* data,
                           unsigned count) {
  if (!module || !name || instance < 0 || instance >= MAX_INSTANCES) {
    log_printf("Invalid save state registration entry (%s, %d, %s)\n", module ? module : "", instance,
               name ? name : "");
    return nullptr;
  }
  StateModule* m = state_save_find_module(module);
  if (!m) return nullptr;
  StateEntry** link = &m->instances[instance];
  while (*link && std::strcmp((*link)->name, name) < 0) link = &(*link)->next;
  // The tag is not compared: the same name under another tag is a duplicate too, and the first
  // registration stays.
  if (*link && std::strcmp((*link)->name, name) == 0) {
    log_printf("Duplicate save state registration entry (%s, %d, %s)\n", module, instance, name);
    return nullptr;
  }
  auto* e = static_cast<StateEntry*>(std::calloc(1, sizeof(StateEntry)));
  if (!e) return nullptr;
  e->name = copy_text(name);
  if (!e->name) {
    std::free(e);
    return nullptr;
  }
  e->type = type;
  e->data = data;
  e->count = count;
  e->tag = current_tag;
  e->next = *link;
  *link = e;
  return e;
}

// Visits modules by name, then instances by number, then entries by name. The offsets follow this
// order and the signature walks the same one, so a matching signature means a matching layout.
template <typename F>
void for_each_entry(F&& f) {
  for (StateModule* m = modules; m; m = m->next)
    for (int i = 0; i < MAX_INSTANCES; i++)
      for (StateEntry* e = m->instances[i]; e; e = e->next) f(*e);
}

uint32_t entry_bytes(const StateEntry& e) { return element_size[e.type] * e.count; }

// Looked up anew at each call, so a through entry follows its base pointer when that moves. The
// result can be null; callers then skip the entry.
void* entry_data(const StateEntry& e) { return e.through ? *e.through : e.data; }

// Assigns the file offsets from the header on; returns the total size.
uint32_t assign_offsets() {
  uint32_t offset = HEADER_SIZE;
  // Entries of every tag are packed without padding: three u8 and then two u16 get offsets 24 and
  // 27, for a total of 31. Values can thus be unaligned in the buffer and are copied bytewise.
  for_each_entry([&](StateEntry& e) {
    e.offset = offset;
    offset += entry_bytes(e);
  });
  return offset;
}

// Adds at the head, so functions run in reverse order of registration. The same function may be
// registered once per tag; a second time under one tag ends the program.
void register_func(StateFunction** list, void (*func)()) {
  for (StateFunction* f = *list; f; f = f->next) {
    if (f->func == func && f->tag == current_tag) {
      unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(func));
      log_printf("Duplicate save state function (%d, 0x%x)\n", current_tag, address);
      std::fprintf(stderr, "Duplicate save state function (%d, 0x%x)\n", current_tag, address);
      std::fflush(stderr);
      std::exit(1);
    }
  }
  auto* f = static_cast<StateFunction*>(std::malloc(sizeof(StateFunction)));
  if (!f) {
    log_printf("malloc failed in ss_register_func\n");
    return;
  }
  f->func = func;
  f->tag = current_tag;
  f->next = *list;
  *list = f;
}

void run_functions(const StateFunction* list) {
  for (const StateFunction* f = list; f; f = f->next)
    if (f->tag == current_tag) f->func();
}

// Without a Machine the sound counts as on.
bool sound_off() { return Machine && Machine->sample_rate == 0; }

void free_functions(StateFunction*& list) {
  while (list) {
    StateFunction* next = list->next;
    std::free(list);
    list = next;
  }
}

}  // namespace

void state_save_use_tag(int tag) { current_tag = tag; }

void state_save_add_u8(const char* module, int instance, const char* name, uint8_t* data, unsigned count) {
  register_entry(module, instance, name, SS_UINT8, data, count);
}
void state_save_add_s8(const char* module, int instance, const char* name, int8_t* data, unsigned count) {
  register_entry(module, instance, name, SS_INT8, data, count);
}
void state_save_add_u16(const char* module, int instance, const char* name, uint16_t* data, unsigned count) {
  register_entry(module, instance, name, SS_UINT16, data, count);
}
void state_save_add_s16(const char* module, int instance, const char* name, int16_t* data, unsigned count) {
  register_entry(module, instance, name, SS_INT16, data, count);
}
void state_save_add_u32(const char* module, int instance, const char* name, uint32_t* data, unsigned count) {
  register_entry(module, instance, name, SS_UINT32, data, count);
}
void state_save_add_s32(const char* module, int instance, const char* name, int32_t* data, unsigned count) {
  register_entry(module, instance, name, SS_INT32, data, count);
}
void state_save_add_double(const char* module, int instance, const char* name, double* data, unsigned count) {
  register_entry(module, instance, name, SS_DOUBLE, data, count);
}
void state_save_add_int(const char* module, int instance, const char* name, int* data) {
  register_entry(module, instance, name, SS_INT, data, 1);
}

void state_save_add_through(const char* module, int instance, const char* name, uint8_t* const* base, int width,
                            unsigned count) {
  // Any width other than 32 or 16 is taken as 8.
  int type = width == 32 ? SS_UINT32 : width == 16 ? SS_UINT16 : SS_UINT8;
  if (StateEntry* e = register_entry(module, instance, name, type, nullptr, count)) e->through = base;
}

void state_save_add_presave(void (*func)()) { register_func(&presave_list, func); }
void state_save_add_postload(void (*func)()) { register_func(&postload_list, func); }

// Covers names, instance numbers, types and counts, but not tags, addresses or values. Adding,
// renaming or resizing a single entry therefore makes older files incompatible.
uint32_t state_save_signature() {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (StateModule* m = modules; m; m = m->next) {
    // The terminator is hashed too, so that adjacent names cannot run together: "ab", "c" differs
    // from "a", "bc".
    crc = crc32(crc, reinterpret_cast<const Bytef*>(m->name), static_cast<uInt>(std::strlen(m->name) + 1));
    for (int i = 0; i < MAX_INSTANCES; i++) {
      Bytef inst = static_cast<Bytef>(i);
      crc = crc32(crc, &inst, 1);
      for (StateEntry* e = m->instances[i]; e; e = e->next) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(e->name), static_cast<uInt>(std::strlen(e->name) + 1));
        uint8_t tail[5];
        tail[0] = static_cast<uint8_t>(e->type);
        put_le32(tail + 1, e->count);
        crc = crc32(crc, tail, 5);
      }
    }
  }
  return static_cast<uint32_t>(crc);
}

void state_save_save_begin(FakeFileHandle* file) {
  std::free(buffer);
  buffer = nullptr;
  last_save_ok = false;
  buffer_size = assign_offsets();
  // Zeroed, so entries that are skipped, for a null pointer or a tag that is not visited, are
  // stored as zeros.
  buffer = static_cast<uint8_t*>(std::calloc(1, buffer_size));
  if (!buffer) {
    log_printf("malloc failed in state_save_save_begin\n");
    buffer_size = 0;
  }
  state_file = file;
}

void state_save_save_entries() {
  if (!buffer) return;
  // Before the copying, so that these functions can still update registered variables.
  run_functions(presave_list);
  for_each_entry([](StateEntry& e) {
    if (e.tag != current_tag) return;
    uint8_t* dst = buffer + e.offset;
    void* data = entry_data(e);
    if (!data) return;
    // Only SS_INT is converted to little-endian; the other types are stored in the machine's own
    // byte order.
    if (e.type == SS_INT) {
      put_le32(dst, static_cast<uint32_t>(*static_cast<int*>(data)));
    } else {
      std::memcpy(dst, data, entry_bytes(e));
    }
  });
}

// Fills in the header, writes the whole buffer in one call and frees it. The file itself stays
// open; closing it is the caller's task.
int state_save_save_end() {
  if (!buffer) {
    state_file = nullptr;
    last_save_ok = false;
    return 1;
  }
  uint32_t signature = state_save_signature();
  std::memcpy(buffer, "ZOLTSAVE", 8);
  buffer[8] = STATE_VERSION;
  buffer[9] = sound_off() ? FLAG_NO_SOUND : 0;
  std::memset(buffer + 10, 0, 10);
  if (Machine && Machine->game && Machine->game->name) {
    // Padded with zeros to 10 bytes; a name of 10 or more characters is cut and has no terminator.
    size_t n = std::strlen(Machine->game->name);
    std::memcpy(buffer + 10, Machine->game->name, n < 10 ? n : 10);
  }
  put_le32(buffer + 20, signature);
  int written = state_file ? osd_fwrite(state_file, buffer, static_cast<int>(buffer_size)) : 0;
  last_save_ok = written == static_cast<int>(buffer_size);
  if (!last_save_ok) ui_show_message("Error: Unable to write the save file");
  std::free(buffer);
  buffer = nullptr;
  buffer_size = 0;
  state_file = nullptr;
  return last_save_ok ? 0 : 1;
}

// Reads the whole file and checks it before any registered variable is touched. On success the
// buffer stays for state_save_load_entries, until state_save_load_end.
int state_save_load_open(FakeFileHandle* file) {
  uint32_t signature = state_save_signature();
  std::free(buffer);
  buffer = nullptr;
  buffer_size = 0;
  state_file = file;

  int length = file ? osd_flength(file) : 0;
  if (length > 0) {
    buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (!buffer) {
      log_printf("malloc failed in state_save_load_open\n");
      state_file = nullptr;
      return 1;
    }
    buffer_size = static_cast<uint32_t>(osd_fread(file, buffer, length));
  }

  // Dropping the buffer also turns a later state_save_load_entries into a no-op.
  auto refuse = [&]() {
    std::free(buffer);
    buffer = nullptr;
    buffer_size = 0;
    state_file = nullptr;
    return 1;
  };

  // Nine bytes are the magic and the version. A null or empty file has size 0 and stops here,
  // before memcmp could see a null buffer.
  if (buffer_size < 9 || std::memcmp(buffer, "ZOLTSAVE", 8) != 0) {
    ui_show_message("Error: This is not a zolt save file");
    return refuse();
  }
  if (buffer[8] != STATE_VERSION) {
    ui_show_message("Error: Wrong version in save file (%d, 1 expected)", buffer[8]);
    return refuse();
  }
  // Needed for the messages below and for the offsets that state_save_load_entries reads from.
  uint32_t total = assign_offsets();
  if (buffer_size < HEADER_SIZE) {
    ui_show_message("Error: Save file is truncated (%u bytes, %u expected)", buffer_size, total);
    return refuse();
  }
  uint32_t stored = get_le32(buffer + 20);
  if (stored != signature) {
    ui_show_message("Error: Incompatible save file (signature %08x, expected %08x)", stored, signature);
    return refuse();
  }
  // With equal signatures the total holds for this file as well, so this check keeps every later
  // read inside the buffer. Extra bytes at the end are ignored.
  if (buffer_size < total) {
    ui_show_message("Error: Save file is truncated (%u bytes, %u expected)", buffer_size, total);
    return refuse();
  }
  // A sound mismatch only warns; the load goes on.
  if ((buffer[9] & FLAG_NO_SOUND) && !sound_off())
    ui_show_message("Warning: Game was saved with sound off, but sound is on.  Result may be interesting.");
  else if (!(buffer[9] & FLAG_NO_SOUND) && sound_off())
    ui_show_message("Warning: Game was saved with sound on, but sound is off.  Result may be interesting.");
  return 0;
}

void state_save_load_entries() {
  if (!buffer) return;
  bool swap = (buffer[9] & FLAG_SWAP) != 0;
  for_each_entry([swap](StateEntry& e) {
    if (e.tag != current_tag) return;
    const uint8_t* src = buffer + e.offset;
    void* data = entry_data(e);
    if (!data) return;
    if (e.type == SS_INT) {
      *static_cast<int*>(data) = static_cast<int>(get_le32(src));
      return;
    }
    std::memcpy(data, src, entry_bytes(e));
    // Reverses in place after the copy. Single bytes have no order, and SS_INT has already
    // returned above.
    if (swap && element_size[e.type] > 1) reverse_element_bytes(static_cast<uint8_t*>(data), element_size[e.type], e.count);
  });
  // After the values are in place, so that these functions work from the restored state.
  run_functions(postload_list);
}

void state_save_load_end() {
  std::free(buffer);
  buffer = nullptr;
  buffer_size = 0;
  state_file = nullptr;
}

// Frees the registry and any buffer, but not the registered variables. A save pending in a slot is
// left alone.
void state_save_clear_all() {
  while (modules) {
    StateModule* m = modules;
    modules = m->next;
    for (StateEntry*& head : m->instances) {
      while (head) {
        StateEntry* next = head->next;
        std::free(head->name);
        std::free(head);
        head = next;
      }
    }
    std::free(m->name);
    std::free(m);
  }
  free_functions(presave_list);
  free_functions(postload_list);
  current_tag = 0;
  std::free(buffer);
  buffer = nullptr;
  buffer_size = 0;
  state_file = nullptr;
}

void state_save_nothing() {}

// ---------------------------------------------------------------------------
// Save positions.

int state_save_slot_valid(int slot) { return slot > 0 && slot < 128 && std::isalnum(slot) ? 1 : 0; }

FakeFileHandle* state_save_open_slot(const char* game, int slot, int write) {
  // Refusing separators in the game name keeps the path inside the state directory.
  if (!game || !*game || !state_save_slot_valid(slot) || std::strchr(game, '/') || std::strchr(game, '\\')) {
    log_printf("state_save_open_slot(): refused save position %d\n", slot);
    return nullptr;
  }
  char position[2] = {static_cast<char>(slot), 0};
  if (!write) return osd_fopen(game, position, FILETYPE_STATE, 0);

  // Only one save can be pending. An earlier one is finished first: kept if its
  // state_save_save_end succeeded, discarded otherwise. Its handle is then gone.
  if (pending_handle) state_save_close_slot(pending_handle);
  // Game "abc" in slot '1' gives abc-1.sta.
  std::string wanted = std::string(stadir ? stadir : "STA") + "/" + game + "-" + position + ".sta";
  std::string final_path;
  casefold_resolve(wanted.c_str(), final_path, true);
  std::string temp = final_path + ".tmp";
  // The state directory is made when the first save goes into it.
  std::string dir = final_path.substr(0, final_path.rfind('/'));
  FILE* f = casefold_make_directories(dir.c_str()) == 0 ? casefold_fopen(temp.c_str(), "wb") : nullptr;
  if (!f) {
    log_printf("Error: Unable to create the save file %s\n", final_path.c_str());
    std::fprintf(stderr, "Error: Unable to create the save file %s\n", final_path.c_str());
    ui_show_message("Error: Unable to write the save file");
    return nullptr;
  }
  auto* h = static_cast<FakeFileHandle*>(std::calloc(1, sizeof(FakeFileHandle)));
  if (!h) {
    std::fclose(f);
    std::remove(temp.c_str());
    return nullptr;
  }
  h->file = f;
  h->kind = FAKEFILE_PLAIN;
  pending_handle = h;
  pending_temp = temp;
  pending_final = final_path;
  return h;
}

int state_save_close_slot(FakeFileHandle* file) {
  if (!file) return 1;
  // A handle opened for reading has nothing to rename.
  if (file != pending_handle) {
    osd_fclose(file);
    return 0;
  }
  pending_handle = nullptr;
  // Taken and reset, so that one good save cannot vouch for the next.
  bool ok = last_save_ok;
  last_save_ok = false;
  // Buffered data may reach the disk only now, so a full disk can show up in the flush or the
  // close. Both must succeed before the old save is replaced.
  if (std::fflush(file->file) != 0) ok = false;
  if (std::fclose(file->file) != 0) ok = false;
  file->file = nullptr;
  std::free(file);
  if (ok && std::rename(pending_temp.c_str(), pending_final.c_str()) != 0) {
    ok = false;
    ui_show_message("Error: Unable to write the save file");
  } else if (!ok) {
    ui_show_message("Error: Unable to write the save file");
  }
  // Also after a failed rename, so no temporary file stays behind.
  if (!ok) std::remove(pending_temp.c_str());
  pending_temp.clear();
  pending_final.clear();
  return ok ? 0 : 1;
}
