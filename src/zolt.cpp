// The game runner: from a game number to a running machine and back.
#include "zolt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/sndintrf.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "inptport.h"
#include "input.h"
#include "log.h"
#include "memory.h"
#include "options.h"
#include "osdepend.h"
#include "romload.h"
#include "state.h"
#include "ui/cheat.h"
#include "ui/usrintrf.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"
#include "video/artwork.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"
#include "video/tilemap.h"

// Takes a game number through depth and orientation choice, platform start, machine set-up, the
// run itself and teardown. play_game drives the stages in order: machine_setup builds ports, ROM
// regions, CPUs and memory, machine_run opens video and sound around the CPU loop, and
// machine_teardown releases what set-up built. The stages hand data on through the shared Machine,
// options and run_state, and report failure by a non-zero return. run_failure_flag keeps a failed
// run to one console line. Each stage undoes its own partial work before it returns a failure, so
// its caller only unwinds the stages that had succeeded.
int (*zolt_platform_startup)() = osd_startup;

namespace {

// Set by play_game before any stage runs; nvram_load and nvram_save depend on it.
const GameDefinition* current_game;
const MachineDefinition* current_machine;

// Prints the runner's line for a failed stage unless a stage already
// printed its own.
void fail_stage(const char* message) {
  if (!run_failure_flag) std::fprintf(stderr, "%s", message);
  run_failure_flag = 1;
}

// Adds a quarter turn to an orientation. When exactly one flip is set, the two flips trade places
// before the XOR, because a turn moves a horizontal mirror onto the vertical axis. Two right turns
// from 0 give ROT90 and then both flips, a half turn; a plain XOR would come back to 0.
int rotate(int value, bool right) {
  const bool fx = value & ORIENTATION_FLIP_X;
  const bool fy = value & ORIENTATION_FLIP_Y;
  if (fx != fy) value ^= ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y;
  return value ^ (right ? ROT90 : ROT270);
}

// Either pointer may be null after a set-up that stopped between the two expansions. Both are
// cleared so that a second teardown finds nothing to free.
void free_input_ports() {
  if (Machine->input_ports) ports_free(Machine->input_ports);
  if (Machine->input_ports_default) ports_free(Machine->input_ports_default);
  Machine->input_ports = nullptr;
  Machine->input_ports_default = nullptr;
}

// A zeroed copy of sprite RAM of size bytes, saved with the state; null
// when there is no memory for it.
uint8_t* alloc_sprite_buffer(int size, const char* name) {
  // Callers check that size is not 0 first, since calloc may return null for 0 and that would read
  // as out of memory.
  auto* buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
  if (buffer) state_save_add_u8("generic_video", 0, name, buffer, static_cast<unsigned>(size));
  return buffer;
}

// The 16-bit and 32-bit pointers are views of the same two blocks, so only the byte pointers are
// freed and the views are just cleared.
void free_sprite_buffers() {
  std::free(buffered_spriteram);
  std::free(buffered_spriteram_2);
  buffered_spriteram = buffered_spriteram_2 = nullptr;
  buffered_spriteram16 = buffered_spriteram16_2 = nullptr;
  buffered_spriteram32 = buffered_spriteram32_2 = nullptr;
}

// Fills every dispose-flagged region with random bytes and frees its memory;
// the slot keeps its length and number.
void dispose_regions() {
  for (MemoryRegion& r : Machine->regions) {
    if (!r.base || !(r.flags & ROMREGION_DISPOSE)) continue;
    for (uint32_t i = 0; i < r.length; i++) r.base[i] = static_cast<uint8_t>(std::rand());
    std::free(r.base);
    // machine_teardown later passes over every slot, so the freed pointer must not stay here.
    r.base = nullptr;
  }
}

void nvram_load() {
  FakeFileHandle* f = osd_fopen(current_game->name, nullptr, FILETYPE_NVRAM, 0);
  // The handler runs even when the file could not be opened, so it has to accept a null handle.
  // Its second argument is 0 for loading and 1 for saving.
  current_machine->nvram_handler(f, 0);
  if (f) osd_fclose(f);
}

void nvram_save() {
  FakeFileHandle* f = osd_fopen(current_game->name, nullptr, FILETYPE_NVRAM, 1);
  if (!f) {
    log_printf("could not write %s.nv; battery-backed memory is not saved\n", current_game->name);
    return;
  }
  current_machine->nvram_handler(f, 1);
  osd_fclose(f);
}

}  // namespace

