// The info listing: one record per game of the game list, then the system
// set as a resource. Other tools parse this text, so its form stays fixed.
#include "ui/info.h"

#include <cstring>
#include <vector>

#include "audio/sndintrf.h"
#include "cpuintrf.h"
#include "driver.h"
#include "inptport.h"
#include "romload.h"
#include "ui/audit.h"
#include "ui/datafile.h"

namespace {

// Writes each game as one parenthesised text record, built from the tables its GameDefinition
// points to. info_print_all drives the run; info_print_game calls the section printers in a fixed
// order, and that order is the order of the output lines. A resource record reuses the same head
// and ROM printers but has no other sections. The printers share no state beyond the output
// stream, and they cope with absent tables by leaving lines out or printing zero and default
// values.
constexpr uint32_t SERVICE_SWITCH_TYPE = 48;  // the port type of a service switch

// Null and empty strings count as not numeric. print_head relies on this to drop the whole year
// line for a missing or partly known year: "1987" is printed, "198?" is not.
bool all_digits(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Name, description, year and maker: the head of both kinds of record.
void print_head(FILE* out, const GameDefinition* game) {
  // The name goes out bare, without the quoting and escaping that the description and manufacturer
  // get.
  std::fprintf(out, "\tname %s\n", game->name);
  if (game->description) {
    std::fputs("\tdescription ", out);
    info_print_string(out, game->description);
    std::fputc('\n', out);
  }
  if (all_digits(game->year)) std::fprintf(out, "\tyear %s\n", game->year);
  if (game->manufacturer) {
    std::fputs("\tmanufacturer ", out);
    info_print_string(out, game->manufacturer);
    std::fputc('\n', out);
  }
}

// The number within a group is the distance from the group's first constant plus one, so
// REGION_CPU1 + 2 prints as "cpu3". This needs the constants of each group to be consecutive.
// Numbers outside the known groups are still printed, in hex.
void print_region(FILE* out, int number) {
  if (number >= REGION_CPU1 && number <= REGION_CPU8)
    std::fprintf(out, " region cpu%d", number - REGION_CPU1 + 1);
  else if (number >= REGION_GFX1 && number <= REGION_GFX8)
    std::fprintf(out, " region gfx%d", number - REGION_GFX1 + 1);
  else if (number == REGION_PROMS)
    std::fputs(" region proms", out);
  else if (number >= REGION_SOUND1 && number <= REGION_SOUND8)
    std::fprintf(out, " region sound%d", number - REGION_SOUND1 + 1);
  else if (number >= REGION_USER1 && number <= REGION_USER8)
    std::fprintf(out, " region user%d", number - REGION_USER1 + 1);
  else
    std::fprintf(out, " region 0x%x", static_cast<unsigned>(number));
}

// The ROM of the parent's table that a ROM with this CRC merges with: the
// one of the same name when there is one, else the first with the CRC.
const RomModule* merge_target(const GameDefinition* parent, const char* name, uint32_t crc) {
  const RomModule* first = nullptr;
  for (const RomModule* region = rom_region_first(parent); region; region = rom_region_next(region)) {
    for (const RomModule* rom = rom_file_first(region); rom; rom = rom_file_next(rom)) {
      // The CRC is tested before the name, so a parent ROM of the same name but different contents
      // is never a merge target.
      if (rom_file_crc(rom) != crc) continue;
      if (std::strcmp(rom_file_name(rom), name) == 0) return rom;
      // Kept only as a fallback: the scan goes on, because a later region may still hold a ROM
      // matching both CRC and name.
      if (!first) first = rom;
    }
  }
  return first;
}

}  // namespace

void info_print_string(FILE* out, const char* text) {
  std::fputc('"', out);
  for (const char* p = text ? text : ""; *p; p++) {
    // Without the cast, a byte such as 0xe9 would be negative where char is signed, and the hex
    // escape below would come out as \xffffffe9 instead of \xe9.
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '\a': std::fputs("\\a", out); break;
      case '\b': std::fputs("\\b", out); break;
      case '\f': std::fputs("\\f", out); break;
      case '\n': std::fputs("\\n", out); break;
      case '\r': std::fputs("\\r", out); break;
      case '\t': std::fputs("\\t", out); break;
      case '\v': std::fputs("\\v", out); break;
      case '"': std::fputs("\\\"", out); break;
      case '\\': std::fputs("\\\\", out); break;
      default:
        // Only 32 to 126 pass through unchanged, which keeps a quoted string on one line of plain
        // ASCII; 127 becomes \x7f.
        if (c < 32 || c > 126)
          std::fprintf(out, "\\x%02x", c);
        else
          std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

void info_print_roms(FILE* out, const GameDefinition* game) {
  if (!game->rom_table) return;
  const GameDefinition* parent = game->parent;
  if (parent && parent != &root_game_definition) std::fprintf(out, "\tromof %s\n", parent->name);
  for (const RomModule* region = rom_region_first(game); region; region = rom_region_next(region)) {
    for (const RomModule* rom = rom_file_first(region); rom; rom = rom_file_next(rom)) {
      const char* name = rom_file_name(rom);
      const uint32_t crc = rom_file_crc(rom);
      std::fputs("\trom (", out);
      if (*name) std::fprintf(out, " name %s", name);  // a name is text, never a format
      // A CRC of 0 skips the search, since it would otherwise pair the ROM with any parent entry
      // whose CRC is also 0.
      if (crc && parent)
        if (const RomModule* merge = merge_target(parent, name, crc))
          std::fprintf(out, " merge %s", rom_file_name(merge));
      // A ROM may be loaded in several chunks, and its size is their sum: two chunks of 0x4000
      // give "size 32768". Size is printed in decimal, while crc and offs are hex without a
      // prefix.
      uint32_t size = 0;
      for (const RomModule* chunk = rom_chunk_first(rom); chunk; chunk = rom_chunk_next(chunk))
        size += rom_file_length(chunk);
      std::fprintf(out, " size %d crc %08x", static_cast<int>(size), crc);
      print_region(out, rom_region_number(region));
      // The whole flags word is compared, not single bits, so a region with one of the named flags
      // plus another bit falls to the default and is printed in hex.
      switch (const uint32_t flags = rom_region_flags(region)) {
        case 0: break;
        case ROMREGION_DISPOSE: std::fputs(" flags dispose", out); break;
        case ROMREGION_SOUNDONLY: std::fputs(" flags soundonly", out); break;
        default: std::fprintf(out, " flags 0x%x", flags);
      }
      std::fprintf(out, " offs %x )\n", rom_file_offset(rom));
    }
  }
}

void info_print_chips(FILE* out, const GameDefinition* game) {
  const MachineDefinition* m = game->machine;
  if (!m) return;
  for (const CpuSlot& cpu : m->cpu) {
    // The flag bits must be masked off before the type is compared or looked up; the audio flag is
    // then read from the unmasked field.
    const int type = cpu.cpu_type & ~CPU_FLAGS_MASK;
    if (type == CPU_DUMMY) continue;
    std::fputs(cpu.cpu_type & CPU_AUDIO_CPU ? "\tchip ( type cpu flags audio" : "\tchip ( type cpu", out);
    const char* name = cputype_name(type);
    std::fprintf(out, " name %s clock %d )\n", name ? name : "null", static_cast<int>(cpu.clock));
  }
  for (const SoundSlot& sound : m->sound) {
    if (sound.sound_type == SOUND_DUMMY) continue;
    int count = sound_chip_count(&sound);
    // A slot in use gets at least one chip line, even when the reported count is zero or less.
    if (count < 1) count = 1;
    for (int i = 0; i < count; i++) {
      std::fprintf(out, "\tchip ( type audio name %s", sound_chip_name(&sound));
      if (int clock = sound_chip_clock(&sound)) std::fprintf(out, " clock %d", clock);
      std::fputs(" )\n", out);
    }
  }
}

void info_print_video(FILE* out, const GameDefinition* game) {
  const MachineDefinition* m = game->machine;
  if (!m) return;
  const bool vector = (m->video_attributes & VIDEO_TYPE_VECTOR) != 0;
  std::fputs(vector ? "\tvideo ( screen vector" : "\tvideo ( screen raster", out);
  const ClipRect& area = m->default_visible_area;
  // Both bounds are inclusive, hence the + 1: min_x 0 and max_x 255 give a width of 256.
  const int visible_width = area.max_x - area.min_x + 1;
  const int visible_height = area.max_y - area.min_y + 1;
  // The aspect ratio sits in the top two bytes of the attributes. 0x04030000 gives high 4 and low
  // 3, printed as 4 by 3 on a horizontal game and swapped to 3 by 4 on a vertical one.
  const int high = static_cast<int>((m->video_attributes >> 24) & 0xff);
  const int low = static_cast<int>((m->video_attributes >> 16) & 0xff);
  int width, height, aspect_x, aspect_y;
  if (game->flags & ORIENTATION_SWAP_XY) {
    std::fputs(" orientation vertical", out);
    width = visible_height;
    height = visible_width;
    aspect_x = low;
    aspect_y = high;
    // The default applies only when both bytes are zero.
    if (!aspect_x && !aspect_y) aspect_x = 3, aspect_y = 4;
  } else {
    std::fputs(" orientation horizontal", out);
    width = visible_width;
    height = visible_height;
    aspect_x = high;
    aspect_y = low;
    if (!aspect_x && !aspect_y) aspect_x = 4, aspect_y = 3;
  }
  if (!vector) std::fprintf(out, " x %d y %d", width, height);
  std::fprintf(out, " aspectx %d aspecty %d freq %f )\n", aspect_x, aspect_y, static_cast<double>(m->fps));
}

void info_print_sound(FILE* out, const GameDefinition* game) {
  const MachineDefinition* m = game->machine;
  bool used = false;
  if (m) {
    for (const SoundSlot& sound : m->sound) used |= sound.sound_type != SOUND_DUMMY;
    for (const CpuSlot& cpu : m->cpu) used |= (cpu.cpu_type & CPU_AUDIO_CPU) != 0;
  }
  // Testing `used` first also protects the pointer: it can be true only if a machine exists, so m
  // is not dereferenced when null.
  const int channels = !used ? 0 : (m->sound_attributes & SOUND_SUPPORTS_STEREO) ? 2 : 1;
  std::fprintf(out, "\tsound ( channels %d )\n", channels);
}

void info_print_input(FILE* out, const GameDefinition* game) {
  int players = 0, buttons = 0, coins = 0;
  const char* control = nullptr;
  bool service = false, tilt = false;
  for (const InputPortTiny* in = game->input_ports; in && ip_base_type(in->type) != IPT_END; in++) {
    const uint32_t type = ip_base_type(in->type);
    // An extension entry's type word carries the sensitivity and the key
    // step in its upper bits, not a player number.
    if (type == IPT_EXTENSION) continue;
    // ip_player counts from 0, so a result of 1 means two players. Entries of other kinds, not
    // just controls, raise the count to at least 1.
    if (ip_player(in->type) + 1 > players) players = ip_player(in->type) + 1;
    const bool four_way = (in->type & IPF_4WAY) != 0;
    // There is one control string per game, so the last matching entry in the table decides it.
    // Buttons and coins instead keep the highest number seen: entries for buttons 1 and 3 alone
    // print "buttons 3".
    if (type >= IPT_JOYSTICK_UP && type <= IPT_JOYSTICK_RIGHT)
      control = four_way ? "joy4way" : "joy8way";
    else if (type >= IPT_JOYSTICKRIGHT_UP && type <= IPT_JOYSTICKLEFT_RIGHT)
      control = four_way ? "doublejoy4way" : "doublejoy8way";
    else if (type == IPT_PADDLE)
      control = "paddle";
    else if (type == IPT_DIAL)
      control = "dial";
    else if (type == IPT_TRACKBALL_X || type == IPT_TRACKBALL_Y)
      control = "trackball";
    else if (type == IPT_AD_STICK_X || type == IPT_AD_STICK_Y)
      control = "stick";
    else if (type >= IPT_BUTTON1 && type <= IPT_BUTTON8 && static_cast<int>(type - IPT_BUTTON1 + 1) > buttons)
      buttons = static_cast<int>(type - IPT_BUTTON1 + 1);
    else if (type >= IPT_COIN1 && type <= IPT_COIN4 && static_cast<int>(type - IPT_COIN1 + 1) > coins)
      coins = static_cast<int>(type - IPT_COIN1 + 1);
    else if (type == SERVICE_SWITCH_TYPE)
      service = true;
    else if (type == IPT_TILT)
      tilt = true;
  }
  std::fprintf(out, "\tinput ( players %d", players);
  if (control) std::fprintf(out, " control %s", control);
  if (buttons) std::fprintf(out, " buttons %d", buttons);
  if (coins) std::fprintf(out, " coins %d", coins);
  if (service) std::fputs(" service yes", out);
  if (tilt) std::fputs(" tilt yes", out);
  std::fputs(" )\n", out);
}

void info_print_dipswitches(FILE* out, const GameDefinition* game) {
  const InputPortTiny* in = game->input_ports;
  if (!in) return;
  while (ip_base_type(in->type) != IPT_END) {
    if (ip_base_type(in->type) != IPT_DIPSWITCH_NAME) {
      in++;
      continue;
    }
    // Saved before the cursor moves on, because the settings that follow are compared with the
    // value held by the name entry.
    const uint16_t default_value = in->default_value;
    const char* default_name = nullptr;
    std::fputs("\tdipswitch ( name ", out);
    info_print_string(out, in->name);
    // This loop advances the same cursor as the outer one and stops on the first entry that is not
    // a setting without consuming it. The outer loop then examines that entry, so a switch
    // directly after another is not skipped and the end marker is still seen.
    for (in++; ip_base_type(in->type) == IPT_DIPSWITCH_SETTING; in++) {
      // If several settings share the default value, the last one gives the name; if none has it,
      // the default part is left out.
      if (in->default_value == default_value) default_name = in->name;
      std::fputs(" entry ", out);
      info_print_string(out, in->name);
    }
    if (default_name) {
      std::fputs(" default ", out);
      info_print_string(out, default_name);
    }
    std::fputs(" )\n", out);
  }
}

void info_print_driver(FILE* out, const GameDefinition* game) {
  const uint32_t flags = game->flags;
  std::fputs(flags & GAME_NOT_WORKING ? "\tdriver ( status preliminary" : "\tdriver ( status good", out);
  // The more severe flag is tested first, so a game with both colour flags reports "preliminary".
  // Sound below works the same way.
  std::fputs(flags & GAME_WRONG_COLORS       ? " color preliminary"
             : flags & GAME_IMPERFECT_COLORS ? " color imperfect"
                                             : " color good",
             out);
  std::fputs(flags & GAME_NO_SOUND          ? " sound preliminary"
             : flags & GAME_IMPERFECT_SOUND ? " sound imperfect"
                                            : " sound good",
             out);
  const MachineDefinition* m = game->machine;
  std::fprintf(out, " palettesize %d", m ? static_cast<int>(m->total_colors) : 0);
  std::fputs(m && (m->video_attributes & VIDEO_SUPPORTS_DIRTY) ? " blit dirty )\n" : " blit plain )\n", out);
}

void info_print_game(FILE* out, const GameDefinition* game) {
  std::fputs("game (\n", out);
  print_head(out, game);
  {
    std::vector<char> text(16384);
    if (datafile_load_game_text(game, text.data(), static_cast<int>(text.size())) == 0) {
      std::fputs("\thistory ", out);
      info_print_string(out, text.data());
      std::fputc('\n', out);
    }
  }
  // The parent is dereferenced only after game_is_clone has agreed. This line is decided
  // separately from the "romof" line, which info_print_roms writes from its own test of the
  // parent.
  if (game_is_clone(game)) std::fprintf(out, "\tcloneof %s\n", game->parent->name);
  info_print_roms(out, game);
  info_print_chips(out, game);
  info_print_video(out, game);
  info_print_sound(out, game);
  info_print_input(out, game);
  info_print_dipswitches(out, game);
  info_print_driver(out, game);
  std::fputs(")\n\n", out);
}

void info_print_resource(FILE* out, const GameDefinition* game) {
  std::fputs("resource (\n", out);
  print_head(out, game);
  info_print_roms(out, game);
  std::fputs(")\n\n", out);
}

void info_print_all(FILE* out, const GameDefinition* const* games) {
  const GameDefinition* system = nullptr;
  for (int i = 0; games && games[i]; i++) {
    info_print_game(out, games[i]);
    // Walks the whole parent chain, not just the direct parent. Once the set is found, the
    // `!system` test ends this walk and skips those of later games, so its record is written at
    // most once, after all games.
    for (const GameDefinition* p = games[i]->parent; p && !system; p = p->parent)
      if (p->name && std::strcmp(p->name, "neogeo") == 0) system = p;
  }
  if (system) info_print_resource(out, system);
}