// An option other than 15 or 32 does not force anything: with option 16 a direct-RGB game still
// gets 15, or 32 if it needs 6 bits per gun. A palettised game gets 16 whatever the option says.
int choose_color_depth(uint32_t video_attributes, int option_depth) {
  if (!(video_attributes & VIDEO_RGB_DIRECT)) return 16;
  if (option_depth == 15 || option_depth == 32) return option_depth;
  return (video_attributes & VIDEO_NEEDS_6BITS_PER_GUN) ? 32 : 15;
}

void choose_orientation(uint32_t game_flags, int norotate, int ror, int rol, int flipx, int flipy,
                        int* orientation, int* ui_orientation) {
  int o = static_cast<int>(game_flags & ORIENTATION_MASK);
  // The interface starts upright and takes only the turns and flips the user asked for, never the
  // game's own.
  int ui = 0;
  // Drops only the game's own orientation; the user's turns and flips below still apply.
  if (norotate) o = ROT0;
  if (ror) {
    o = rotate(o, true);
    ui = rotate(ui, true);
  }
  if (rol) {
    o = rotate(o, false);
    ui = rotate(ui, false);
  }
  // Flips come after the turns, so they mirror the picture as it is finally seen.
  if (flipx) {
    o ^= ORIENTATION_FLIP_X;
    ui ^= ORIENTATION_FLIP_X;
  }
  if (flipy) {
    o ^= ORIENTATION_FLIP_Y;
    ui ^= ORIENTATION_FLIP_Y;
  }
  *orientation = o;
  *ui_orientation = ui;
}

int play_game(int game) {
  // Checked before anything is started, so this return has nothing to release.
  if (rom_list_unknown(driver_list[game])) {
    print_rom_list_unknown(driver_list[game]);
    run_failure_flag = 1;
    return 1;
  }
  current_game = driver_list[game];
  current_machine = current_game->machine;
  Machine->game = current_game;
  Machine->machine = current_machine;

  // Also drops final_cpu_states of the previous run, which a caller must therefore read before it
  // starts another game.
  run_state = RunState{};

  Machine->color_depth = choose_color_depth(current_machine->video_attributes, options.color_depth);
  alpha_enabled = Machine->color_depth == 15 || Machine->color_depth == 32;
  if (alpha_enabled) alpha_tables_init();

  // A size of 0 would scale a vector game's bitmap down to nothing in vh_open. The defaults are
  // written back to options and stay for later games.
  if (options.vector_width == 0) options.vector_width = 640;
  if (options.vector_height == 0) options.vector_height = 480;

  Machine->sample_rate = options.sample_rate;

  choose_orientation(current_game->flags, options.norotate, options.ror, options.rol, options.flipx, options.flipy,
                     &Machine->orientation, &Machine->ui_orientation);
  select_pixel_functions();

  // Must be clear before the first stage, or fail_stage would take an earlier game's failure for
  // this one's and print nothing.
  run_failure_flag = 0;
  cpu_cancel_state_request();

  // A stage broken off by a request to exit (Ctrl+C at a prompt) failed for
  // no fault of its own: the entry says what happened.
  if (zolt_platform_startup() != 0) {
    if (!osd_exit_requested()) fail_stage("Unable to initialize system\n");
    return 1;
  }
  // A failed set-up has already unwound itself, so only the platform is left to shut down.
  if (machine_setup() != 0) {
    if (!osd_exit_requested()) fail_stage("Unable to initialize machine emulation\n");
    osd_shutdown();
    return 1;
  }
  int result = 0;
  // A failed run does not return early: set-up succeeded, so the teardown below is still due.
  if (machine_run() != 0) {
    fail_stage("Unable to start machine emulation\n");
    result = 1;
  }
  // Taken before machine_teardown, which takes the CPUs down.
  if (osd_exit_requested()) run_state.final_cpu_states = cpu_states_text();
  machine_teardown();
  osd_shutdown();
  return result;
}

// Up to code_init a failure is undone by hand; from the ports on, every failure goes through
// machine_teardown.
int machine_setup() {
  const GameDefinition* game = Machine->game;
  if (uisting_init(options.language_file) != 0) {
    log_printf("uisting_init failed\n");
    return 1;
  }
  if (code_init() != 0) {
    log_printf("code_init failed\n");
    uistring_free();
    return 1;
  }
  // Blanked before the first path that can reach machine_teardown, which frees every region slot.
  for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};

  // Every failure from here on unwinds everything started so far, so that a
  // failed set-up leaves no regions, CPUs or registrations behind.
  if (game->input_ports) {
    Machine->input_ports = ports_expand(game->input_ports);
    if (!Machine->input_ports) {
      log_printf("could not allocate Machine->input_ports\n");
      machine_teardown();
      return 1;
    }
    Machine->input_ports_default = ports_expand(game->input_ports);
    if (!Machine->input_ports_default) {
      log_printf("could not allocate Machine->input_ports_default\n");
      machine_teardown();
      return 1;
    }
  }
  if (readroms() != 0) {
    log_printf("readroms failed\n");
    machine_teardown();
    return 1;
  }
  // Cleared so that a game without sprite RAM does not inherit the sizes of the one before;
  // vh_open sizes its buffers by them.
  spriteram_size = 0;
  spriteram_2_size = 0;
  if (cpu_setup_all() != 0) {
    log_printf("cpu_setup_all failed\n");
    machine_teardown();
    return 1;
  }
  run_state.settings_loaded = input_port_load_settings();
  if (!memory_init()) {
    log_printf("memory_init failed\n");
    machine_teardown();
    return 1;
  }
  // Runs last, when the ROM regions, CPUs and memory maps it may want to change are all in place.
  if (game->init) game->init();
  return 0;
}

// Also called for a set-up that stopped half-way, so each call here has to cope with a stage that
// never started.
void machine_teardown() {
  memory_teardown();
  for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
  cpu_teardown_all();
  free_input_ports();
  code_close();
  uistring_free();
  state_save_clear_all();
}

// Opens palette, graphics, display, bitmap, sprite buffers and font in turn; any failure closes
// everything through vh_close.
int vh_open() {
  const MachineDefinition* drv = Machine->machine;
  // vh_close frees through all these pointers, so they must be null before the first step that can
  // fail.
  for (GfxSet*& g : Machine->gfx) g = nullptr;
  Machine->ui_font = nullptr;
  Machine->debug_font = nullptr;
  Machine->screen_bitmap = nullptr;
  Machine->debug_bitmap = nullptr;

  if (palette_create() != 0) {
    vh_close();
    return 1;
  }
  if (gfx_decode_sets(drv->gfx_decode) != 0) {
    run_failure_flag = 1;  // the decoder printed its message
    vh_close();
    return 1;
  }

  int bitmap_width = drv->screen_width;
  int bitmap_height = drv->screen_height;
  int display_width, display_height;
  const bool swap = Machine->orientation & ORIENTATION_SWAP_XY;
  if (drv->video_attributes & VIDEO_TYPE_VECTOR) {
    // The vector size in options is the picture as seen, so the sides are exchanged for the fit.
    // The smaller ratio keeps the proportions: 512 x 300 at 640 x 480 has ratios 1.25 and 1.6,
    // giving 640 x 375, and the mask rounds 375 down to 372.
    int w = swap ? bitmap_height : bitmap_width;
    int h = swap ? bitmap_width : bitmap_height;
    double sx = w > 0 ? static_cast<double>(options.vector_width) / w : 1.0;
    double sy = h > 0 ? static_cast<double>(options.vector_height) / h : 1.0;
    double scale = sx < sy ? sx : sy;
    bitmap_width = static_cast<int>(bitmap_width * scale) & ~3;
    bitmap_height = static_cast<int>(bitmap_height * scale) & ~3;
    display_width = bitmap_width;
    display_height = bitmap_height;
  } else {
    // The bounds are inclusive: 0 to 319 is 320 pixels wide.
    display_width = drv->default_visible_area.max_x - drv->default_visible_area.min_x + 1;
    display_height = drv->default_visible_area.max_y - drv->default_visible_area.min_y + 1;
  }
  // Only the display size is turned; the bitmap below keeps the game's own width and height.
  if (swap) {
    int t = display_width;
    display_width = display_height;
    display_height = t;
  }

  const int depth = Machine->color_depth;
  uint32_t attributes = drv->video_attributes;
  if (depth != 15 && depth != 32) attributes &= ~VIDEO_RGB_DIRECT;
  if (osd_open_display(display_width, display_height, depth, static_cast<int>(drv->fps), static_cast<int>(attributes),
                       Machine->orientation) != 0) {
    vh_close();
    return 1;
  }

  Machine->screen_bitmap = osd_alloc_bitmap(bitmap_width, bitmap_height, depth);
  if (!Machine->screen_bitmap) {
    vh_close();
    return 1;
  }

  const ClipRect& area = drv->default_visible_area;
  visible_area_set(area.min_x, area.max_x, area.min_y, area.max_y);

  if (drv->video_attributes & VIDEO_BUFFERS_SPRITERAM) {
    if (spriteram_size != 0) {
      buffered_spriteram = alloc_sprite_buffer(spriteram_size, "buffered_spriteram");
      if (!buffered_spriteram) {
        vh_close();
        return 1;
      }
      if (spriteram_2_size != 0) {
        buffered_spriteram_2 = alloc_sprite_buffer(spriteram_2_size, "buffered_spriteram_2");
        if (!buffered_spriteram_2) {
          vh_close();
          return 1;
        }
      }
      // Wider views of the same bytes, not copies. The second pair stays null when there is no
      // second sprite RAM.
      buffered_spriteram16 = reinterpret_cast<uint16_t*>(buffered_spriteram);
      buffered_spriteram32 = reinterpret_cast<uint32_t*>(buffered_spriteram);
      buffered_spriteram16_2 = reinterpret_cast<uint16_t*>(buffered_spriteram_2);
      buffered_spriteram32_2 = reinterpret_cast<uint32_t*>(buffered_spriteram_2);
    } else {
      log_printf("vh_open():  Video buffers spriteram but spriteram_size is 0\n");
    }
  }

  Machine->ui_font = ui_build_font();
  if (!Machine->ui_font) {
    vh_close();
    return 1;
  }
  if (palette_init_colors() != 0) {
    vh_close();
    return 1;
  }
  run_state.leds = 0;
  shadow_mark_disabled = 0;
  drawgfx_packed_refusal_logged = 0;
  return 0;
}

// Serves a half-finished vh_open as well as a finished one, so the calls here may get null
// pointers or a display that was never opened.
void vh_close() {
  for (GfxSet*& g : Machine->gfx) {
    gfxset_free(g);
    g = nullptr;
  }
  gfxset_free(Machine->ui_font);
  Machine->ui_font = nullptr;
  gfxset_free(Machine->debug_font);
  Machine->debug_font = nullptr;
  osd_close_display();
  bitmap_destroy(Machine->screen_bitmap);
  Machine->screen_bitmap = nullptr;
  bitmap_destroy(Machine->debug_bitmap);
  Machine->debug_bitmap = nullptr;
  palette_destroy();
  if (Machine->machine && (Machine->machine->video_attributes & VIDEO_BUFFERS_SPRITERAM)) free_sprite_buffers();
}

int machine_run() {
  const MachineDefinition* drv = Machine->machine;
  if (vh_open() != 0) {
    fail_stage("Unable to start video emulation\n");
    return 1;
  }
  tm_init();
  // video_stop is called only once video_start has succeeded, so this failure path leaves it out.
  if (drv->video_start && drv->video_start() != 0) {
    fail_stage("Unable to start video emulation\n");
    tm_close();
    vh_close();
    return 1;
  }
  if (sound_system_start() != 0) {
    fail_stage("Unable to start audio emulation\n");
    sound_system_stop();  // what did start (mixer, streams, chips) is released
    if (drv->video_stop) drv->video_stop();  // the driver's video did start: release what it holds
    tm_close();
    vh_close();
    return 1;
  }

  run_state.output_bitmap = artwork_in_use() ? artwork_output_bitmap() : Machine->screen_bitmap;
  // Waits until graphics decoding and the driver's video and sound starts are over; from here on
  // the base of a disposed region is null.
  dispose_regions();

  int result = 0;
  bool cancelled = false;
  // The disclaimer appears only without saved input settings. Cancelling either screen leaves
  // result at 0 and skips NVRAM and settings, so nothing is written for a game that never ran.
  if (!run_state.settings_loaded && ui_show_disclaimer(run_state.output_bitmap) != 0) cancelled = true;
  if (!cancelled && ui_show_warnings(run_state.output_bitmap) != 0) cancelled = true;

  if (!cancelled) {
    ui_init();
    // Cleared in options itself, so cheat_exit below sees the same answer as cheat_init, and
    // cheats stay off for later games.
    if (!Machine->game->rom_table) options.cheat = 0;
    if (options.cheat) cheat_init();
    if (drv->nvram_handler) nvram_load();

    cpu_main_loop();
    // A request for a timer that found none free would leave the machine
    // without the events it waits for: the run stops as failed.
    if (timer_pool_ran_out) {
      fail_stage("The emulation stopped: all the timers are in use\n");
      result = 1;
    }

    // Reached after a failed run too, so battery-backed memory and settings are still saved.
    if (drv->nvram_handler) nvram_save();
    if (options.cheat) cheat_exit();
    input_port_save_settings();
  }

  sound_system_stop();
  if (drv->video_stop) drv->video_stop();
  artwork_free_all();
  tm_close();
  vh_close();
  // The bitmap it pointed to went with vh_close.
  run_state.output_bitmap = nullptr;
  return result;
}
